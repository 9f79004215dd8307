/*
 * Plays a card's exit from a still picture of it. The constructor lays the window over the whole
 * path, play() runs one animation from 0 to 1, and each tick becomes an x offset and an opacity
 * that paintEvent() draws. The window itself stays where it is; only the drawing inside it moves.
 */
#include "panels/QuickAccessOverlayExitWindow.h"

#include "panels/QAPanelWindowFlags.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pictavo {

QuickAccessOverlayExitWindow::QuickAccessOverlayExitWindow(const QPixmap &snapshot,
                                                           const QuickAccessSlots::ExitPath &path)
    : snapshot_(snapshot), path_(path), x_(path.startX) {
    QAPanelWindowFlags::makeFloatingPanel(this);
    setWindowFlag(Qt::WindowTransparentForInput);
    setWindowFlag(Qt::NoDropShadowWindowHint); // it paints its own
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("QuickAccessCardExit"));
    setGeometry(path.window.toAlignedRect());
    QAPanelWindowFlags::showOnAllDesktops(this);
}

void QuickAccessOverlayExitWindow::play() {
    show();
    raise();
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(durationMs);
    anim->setEasingCurve(QEasingCurve::InQuad);
    QObject::connect(anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const double t = v.toDouble();
        // A path from 340 to 60 is at 200 when t is 0.5, with half the opacity left.
        x_ = path_.startX + (path_.endX - path_.startX) * t;
        opacity_ = 1 - t;
        update();
    });
    QObject::connect(anim, &QVariantAnimation::finished, this, [this] {
        hide();
        // Deletion waits for the event loop, because this runs inside a signal of the animation, a
        // child of this window.
        deleteLater();
    });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuickAccessOverlayExitWindow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    // The pixmap counts device pixels: 440 across at a ratio of 2 is a card 220 wide.
    const QSizeF card = QSizeF(snapshot_.size()) / snapshot_.devicePixelRatio();
    // A soft shadow 6 points below the card.
    for (int i = 4; i >= 1; --i) {
        // Four faint shapes, largest first, overlap so that the shade is darkest near the card.
        QPainterPath shade;
        shade.addRoundedRect(QRectF(QPointF(x_, 6), card).adjusted(-i * 2, -i, i * 2, i * 2),
                             10 + i * 2, 10 + i * 2);
        p.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.35 / 6));
    }
    p.drawPixmap(QPointF(x_, 0), snapshot_);
}

} // namespace pictavo
