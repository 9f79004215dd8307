#include "kit/presets/KeyableSheetWindow.h"

namespace pictavo {

KeyableSheetWindow::KeyableSheetWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void KeyableSheetWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Window managers may leave an undecorated window unfocused: ask for the keyboard.
    raise();
    activateWindow();
    if (QWidget *field = focusWidget())
        field->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace pictavo
