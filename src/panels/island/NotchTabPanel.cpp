/*
 * Sets up the bare window and turns its loss of activation into the signal on which the controller
 * closes the tab.
 */
#include "panels/island/NotchTabPanel.h"

#include "panels/QAPanelWindowFlags.h"

#include <QEvent>

namespace pictavo {

NotchTabPanel::NotchTabPanel() {
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QString::fromUtf8(title));
    setFocusPolicy(Qt::StrongFocus);
    QAPanelWindowFlags::showOnAllDesktops(this);
}

bool NotchTabPanel::event(QEvent *event) {
    if (event->type() == QEvent::WindowDeactivate)
        emit deactivated();
    // Passed on in every case, so QWidget's own handling still runs.
    return QWidget::event(event);
}

} // namespace pictavo
