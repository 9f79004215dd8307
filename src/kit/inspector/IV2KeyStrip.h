#pragma once

#include <QWidget>
#include <functional>
#include <vector>

namespace pictavo {

// The inspector's small keyframe timeline: numbered diamonds along a line and the spans between
// consecutive keyframes as pills, one of them selected. A click on a span reports its index; the
// owner moves the selection.
class IV2KeyStrip : public QWidget {
public:
    explicit IV2KeyStrip(QWidget *parent = nullptr);

    std::vector<double> keys;
    int selectedSegment = 0;
    std::function<void(int)> onSelectSegment;
    int hoverSegment() const { return hover_; }

    QSize sizeHint() const override { return {244, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *) override;

private:
    int hover_ = -1;
};

} // namespace pictavo
