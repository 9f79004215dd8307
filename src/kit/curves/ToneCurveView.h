#pragma once

#include "kit/curves/ToneCurveModel.h"

#include <QWidget>

namespace pictavo {

// The panel in which the user shapes a tone curve over an optional histogram: add points by
// clicking, drag them, pull an inner point far out or press Delete to remove it, Escape to drop
// the selection. It knows nothing of images and reports through its model's callbacks.
class ToneCurveView : public QWidget {
public:
    explicit ToneCurveView(QWidget *parent = nullptr);

    ToneCurveModel &model() { return model_; }
    const ToneCurveModel::Points &points() const { return model_.points; }
    void setPoints(const ToneCurveModel::Points &points);
    // Bar heights as fractions of the plot height; the owner asks for a repaint.
    std::vector<float> histogram;
    // Called where a Delete finds nothing to delete (the default beeps).
    std::function<void()> onBeep;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Widget coordinates (y down) to the model's y-up view coordinates and back.
    QPointF up(QPointF widget) const { return {widget.x(), height() - widget.y()}; }
    QPointF down(QPointF view) const { return {view.x(), height() - view.y()}; }

    ToneCurveModel model_;
};

} // namespace pictavo
