/*
 * Puts a capture in a floating panel of its own and runs its life from opening to fade-out. The
 * constructor trims the picture, works out size and position and shows the panel; create then
 * connects the view's callbacks, which need the finished shared_ptr. Closing starts the fade,
 * takes the pin off the shared list and passes the untrimmed source to a quick-access card. The
 * panel can outlive the pin during that fade, so the fade holds only the panel.
 */
#include "panels/PinnedWindow.h"

#include "panels/PinnedContentTrim.h"
#include "panels/PinnedContentView.h"
#include "panels/QAPanelWindowFlags.h"
#include "panels/QuickAccessOverlay.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

namespace pictavo {

namespace {

QScreen *pinnedHostScreen() {
    // screenAt gives null when the pointer lies on no screen, for instance in a gap between
    // monitors.
    if (QScreen *under = QGuiApplication::screenAt(QCursor::pos()))
        return under;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen *> all = QGuiApplication::screens();
    return all.isEmpty() ? nullptr : all.first();
}

void pinnedFade(QWidget *panel, double from, double to, int ms, std::function<void()> done) {
    // The panel is both parent and context of the animation, so destroying the panel ends the fade
    // and no callback reaches a dead widget.
    auto *anim = new QVariantAnimation(panel);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setDuration(ms);
    QObject::connect(anim, &QVariantAnimation::valueChanged, panel,
                     [panel](const QVariant &v) { panel->setWindowOpacity(v.toDouble()); });
    if (done)
        QObject::connect(anim, &QVariantAnimation::finished, panel, std::move(done));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

std::vector<std::shared_ptr<PinnedWindow>> &PinnedWindow::pinned() {
    static std::vector<std::shared_ptr<PinnedWindow>> pins;
    return pins;
}

std::shared_ptr<PinnedWindow> PinnedWindow::create(const CapturedImage &image) {
    // std::make_shared cannot be used here, as the constructor is private.
    std::shared_ptr<PinnedWindow> pin(new PinnedWindow(image));
    // A strong capture would keep the pin alive as long as its view, so erasing it from the list
    // would not release it. The lock in each callback holds the pin until the call returns, even
    // when close removes it from the list.
    std::weak_ptr<PinnedWindow> weak = pin;
    pin->content_->onClose = [weak] {
        if (auto p = weak.lock())
            p->close();
    };
    pin->content_->onMagnify = [weak](double m) {
        if (auto p = weak.lock())
            p->magnify(m);
    };
    return pin;
}

PinnedWindow::PinnedWindow(const CapturedImage &image) : sourceImage_(image) {
    const PinnedContentTrim::Trimmed shown =
        PinnedContentTrim::trimTransparentMargins(image.cgImage, image.pointSize);
    QScreen *screen = pinnedHostScreen();
    const QRectF vf = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
    const QScreen *primary = QGuiApplication::primaryScreen();
    const double primaryHeight = primary ? primary->geometry().height() : vf.bottom();

    originalSize_ = PinnedWindowGeometry::openingSize(shown.pointSize, vf.size());
    const double h = shown.pointSize.height();
    // The proportions are those of the trimmed picture; a zero height falls back to 1 instead of
    // dividing by zero.
    aspectRatio_ = h > 0 ? shown.pointSize.width() / h : 1;
    widthRange_ = PinnedWindowGeometry::widthRange(aspectRatio_, originalSize_.width());
    const QRectF frame =
        PinnedWindowGeometry::openingFrame(originalSize_, QCursor::pos(), vf, primaryHeight);

    panel_ = new QWidget;
    QAPanelWindowFlags::makeFloatingPanel(panel_);
    panel_->setObjectName(QStringLiteral("PinnedCapture"));
    auto *layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    content_ = new PinnedContentView(panel_);
    content_->aspectRatio = aspectRatio_;
    content_->widthRange = widthRange_;
    content_->setImage(shown.image);
    layout->addWidget(content_);
    panel_->setGeometry(frame.toRect());
    QAPanelWindowFlags::showOnAllDesktops(panel_);
    // Made transparent before it is shown, so the panel does not flash at full strength ahead of
    // the fade.
    panel_->setWindowOpacity(0);
    panel_->show();
    panel_->raise();
    QAPanelWindowFlags::showOnAllDesktops(panel_);
    pinnedFade(panel_, 0, 1, 200, nullptr);
}

PinnedWindow::~PinnedWindow() {
    // A pin dropped without closing (at quit) takes its window along.
    if (!closing_ && panel_)
        panel_->deleteLater();
}

void PinnedWindow::magnify(double increment) {
    // Starts from the current geometry, so increments compound: two of 0.1 take a width of 200 to
    // 220 and then 242, as far as widthRange_ allows.
    const QRectF frame = PinnedWindowGeometry::magnifiedFrame(QRectF(panel_->geometry()), increment,
                                                              aspectRatio_, widthRange_);
    panel_->setGeometry(frame.toRect());
}

void PinnedWindow::close() {
    // A second request would otherwise start another fade and open another card. The destructor
    // reads the same flag and leaves deleting the panel to the fade.
    if (closing_)
        return;
    closing_ = true;
    // The fade ends after the pin may be gone, so the callback captures this local and not the
    // member.
    QWidget *panel = panel_;
    pinnedFade(panel, panel->windowOpacity(), 0, 150, [panel] {
        panel->hide();
        panel->deleteLater();
    });
    // Copied before the erase, which may destroy sourceImage_ along with the pin.
    const CapturedImage image = sourceImage_;
    auto &pins = pinned();
    // This may be the last owner: nothing of `this` is touched after the erase.
    pins.erase(
        std::remove_if(pins.begin(), pins.end(),
                       [this](const std::shared_ptr<PinnedWindow> &p) { return p.get() == this; }),
        pins.end());
    QuickAccessOverlay::show(image);
}

} // namespace pictavo
