#pragma once

#include <QString>
#include <map>
#include <optional>

namespace pictavo {

// Per inspector context ("global", "object:shape", "object:10", …) the title of the one open
// accordion section, or the reserved none-key when all are closed. Lives as long as its editor;
// never saved.
class AccordionMemory {
public:
    // U+0001 then "__none__": no section title can equal it.
    static const QString &noneKey();

    // A header was clicked: an open header closes every section of the context, a closed one
    // becomes its one open section.
    void toggle(const QString &context, const QString &title, bool headerOpen);
    // The remembered state of a context: none when never toggled.
    std::optional<QString> state(const QString &context) const;
    // Whether the section titled `title` is open in `context`.
    bool isOpen(const QString &context, const QString &title) const;
    // What the header titled `title` shows in `context`: open when it is the remembered one;
    // before any click in that context every section shows open, as it was built.
    bool headerShowsOpen(const QString &context, const QString &title) const;

    // The next rebuild animates the change; reading it clears it.
    bool takeAnimateNext();

private:
    std::map<QString, QString> state_;
    bool animateNext_ = false;
};

} // namespace pictavo
