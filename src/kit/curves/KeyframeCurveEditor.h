#pragma once

#include "kit/curves/EaseCurveModel.h"

#include <QWidget>

namespace pictavo {

// Edits the ease of a keyframe transition: a cubic timing curve from (0, 0) to (1, 1) whose two
// inner control points are dragged, over a plot from −0.5 to 1.5 so it can overshoot. Reports
// through its model's callbacks (begin once per drag, then every step).
class KeyframeCurveEditor : public QWidget {
public:
    explicit KeyframeCurveEditor(QWidget *parent = nullptr);

    EaseCurveModel &model() { return model_; }
    // The owner's write; repaints, no callback.
    void setControlPoints(const std::vector<double> &points);
    const std::vector<double> &controlPoints() const { return model_.controlPoints; }

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointF up(QPointF widget) const { return {widget.x(), height() - widget.y()}; }
    QPointF down(QPointF view) const { return {view.x(), height() - view.y()}; }

    EaseCurveModel model_;
};

} // namespace pictavo
