/*
 * Paints the mesh preview and hands mouse events to the model, which decides what they mean. A
 * left press announces a coming change, lets the model act, then repaints and reports selection
 * before change; a drag only repaints and reports if the mesh changed. Painting and mouse handling
 * pass the same widget rectangle, so both use one mapping between view and mesh.
 */
#include "kit/color/mesh/MeshEditorView.h"

#include "document/paint/MeshGradients.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

MeshEditorView::MeshEditorView(QWidget *parent) : QWidget(parent) {
    setFixedSize(288, 176);
    setFocusPolicy(Qt::NoFocus);
}

void MeshEditorView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath clip;
    clip.addRoundedRect(bounds, 8, 8);
    p.save();
    p.setClipPath(clip);
    MeshGradients::draw(p, model_.spec, bounds);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 46), 1));
    // The half-unit inset keeps the 1-wide edge line inside the widget instead of half cut off.
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    if (model_.editMode == 1) {
        const QPointF c = MeshEditorModel::toView(model_.spec.swirlX, model_.spec.swirlY, bounds);
        p.setPen(QPen(QColor(0, 0, 0, 115), 3));
        p.drawEllipse(c, 11, 11);
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(c, 10, 10);
        QPainterPath arc;
        const QRectF r(c.x() - 5.5, c.y() - 5.5, 11, 11);
        // Angles run counter-clockwise from three o'clock, so the arc goes from 40 to 300 degrees
        // and leaves a gap of 100. Without the move, arcTo would first draw a line from the path's
        // origin.
        arc.arcMoveTo(r, 40);
        arc.arcTo(r, 40, 260);
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 1.5, 1.5);
        return;
    }
    const auto &points = model_.spec.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool sel = static_cast<int>(i) == model_.selected;
        const double r = sel ? 8.5 : MeshEditorModel::markerR;
        const QPointF c = MeshEditorModel::toView(points[i].x, points[i].y, bounds);
        p.setBrush(QColor::fromRgbF(float(std::clamp(points[i].r, 0.0, 1.0)),
                                    float(std::clamp(points[i].g, 0.0, 1.0)),
                                    float(std::clamp(points[i].b, 0.0, 1.0))));
        p.setPen(sel ? QPen(Qt::white, 2.5) : QPen(QColor(255, 255, 255, 217), 1.5));
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 115), 1));
        p.drawEllipse(c, r + 1, r + 1);
    }
}

void MeshEditorView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    if (onWillChange)
        onWillChange();
    const auto ev = model_.mouseDown(e->position(), QRectF(rect()));
    update();
    if (ev.selected && onSelect)
        onSelect();
    if (ev.changed && onChange)
        onChange();
}

void MeshEditorView::mouseMoveEvent(QMouseEvent *e) {
    // There is no `onWillChange` here: the state announced at the press stands for the whole drag,
    // so one undo takes it all back.
    const auto ev = model_.mouseDragged(e->position(), QRectF(rect()));
    if (!ev.changed)
        return;
    update();
    if (onChange)
        onChange();
}

void MeshEditorView::mouseReleaseEvent(QMouseEvent *) {
    model_.mouseUp();
}

} // namespace pictavo
