#include "terminal/view/widget/AccessibilityService.h"

#include <QAccessible>

namespace pictavo::term {

void AccessibilityService::displayUpdated(QObject &view, const std::function<ScreenText()> &read) {
    if (!QAccessible::isActive()) {
        // Nobody listens: a client that comes later reads the screen as it is then.
        screen_.reset();
        return;
    }
    ScreenText now = read();
    // Before the first update heard, the client knows nothing of the screen: all of it is new.
    const std::vector<ScreenText::Change> changes =
        ScreenText::changes(screen_.value_or(ScreenText{}), now);
    screen_ = std::move(now);
    for (const ScreenText::Change &c : changes) {
        if (c.removed.isEmpty()) {
            QAccessibleTextInsertEvent event(&view, c.position, c.inserted);
            QAccessible::updateAccessibility(&event);
        } else if (c.inserted.isEmpty()) {
            QAccessibleTextRemoveEvent event(&view, c.position, c.removed);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextUpdateEvent event(&view, c.position, c.removed, c.inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (screen_->caret >= 0) {
        QAccessibleTextCursorEvent event(&view, screen_->caret);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace pictavo::term
