/*
 * Paints the stop bar from a GradientBarModel and passes the mouse to it, keeping no stop state of
 * its own. Presses and drags go to the model in widget coordinates with the current width; if it
 * reports an effect, the view schedules a repaint and then runs onSelect before onChange. Edits
 * made directly through model() do not repaint, so their caller must call update().
 */
#include "kit/color/gradient/GradientBarView.h"

#include "document/paint/GradientSpecOps.h"
#include "document/paint/LinearGradients.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

GradientBarView::GradientBarView(QWidget *parent) : QWidget(parent) {
    // The width leaves a 272 point bar; the selected swatch, the lowest item, spans y 40 to 53 and
    // its outline ends at 54.
    setFixedSize(288, 56);
    setFocusPolicy(Qt::NoFocus);
}

void GradientBarView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const QRectF bar = GradientBarModel::barRect(w);
    QPainterPath clip;
    clip.addRoundedRect(bar, 5, 5);
    p.save();
    p.setClipPath(clip);
    // A transparency checkerboard of 6-point squares behind the gradient.
    int row = 0;
    for (double y = bar.top(); y < bar.bottom(); y += 6, ++row) {
        const QColor shade =
            row % 2 ? QColor::fromRgbF(0.70f, 0.70f, 0.70f) : QColor::fromRgbF(0.82f, 0.82f, 0.82f);
        // Odd rows are shifted by one square. Their last square starts at x 278 and would reach
        // 284; the clip cuts it at the bar's right edge, 280.
        for (double x = bar.left() + (row % 2 ? 6 : 0); x < bar.right(); x += 12)
            p.fillRect(QRectF(x, y, 6, 6), shade);
    }
    LinearGradients::draw(p, model_.spec(), bar, 0);
    // Ends the clip first, since it would cut off the outer half of the outline.
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 64), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(bar, 5, 5);

    const auto &stops = model_.stops();
    for (std::size_t i = 0; i < stops.size(); ++i) {
        const bool sel = static_cast<int>(i) == model_.selected();
        const double x = GradientBarModel::stopX(stops[i].loc, w);
        QPainterPath tri;
        tri.moveTo(x, 35);
        tri.lineTo(x - 5, 40);
        tri.lineTo(x + 5, 40);
        tri.closeSubpath();
        p.fillPath(tri, sel ? QColor(Qt::white) : QColor::fromRgbF(0.7f, 0.7f, 0.7f));
        const double side = sel ? 13 : 11;
        const QRectF sw(x - side / 2, 40, side, side);
        p.setBrush(toQColor(color(stops[i])));
        p.setPen(sel ? QPen(Qt::white, 2) : QPen(QColor::fromRgbF(0.45f, 0.45f, 0.45f), 1));
        p.drawRoundedRect(sw, 3, 3);
    }
}

void GradientBarView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    const auto press = model_.mouseDown(e->position(), width());
    // Selecting and adding both set this flag, so false means the press hit nothing.
    if (!press.selected)
        return;
    update();
    if (onSelect)
        onSelect();
    if (press.changed && onChange)
        onChange();
}

void GradientBarView::mouseMoveEvent(QMouseEvent *e) {
    if (!model_.mouseDragged(e->position(), width()))
        return;
    update();
    // A drag keeps the index but changes the stop's location, so listeners that show it are told
    // here too.
    if (onSelect)
        onSelect();
    if (onChange)
        onChange();
}

void GradientBarView::mouseReleaseEvent(QMouseEvent *) {
    model_.mouseUp();
}

} // namespace pictavo
