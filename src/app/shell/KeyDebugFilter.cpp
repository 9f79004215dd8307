#include "app/shell/KeyDebugFilter.h"

#include "canvas/interaction/KeyDebugLog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace pictavo {

namespace {

// The top-level widget shown in `window` (a native child's window counts as its top level's),
// if any.
QWidget *widgetOfWindow(QWindow *window) {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == window)
            return w;
    QWidget *native = window->handle() ? QWidget::find(window->winId()) : nullptr;
    return native ? native->window() : nullptr;
}

// The window's title as the window shows it (without the "[*]" placeholder of a widget's
// title).
std::string keyDebugWindowTitle(const QWidget *window) {
    if (const QWindow *handle = window->windowHandle())
        return handle->title().toStdString();
    return window->windowTitle().toStdString();
}

// The widget that has the focus within the event's window, whether or not that window is the
// active one: the application's focus widget belongs to the active window only, and a window
// that is not active (or any window on a display where nothing activates it) would give none.
std::string keyDebugFocusClass(const QWidget *window) {
    const QWidget *focus = window->focusWidget();
    return focus ? focus->metaObject()->className() : "nil";
}

// The top-level widget an event is logged for, or none when this copy of it is not the one
// to log. An event from the window system reaches its window first and is logged there, before
// any widget can take it; the copies that widgets then receive, or hand on to their parents,
// are not logged again.
QWidget *loggedWindow(QObject *watched, const QEvent *event) {
    auto *window = qobject_cast<QWindow *>(watched);
    if (!window || !event->spontaneous())
        return nullptr;
    return widgetOfWindow(window);
}

} // namespace

bool KeyDebugFilter::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress)
        return false;
    const QWidget *window = loggedWindow(watched, event);
    if (!window)
        return false;
    if (type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        char mods[32];
        std::snprintf(mods, sizeof mods, "%x", unsigned(key->modifiers()));
        KeyDebugLog::log("EVENT keyDown code=" + std::to_string(key->nativeScanCode()) +
                         " mods=0x" + mods + " win='" + keyDebugWindowTitle(window) +
                         "' isKey=" + (window->isActiveWindow() ? "true" : "false") +
                         " firstResponder=" + keyDebugFocusClass(window));
    } else {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            KeyDebugLog::log("EVENT mouseDown win='" + keyDebugWindowTitle(window) + "' loc=(" +
                             std::to_string(int(mouse->position().x())) + "," +
                             std::to_string(int(mouse->position().y())) +
                             ") firstResponder(before)=" + keyDebugFocusClass(window));
    }
    return false;
}

} // namespace pictavo
