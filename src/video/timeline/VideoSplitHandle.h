#pragma once

#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// The grip between the canvas and the video bar. A drag reports each vertical step with up
// positive (dragging up grows the bar); the editor resizes the bar from onDrag.
class VideoSplitHandle : public QWidget {
public:
    explicit VideoSplitHandle(QWidget *parent = nullptr);

    std::function<void(double dy)> onDrag;

    // The video bar's height after a step of `dy`: at least 140 and at most the centre
    // container's height less 135 (never below 140).
    static double resizedBarHeight(double height, double dy, double containerHeight);

    // The pointer's window y (up positive) at the last step of a drag; none outside a drag.
    std::optional<double> lastWindowY() const { return lastWindowY_; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    std::optional<double> lastWindowY_;
};

} // namespace pictavo
