/*
 * Builds the HUD's tiles once, in the constructor, for either the idle or the recording state, so
 * a change of state needs a new view. A tile click wraps its action in a closure for onSelect, and
 * the owner decides when to run it. While recording, activate starts a timer that refreshes the
 * stop tile's label until stopTimer or the destructor ends it.
 */
#include "panels/ShakeHUDView.h"

#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "panels/HUDTile.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/ShakeHUDViewLayout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

namespace pictavo {

const std::vector<ShakeHUDView::TileSpec> &ShakeHUDView::tileSpecs() {
    using A = ShortcutAction;
    // The order matters: the constructor pairs entry i with rectangle i of the layout and with
    // shortcut i.
    static const std::vector<TileSpec> specs{
        {"範囲", "viewfinder", A::captureArea},
        {"ウィンドウ", "macwindow", A::captureWindow},
        {"全画面", "display", A::captureFullscreen},
        {"スクロール", "arrow.down.to.line", A::scrollCapture},
        {"タイマー", "timer", A::captureTimer},
        {"録画", "video.fill", A::toggleRecord},
        {"GIF", "photo.stack", A::toggleRecordGIF},
        {"テキスト", "text.viewfinder", A::captureOCR},
    };
    return specs;
}

std::optional<QString> ShakeHUDView::shortcutText(ShortcutAction action) {
    if (auto combo = Settings::shared().shortcut(action))
        return combo->display();
    return std::nullopt;
}

ShakeHUDView::ShakeHUDView(bool recording, bool row8, double scale, QWidget *parent)
    : QWidget(parent), recording_(recording), scale_(scale) {
    std::vector<std::optional<QString>> shortcuts;
    bool anyShortcut = false;
    // Collected before the layout is made, because a single stored shortcut makes the whole grid
    // taller.
    if (!recording)
        for (const TileSpec &t : tileSpecs()) {
            shortcuts.push_back(shortcutText(t.action));
            anyShortcut = anyShortcut || shortcuts.back().has_value();
        }
    const auto layout = ShakeHUDViewLayout::make(recording, row8, scale, anyShortcut);
    resize(layout.size.toSize());
    setAttribute(Qt::WA_TranslucentBackground);
    // The click handlers test this guarded pointer, so a click that arrives after the view is gone
    // does nothing. The closures given to onSelect do not hold the view and can run after it has
    // closed.
    QPointer<ShakeHUDView> self(this);
    if (recording) {
        HUDTile *stop = HUDTile::makeStopTile(layout.tiles.front(), scale, this);
        stopTimeLabel_ = stop->label();
        stop->onClick = [self] {
            if (self && self->onSelect)
                self->onSelect(
                    [] { HotKeyCenterActions::performNow(ShortcutAction::toggleRecord); });
        };
        tiles_.push_back(stop);
        return;
    }
    for (std::size_t i = 0; i < tileSpecs().size(); ++i) {
        const TileSpec &t = tileSpecs()[i];
        const QString title = QString::fromUtf8(t.title) == QStringLiteral("GIF")
                                  ? QStringLiteral("GIF")
                                  : LE(QString::fromUtf8(t.title));
        auto *tile = new HUDTile(layout.tiles[i], title, QString::fromUtf8(t.symbol), shortcuts[i],
                                 scale, layout.shortcutRow, this);
        const ShortcutAction action = t.action;
        tile->onClick = [self, action] {
            if (self && self->onSelect)
                self->onSelect([action] { HotKeyCenterActions::performNow(action); });
        };
        tiles_.push_back(tile);
    }
}

ShakeHUDView::~ShakeHUDView() {
    stopTimer();
}

void ShakeHUDView::activate() {
    // A non-null recTimer_ also means "running", so a second call adds no second timer.
    if (!recording_ || recTimer_)
        return;
    recTimer_ = new QTimer(this);
    recTimer_->setInterval(500);
    QObject::connect(recTimer_, &QTimer::timeout, this, [this] { updateRecTime(); });
    recTimer_->start();
    // The first timeout comes only after 500 ms; this fills the label at once.
    updateRecTime();
}

void ShakeHUDView::stopTimer() {
    if (!recTimer_)
        return;
    recTimer_->stop();
    // Deleted later, so that stopping is possible from within the timer's own signal; the pointer
    // is cleared now so that activate can start afresh.
    recTimer_->deleteLater();
    recTimer_ = nullptr;
}

void ShakeHUDView::updateRecTime() {
    const auto started = HotKeyCenterActions::recordingStartedAt();
    if (!started || !stopTimeLabel_)
        return;
    // Wall-clock time can be set back, hence the floor at 0. Minutes do not roll over into hours:
    // 3725 s shows as 62:05.
    const qint64 t = std::max<qint64>(0, started->secsTo(QDateTime::currentDateTime()));
    stopTimeLabel_->setText(QString::asprintf("%02lld:%02lld", t / 60, t % 60));
}

void ShakeHUDView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double r = 16 * scale_;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), r, r);
    // The HUD material: a dark translucent fill with a faint light rim.
    p.fillPath(path, QColor(28, 28, 32, 222));
    p.setPen(QPen(QColor(255, 255, 255, 36), 1));
    p.drawPath(path.translated(0, 0));
}

void ShakeHUDView::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && onDismiss)
        onDismiss();
}

} // namespace pictavo
