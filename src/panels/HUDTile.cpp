/*
 * Lays out a tile from child widgets and paints the highlight behind them. Both kinds of tile go
 * through the private constructor, and sizes are written in unscaled units multiplied by the
 * scale. The children ignore the mouse, so its events arrive at the tile, which turns them into a
 * fill strength for paintEvent and, at the end of a completed press, a call to onClick.
 */
#include "panels/HUDTile.h"

#include "kit/icons/KitIcons.h"
#include "platform/UiFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace pictavo {

namespace {
// The HUD is a dark material: labels are light, in three strengths.
const QColor kHudLabel(255, 255, 255, 235);
const QColor kHudSecondary(255, 255, 255, 170);
const QColor kHudTertiary(255, 255, 255, 110);

// Position and size are rounded separately, halves away from zero: at scale 1.25 an inset of 2
// units is 2.5 and becomes 3.
QRect hudTileRect(double x, double y, double w, double h) {
    return QRect(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)),
                 static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
}

QLabel *hudTileLabel(QWidget *parent, const QString &text, const QFont &font, const QColor &c,
                     const QRect &frame) {
    auto *l = new QLabel(text, parent);
    l->setFont(font);
    l->setAlignment(Qt::AlignCenter);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    l->setGeometry(frame);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

HUDTile::HUDTile(const QRectF &frame, double scale, QWidget *parent)
    : QWidget(parent), scale_(scale) {
    setGeometry(frame.toRect());
    setMouseTracking(true);
}

HUDTile::HUDTile(const QRectF &frame, const QString &title, const std::optional<QString> &symbol,
                 const std::optional<QString> &shortcut, double s, bool shortcutRow,
                 QWidget *parent)
    : HUDTile(frame, s, parent) {
    const double W = frame.width(), H = frame.height();
    if (symbol) {
        auto *icon = new QLabel(this);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(KitIcons::symbol(*symbol, 22 * s, kHudLabel, devicePixelRatioF()));
        icon->setAccessibleDescription(title);
        icon->setGeometry(hudTileRect(0, 12 * s, W, 26 * s));
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The title sits 21 points above the bottom with a shortcut row, else 9.
    const double titleBottom = shortcutRow ? 21 * s : 9 * s;
    // Offsets run up from the bottom edge. At scale 1 and height 84 with a shortcut row, the title
    // covers 48 to 63 and the shortcut 64 to 76; without the row the title covers 60 to 75.
    label_ = hudTileLabel(this, title, UiFont::system(11 * s), kHudSecondary,
                          hudTileRect(2 * s, H - titleBottom - 15 * s, W - 4 * s, 15 * s));
    // Eliding measures with the label's font and width, so it has to follow the call that set
    // both.
    label_->setText(label_->fontMetrics().elidedText(title, Qt::ElideRight, label_->width()));
    if (shortcutRow)
        shortcutLabel_ =
            hudTileLabel(this, shortcut.value_or(QString()), UiFont::system(9 * s, QFont::Medium),
                         kHudTertiary, hudTileRect(2 * s, H - 8 * s - 12 * s, W - 4 * s, 12 * s));
}

HUDTile *HUDTile::makeStopTile(const QRectF &frame, double s, QWidget *parent) {
    auto *tile = new HUDTile(frame, s, parent);
    const double W = frame.width(), H = frame.height();
    QFont font = UiFont::system(11 * s, QFont::DemiBold);
    font.setStyleHint(QFont::Monospace); // digits of one width, so the time does not jitter
    font.setFamilies({font.family(), QStringLiteral("monospace")});
    tile->label_ = hudTileLabel(tile, QStringLiteral("00:00"), font, kHudSecondary,
                                hudTileRect(2 * s, H - 9 * s - 15 * s, W - 4 * s, 15 * s));
    auto *square = new QWidget(tile);
    square->setObjectName(QStringLiteral("stopSquare"));
    // The left edge assumes a tile 84 * s wide: (84 - 20) / 2 leaves 32 units on each side. The
    // square ends 30 units above the bottom, clear of the time, whose box starts 24 units above
    // it.
    square->setGeometry(hudTileRect((84 * s - 20 * s) / 2, H - 30 * s - 20 * s, 20 * s, 20 * s));
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    square->setStyleSheet(QStringLiteral("background: rgb(237, 77, 61); border-radius: %1px;")
                              .arg(std::lround(5 * s)));
    return tile;
}

void HUDTile::setFill(double alpha) {
    fill_ = alpha;
    update();
}

void HUDTile::paintEvent(QPaintEvent *) {
    if (fill_ <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c = kHudLabel;
    // This replaces the label colour's own alpha, so fill_ alone sets the strength.
    c.setAlphaF(fill_);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double inset = 2 * scale_;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10 * scale_,
                      10 * scale_);
}

void HUDTile::enterEvent(QEnterEvent *) {
    setFill(0.15);
    setCursor(Qt::PointingHandCursor);
}

void HUDTile::leaveEvent(QEvent *) {
    // With the press forgotten, a release that follows without a new press runs nothing.
    pressed_ = false;
    setFill(0);
    setCursor(Qt::ArrowCursor);
}

void HUDTile::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    setFill(0.22);
}

void HUDTile::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    const bool inside = rect().contains(e->position().toPoint());
    setFill(inside ? 0.15 : 0);
    const bool run = pressed_ && inside;
    // The press is cleared and the fill settled before the callback, so onClick sees the finished
    // state and one press cannot run it twice.
    pressed_ = false;
    if (run && onClick)
        onClick();
}

} // namespace pictavo
