#include "app/shell/KeyDebugFilter.h"

#include "canvas/interaction/KeyDebugLog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace pictavo {

namespace {

std::string keyDebugWindowTitle(QObject *watched) {
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->window())
        return "(no window)";
    return widget->window()->windowTitle().toStdString();
}

// The widget that has the focus within the event's window, whether or not that window is the
// active one: the application's focus widget belongs to the active window only, and a window
// that is not active (or any window on a display where nothing activates it) would give none.
std::string keyDebugFocusClass(const QWidget *widget) {
    const QWidget *focus = widget->window()->focusWidget();
    return focus ? focus->metaObject()->className() : "nil";
}

} // namespace

bool KeyDebugFilter::eventFilter(QObject *watched, QEvent *event) {
    // Every event reaches the filter once per receiver on its way up; only a window's own
    // copy is logged so that one press gives one line.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !widget->isWindow())
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        char mods[32];
        std::snprintf(mods, sizeof mods, "%x", unsigned(key->modifiers()));
        KeyDebugLog::log("EVENT keyDown code=" + std::to_string(key->nativeScanCode()) +
                         " mods=0x" + mods + " win='" + keyDebugWindowTitle(watched) +
                         "' isKey=" + (widget->isActiveWindow() ? "true" : "false") +
                         " firstResponder=" + keyDebugFocusClass(widget));
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            KeyDebugLog::log("EVENT mouseDown win='" + keyDebugWindowTitle(watched) + "' loc=(" +
                             std::to_string(int(mouse->position().x())) + "," +
                             std::to_string(int(mouse->position().y())) +
                             ") firstResponder(before)=" + keyDebugFocusClass(widget));
    }
    return false;
}

} // namespace pictavo
