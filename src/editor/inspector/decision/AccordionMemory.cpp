/*
 * Remembers one string per context, the open section's title or the none-key, and answers every
 * question about open sections by comparing against it. A toggle also sets a flag that the next
 * takeAnimateNext consumes.
 */
#include "editor/inspector/decision/AccordionMemory.h"

namespace pictavo {

const QString &AccordionMemory::noneKey() {
    static const QString key = QChar(0x0001) + QStringLiteral("__none__");
    return key;
}

void AccordionMemory::toggle(const QString &context, const QString &title, bool headerOpen) {
    state_[context] = headerOpen ? noneKey() : title;
    animateNext_ = true;
}

std::optional<QString> AccordionMemory::state(const QString &context) const {
    const auto it = state_.find(context);
    return it == state_.end() ? std::nullopt : std::optional<QString>(it->second);
}

bool AccordionMemory::isOpen(const QString &context, const QString &title) const {
    const auto it = state_.find(context);
    return it != state_.end() && it->second == title;
}

bool AccordionMemory::headerShowsOpen(const QString &context, const QString &title) const {
    const auto it = state_.find(context);
    // A context without an entry counts as open here but as closed in isOpen, so the two are not
    // interchangeable.
    return it == state_.end() || it->second == title;
}

bool AccordionMemory::takeAnimateNext() {
    const bool was = animateNext_;
    animateNext_ = false;
    return was;
}

} // namespace pictavo
