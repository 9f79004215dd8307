/*
 * Draws a fixed-size capsule split into equal icon segments, one of them selected. Clicks and
 * tooltips find their segment from the x position through SegmentMath::segmentAt(), and painting
 * uses the same width and count. A click stores the new selection, repaints and calls onSelect,
 * while select() changes it silently.
 */
#include "kit/choosers/CapsuleSegmentedControl.h"

#include "foundation/Localization.h"
#include "kit/choosers/SegmentMath.h"
#include "kit/icons/KitIcons.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace pictavo {

CapsuleSegmentedControl::Palette CapsuleSegmentedControl::editorPalette() {
    return {QColor::fromRgbF(1, 1, 1, 0.052f), QColor::fromRgbF(1, 1, 1, 0.85f),
            QColor::fromRgbF(1, 1, 1, 0.55f)};
}

// count_ reads the member images_ because the parameter has been moved from by then, so images_
// must be declared before count_. The minimum of 1 keeps the segment width in paintEvent() from
// dividing by zero when there are no images.
CapsuleSegmentedControl::CapsuleSegmentedControl(std::vector<QPixmap> images,
                                                 const QStringList &tooltips, int width, int height,
                                                 std::optional<double> cornerRadius,
                                                 QWidget *parent)
    : QWidget(parent), images_(std::move(images)), count_(std::max<int>(int(images_.size()), 1)),
      cornerRadius_(cornerRadius), palette_(editorPalette()) {
    for (const QString &t : tooltips)
        tooltips_.append(LE(t));
    setFixedSize(width, height);
}

// Hides QWidget::setPalette() and affects only the colours painted here.
void CapsuleSegmentedControl::setPalette(const Palette &palette) {
    palette_ = palette;
    update();
}

void CapsuleSegmentedControl::select(int index) {
    index = SegmentMath::clampIndex(index, count_);
    if (index == selected_)
        return;
    selected_ = index;
    update();
}

std::vector<int> CapsuleSegmentedControl::separatorBoundaries() const {
    return SegmentMath::separators(count_, selected_);
}

QString CapsuleSegmentedControl::segmentToolTip(int index) const {
    // There may be fewer tooltips than segments; the empty string makes event() hide the tip.
    return index >= 0 && index < tooltips_.size() ? tooltips_[index] : QString();
}

void CapsuleSegmentedControl::mousePressEvent(QMouseEvent *e) {
    // Accepted before the checks, so the press does not go on to the parent even when clicks are
    // turned off.
    e->accept();
    if (!clicksEnabled_ || !isEnabled())
        return;
    const auto index = SegmentMath::segmentAt(e->position().x(), width(), count_);
    if (!index || *index == selected_)
        return;
    selected_ = *index;
    update();
    if (onSelect)
        onSelect(*index);
}

bool CapsuleSegmentedControl::event(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const auto index = SegmentMath::segmentAt(help->pos().x(), width(), count_);
        const QString tip = index ? segmentToolTip(*index) : QString();
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, this);
        return true;
    }
    return QWidget::event(e);
}

void CapsuleSegmentedControl::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height();
    // Without a given radius the ends are half circles. At height 28 a radius of 20 is cut to 14,
    // while 6 stays 6.
    const double r = std::min(h / 2, cornerRadius_.value_or(h / 2));
    p.setPen(QPen(palette_.overlay, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the 1-wide outline, centred on its path, inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);

    p.save();
    QPainterPath clip;
    // The clip lies 1 inside the edge with a radius 1 smaller, so the translucent segment fill
    // follows the outline without painting over it.
    const double inner = std::max(r - 1, 0.0);
    clip.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), inner, inner);
    p.setClipPath(clip);
    const double s = w / count_;
    p.fillRect(QRectF(s * selected_, 0, s, h), palette_.overlay);
    const double g = std::round(h * 0.6);
    for (int i : separatorBoundaries())
        p.fillRect(QRectF(std::round(s * i - 0.5), std::round((h - g) / 2), 1, g),
                   palette_.overlay);
    p.restore();

    // Runs over images_ and not count_, which is 1 even when there is no image to draw.
    for (int i = 0; i < int(images_.size()); ++i) {
        const QPixmap &pm = images_[i];
        if (pm.isNull())
            continue;
        const QPixmap tinted =
            KitIcons::tinted(pm, i == selected_ ? palette_.selectedIcon : palette_.otherIcon);
        const QSizeF is = pm.deviceIndependentSize();
        p.drawPixmap(QPointF(s * (i + 0.5) - is.width() / 2, h / 2 - is.height() / 2), tinted);
    }
}

} // namespace pictavo
