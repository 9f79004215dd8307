/*
 * Runs the panel's life: show() builds it if needed, places, fills and fades it in, then installs
 * the observers that can close it. close() is the program's way out and calls onDismissed; hide()
 * is the host's and does not. Both start from showing_, so whichever comes second does nothing. A
 * drag postpones the host's hide until dragEnded(), and teardown() undoes what show() installed.
 */
#include "panels/island/NotchTabPanelController.h"

#include "panels/QAPanelWindowFlags.h"
#include "panels/island/NotchTabPanel.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

namespace pictavo {

NotchTabPanelController::NotchTabPanelController(NotchTabContentView::Hooks hooks)
    : hooks_(std::move(hooks)) {}

NotchTabPanelController::~NotchTabPanelController() {
    teardown();
}

NotchTabPanelController &NotchTabPanelController::shared() {
    // Never deleted, so its widgets are not destroyed after the application object at exit.
    static auto *controller = new NotchTabPanelController();
    return *controller;
}

// The raw pointers set here belong to Qt parents below panel_ and stay valid as long as it does.
void NotchTabPanelController::ensurePanel() {
    if (panel_)
        return;
    panel_ = std::make_unique<NotchTabPanel>();
    auto *layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The host's rectangle is used as given: the content never widens the window.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    content_ = new NotchTabContentView(*this, hooks_, panel_.get());
    layout->addWidget(content_);
    // The fade works on the content's own pixels, so it needs no compositing manager.
    fade_ = new QGraphicsOpacityEffect(content_);
    fade_->setOpacity(1.0);
    content_->setGraphicsEffect(fade_);
    fadeAnimation_ = new QPropertyAnimation(fade_, "opacity", content_);
    fadeAnimation_->setDuration(fadeMs);
    fadeAnimation_->setStartValue(fadeStart);
    fadeAnimation_->setEndValue(1.0);
}

void NotchTabPanelController::show(const QRectF &frame) {
    ensurePanel();
    // A show while the host's hide waits for a drag's end takes that hide back: otherwise the
    // drag's end would order out a panel that counts as showing.
    pendingHostHide_ = false;
    panel_->setGeometry(frame.toRect());
    panel_->show();
    panel_->raise();
    panel_->activateWindow();
    QAPanelWindowFlags::becomeActiveWhenMapped(panel_.get());
    // Must precede syncRecordingState(), which starts the clock only while the panel counts as
    // showing.
    showing_ = true;
    // Under a running drag the rows stay: the dragging thumbnail must outlive its drag.
    if (!dragInProgress_)
        content_->refresh();
    content_->syncRecordingState();
    installEscapeFilter();
    installResignObserver();
    installScreenObserver();
    fadeIn();
}

void NotchTabPanelController::fadeIn() {
    // A repeated show stops a running fade and starts again from the beginning.
    fadeAnimation_->stop();
    fade_->setOpacity(fadeStart);
    fadeAnimation_->start();
}

void NotchTabPanelController::close() {
    if (!showing_)
        return;
    // Cleared before the window is hidden, so a close that arrives as a result returns at once and
    // the host is told once.
    showing_ = false;
    teardown();
    orderOut();
    if (onDismissed)
        onDismissed();
}

void NotchTabPanelController::hide() {
    if (!showing_)
        return;
    showing_ = false;
    // The window stays up with its observers installed but no longer counts as showing, so Escape
    // passes through and close() does nothing.
    if (dragInProgress_) {
        pendingHostHide_ = true;
        return;
    }
    teardown();
    orderOut();
}

// A postponed hide is finished without onDismissed, since the host asked for it. Otherwise a
// successful drop closes the panel and a cancelled drag leaves it open.
void NotchTabPanelController::dragEnded(bool dropped) {
    dragInProgress_ = false;
    if (pendingHostHide_) {
        pendingHostHide_ = false;
        teardown();
        orderOut();
    } else if (dropped && showing_) {
        close();
    }
}

void NotchTabPanelController::orderOut() {
    if (panel_)
        panel_->hide();
}

// Can run before the first show and more than once: each step checks for or tolerates nothing
// being installed.
void NotchTabPanelController::teardown() {
    if (content_)
        content_->stopRecordTimer();
    if (escapeFilter_ && qApp)
        qApp->removeEventFilter(this);
    escapeFilter_ = false;
    QObject::disconnect(resignObserver_);
    resignObserver_ = {};
    for (const QMetaObject::Connection &c : screenObservers_)
        QObject::disconnect(c);
    screenObservers_.clear();
}

void NotchTabPanelController::installEscapeFilter() {
    if (escapeFilter_)
        return;
    // Filtering at the application catches Escape whichever widget has the focus.
    qApp->installEventFilter(this);
    escapeFilter_ = true;
}

bool NotchTabPanelController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && showing_ &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Swallows the key, so nothing behind the closed panel reacts to it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void NotchTabPanelController::installResignObserver() {
    QObject::disconnect(resignObserver_);
    // After the deactivation has been handled, as the other observers run.
    resignObserver_ = connect(
        panel_.get(), &NotchTabPanel::deactivated, this,
        [this] {
            // Losing activation during a drag is expected, and closing would hide the drag's
            // source.
            if (!dragInProgress_)
                close();
        },
        Qt::QueuedConnection);
}

// Rebuilt on each show to match the present screens: two screens give four connections, one each
// for added and removed and one per screen.
void NotchTabPanelController::installScreenObserver() {
    for (const QMetaObject::Connection &c : screenObservers_)
        QObject::disconnect(c);
    screenObservers_.clear();
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    const auto changed = [this] { close(); };
    screenObservers_.push_back(
        connect(app, &QGuiApplication::screenAdded, this, changed, Qt::QueuedConnection));
    screenObservers_.push_back(
        connect(app, &QGuiApplication::screenRemoved, this, changed, Qt::QueuedConnection));
    for (QScreen *screen : QGuiApplication::screens())
        screenObservers_.push_back(
            connect(screen, &QScreen::geometryChanged, this, changed, Qt::QueuedConnection));
}

} // namespace pictavo
