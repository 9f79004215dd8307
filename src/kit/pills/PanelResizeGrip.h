#pragma once

#include <QWidget>
#include <functional>

namespace pictavo {

// A thin vertical grip that reports horizontal drag distances, each since the previous report
// (positive to the right). It sets no limits: its owner clamps what it resizes.
class PanelResizeGrip : public QWidget {
public:
    explicit PanelResizeGrip(QWidget *parent = nullptr);
    std::function<void(double)> onDrag;

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    double lastX_ = 0;
    bool tracking_ = false;
};

} // namespace pictavo
