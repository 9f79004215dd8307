#include "capture/flows/OverlayWindow.h"

#include "capture/flows/SelectionGeometry.h"
#include "capture/flows/SelectionSession.h"
#include "capture/flows/SelectionView.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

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

void OverlayWindow::showOn(QScreen *screen) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        show();
        raise();
        return;
    }
    // The compositor gives a full-screen window the whole output and the keyboard focus.
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    winId();
    if (QWindow *window = windowHandle())
        window->setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreen();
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
