/*
 * Paints the tone curve over its grid and histogram, and passes mouse and key events to the model.
 * Pointer positions go through up() into the model's y-up space, and what the model returns goes
 * through down() before it is drawn. Handlers repaint after calling the model, which knows nothing
 * of the widget.
 */
#include "kit/curves/ToneCurveView.h"

#include "imaging/CurveLUT.h"
#include "kit/theme/EditorTheme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

ToneCurveView::ToneCurveView(QWidget *parent) : QWidget(parent) {
    // Delete and Escape arrive only while the view has the focus, which a click gives it.
    setFocusPolicy(Qt::ClickFocus);
    onBeep = [] { QApplication::beep(); };
}

void ToneCurveView::setPoints(const ToneCurveModel::Points &points) {
    // Writes the list directly, so none of the model's callbacks run for the owner's own change.
    model_.points = points;
    update();
}

void ToneCurveView::resizeEvent(QResizeEvent *) {
    model_.setSize(size());
}

void ToneCurveView::paintEvent(QPaintEvent *) {
    model_.setSize(size());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(frame, EditorTheme::field());
    p.setPen(QPen(EditorTheme::fieldBorder(), 1));
    p.drawPath(frame);

    const QRectF plot = model_.plot(); // y-up
    const auto at = [&](double x, double y) { return down(model_.toView(x, y)); };
    p.setPen(QPen(EditorTheme::hair(), 1));
    for (double f : {0.25, 0.5, 0.75}) {
        p.drawLine(at(f, 0), at(f, 1));
        p.drawLine(at(0, f), at(1, f));
    }
    if (!histogram.empty()) {
        const double n = double(histogram.size());
        // The bars share the plot width: 64 values over 256 points give a step of 4, drawn 3.5
        // wide to leave a gap.
        const double barWidth = plot.width() / n;
        for (std::size_t i = 0; i < histogram.size(); ++i) {
            const double left = plot.left() + double(i) * barWidth;
            const double h = double(histogram[i]) * plot.height();
            // A rectangle grows downwards in the widget, so the bar starts at its flipped upper
            // end and extends by h to the base line.
            const QPointF top = down({left, plot.top() + h}); // plot.top() is the y-up bottom
            p.fillRect(QRectF(top.x(), top.y(), barWidth - 0.5, h),
                       QColor::fromRgbF(1, 1, 1, 0.1f));
        }
    }
    // Still drawn with the grid's hairline pen, as the untouched curve to compare with.
    p.drawLine(at(0, 0), at(1, 1));
    const std::vector<double> lut = curveLUT(model_.points, 128);
    QPainterPath curve;
    for (int i = 0; i < 128; ++i) {
        // Dividing by 127 puts the first of the 128 samples at x = 0 and the last at x = 1.
        const QPointF pt = at(i / 127.0, lut[std::size_t(i)]);
        if (i == 0)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
    }
    p.setPen(QPen(EditorTheme::text(), 1.5));
    // No brush has been set up to here, so the open path is stroked and not filled.
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    const auto drag = model_.dragIndex(), sel = model_.selectedIndex();
    for (int i = 0; i < int(model_.points.size()); ++i) {
        const auto &pt = model_.points[std::size_t(i)];
        if (pt.size() != 2)
            continue;
        // An empty optional never equals an index, so without a drag or selection the points stay
        // white.
        p.setBrush(i == drag || i == sel ? EditorTheme::accent() : QColor(Qt::white));
        p.drawEllipse(at(pt[0], pt[1]), 4, 4);
    }
}

void ToneCurveView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    // The model converts the pointer position with its stored size, which therefore has to be
    // current before the press.
    model_.setSize(size());
    setFocus(Qt::MouseFocusReason);
    model_.press(up(e->position()));
    update();
}

void ToneCurveView::mouseMoveEvent(QMouseEvent *e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    model_.drag(up(e->position()));
    update();
}

void ToneCurveView::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton)
        return;
    model_.release();
    update();
}

void ToneCurveView::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!model_.deleteSelected() && onBeep)
            onBeep();
        update();
        return;
    case Qt::Key_Escape:
        model_.escape();
        update();
        return;
    default:
        // The base class ignores the event, which lets a parent widget handle the other keys.
        QWidget::keyPressEvent(e);
    }
}

} // namespace pictavo
