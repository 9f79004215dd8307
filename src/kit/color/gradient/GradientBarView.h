#pragma once

#include "kit/color/gradient/GradientBarModel.h"

#include <QWidget>
#include <functional>

namespace pictavo {

// The gradient picker's stop bar: the gradient over a checkerboard with a marker and swatch per
// stop below it. Click the bar to add a stop, click a marker to select one, drag to move it.
// `onSelect` fires after the selection changed, `onChange` after the stops changed by mouse.
class GradientBarView : public QWidget {
public:
    explicit GradientBarView(QWidget *parent = nullptr);

    GradientBarModel &model() { return model_; }
    const GradientBarModel &model() const { return model_; }

    std::function<void()> onChange;
    std::function<void()> onSelect;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    GradientBarModel model_;
};

} // namespace pictavo
