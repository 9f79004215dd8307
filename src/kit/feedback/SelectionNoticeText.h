#pragma once

#include <QString>
#include <QStringList>

namespace pictavo {

// What the selection notice says for n selected annotations of which `locked` are locked and
// `hidden` are hidden on the timeline: heading parts, detail lines, and the whole message.
struct SelectionNoticeText {
    QStringList headingLines;
    QStringList detailLines;

    static SelectionNoticeText compose(int n, int locked, int hidden);

    QString heading() const { return headingLines.join(QStringLiteral(" · ")); }
    QString detail() const { return detailLines.join(QLatin1Char('\n')); }
    QString message() const { return (headingLines + detailLines).join(QLatin1Char('\n')); }
    bool visible() const { return !headingLines.isEmpty(); }
};

} // namespace pictavo
