#include "capture/flows/OverlayWindow.h"

#include "capture/flows/SelectionGeometry.h"
#include "capture/flows/SelectionSession.h"
#include "capture/flows/SelectionView.h"

#include <QKeyEvent>
#include <QVBoxLayout>

namespace pictavo {

OverlayWindow::OverlayWindow(SelectionSession *session, const QRectF &screenGeometry,
                             QImage background)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint),
      session_(session), screenFrame_(screenGeometry) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setGeometry(SelectionGeometry::overlayFrame(screenGeometry).toAlignedRect());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new SelectionView(session, std::move(background), this);
    layout->addWidget(view_);
}

void OverlayWindow::takeKeyboard() {
    activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
    view_->grabKeyboard();
}

void OverlayWindow::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && session_) {
        session_->finish(SelectionSession::Outcome::cancelled());
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pictavo
