#include "app/shell/KeyDebugFilter.h"

#include "canvas/interaction/KeyDebugLog.h"

#include <QApplication>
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

std::string keyDebugFocusClass() {
    const QWidget *focus = QApplication::focusWidget();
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
                         " firstResponder=" + keyDebugFocusClass());
    } else if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            KeyDebugLog::log("EVENT mouseDown win='" + keyDebugWindowTitle(watched) + "' loc=(" +
                             std::to_string(int(mouse->position().x())) + "," +
                             std::to_string(int(mouse->position().y())) +
                             ") firstResponder(before)=" + keyDebugFocusClass());
    }
    return false;
}

} // namespace pictavo
