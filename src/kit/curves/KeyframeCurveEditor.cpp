/*
 * Draws the ease curve with its handles and passes left-button mouse events to the model. The
 * model works y-up, so up() converts pointer positions on the way in and down() converts points on
 * the way out. Press and move ask for the repaint themselves, since the model has no link to the
 * widget.
 */
#include "kit/curves/KeyframeCurveEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

KeyframeCurveEditor::KeyframeCurveEditor(QWidget *parent) : QWidget(parent) {}

void KeyframeCurveEditor::setControlPoints(const std::vector<double> &points) {
    // The grabbed handle is left as it is, so a drag under way carries on with the new points.
    model_.controlPoints = points;
    update();
}

void KeyframeCurveEditor::resizeEvent(QResizeEvent *) {
    model_.setSize(size());
}

void KeyframeCurveEditor::paintEvent(QPaintEvent *) {
    model_.setSize(size());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto at = [&](double x, double y) { return down(model_.pt(x, y)); };
    const QColor white = Qt::white;
    const auto whiteA = [](double a) { return QColor::fromRgbF(1, 1, 1, float(a)); };

    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(card, QColor::fromRgbF(0.075f, 0.075f, 0.075f));
    p.setPen(QPen(whiteA(0.07), 1));
    p.drawPath(card);

    const QColor band = QColor::fromRgbF(0, 0, 0, 0.18f);
    // The bands shade the overshoot zones below 0 and above 1. After the flip the first corner
    // lies lower than the second, which would give a negative height, so normalized() swaps them.
    p.fillRect(QRectF(at(0, EaseCurveModel::yLo), at(1, 0)).normalized(), band);
    p.fillRect(QRectF(at(0, 1), at(1, EaseCurveModel::yHi)).normalized(), band);

    p.setPen(QPen(whiteA(0.05), 1));
    for (double f : {0.25, 0.5, 0.75}) {
        p.drawLine(at(f, EaseCurveModel::yLo), at(f, EaseCurveModel::yHi));
        p.drawLine(at(0, f), at(1, f));
    }
    p.setPen(QPen(whiteA(0.1), 1));
    p.drawLine(at(0, 0), at(1, 0));
    p.drawLine(at(0, 1), at(1, 1));
    QPen dash(whiteA(0.1), 1);
    dash.setDashPattern({3, 3});
    p.setPen(dash);
    p.drawLine(at(0, 0), at(1, 1));

    // A malformed array is drawn as the linear ease here without being rewritten.
    const auto c = model_.effective();
    QPainterPath curve;
    curve.moveTo(at(0, 0));
    curve.cubicTo(at(c[0], c[1]), at(c[2], c[3]), at(1, 1));
    p.setPen(QPen(QColor(154, 162, 200), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);

    // The control disc comes after the line and is filled with the card's colour, so it covers the
    // line's end and looks hollow.
    const auto handle = [&](QPointF anchor, QPointF control) {
        p.setPen(QPen(white, 1.5));
        p.drawLine(anchor, control);
        p.setPen(Qt::NoPen);
        p.setBrush(white);
        p.drawEllipse(anchor, 3.5, 3.5);
        p.setPen(QPen(white, 1.8));
        p.setBrush(QColor::fromRgbF(0.075f, 0.075f, 0.075f));
        p.drawEllipse(control, 4.5, 4.5);
    };
    handle(at(0, 0), at(c[0], c[1]));
    handle(at(1, 1), at(c[2], c[3]));
}

void KeyframeCurveEditor::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    model_.setSize(size());
    model_.press(up(e->position()));
    update();
}

void KeyframeCurveEditor::mouseMoveEvent(QMouseEvent *e) {
    // A move event reports no button() of its own; buttons() tells what is held down.
    if (!(e->buttons() & Qt::LeftButton))
        return;
    model_.drag(up(e->position()));
    update();
}

void KeyframeCurveEditor::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        model_.release();
}

} // namespace pictavo
