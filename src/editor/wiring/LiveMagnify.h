#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <functional>

class QWidget;

namespace pictavo {

// Live magnification over the canvas: a touchpad pinch, or the wheel with Ctrl held. A pinch
// runs from its begin to its end gesture; each Ctrl+wheel turn is a magnification of its own.
// Watches the canvas scroll view's viewport, which sees the events the canvas leaves.
class LiveMagnify : public QObject {
public:
    struct Hooks {
        std::function<void()> started;
        // Multiply the magnification by `factor`, keeping the point under `viewportPoint`.
        std::function<void(double factor, QPointF viewportPoint)> magnify;
        std::function<void()> ended;
    };

    LiveMagnify(QWidget *viewport, Hooks hooks);

    // The magnification factor of a wheel turn: one notch (120) is one zoom step of 1.25, up
    // to magnify; none of a turn without a vertical part.
    static double wheelFactor(QPoint angleDelta);
    // The factor of one pinch update of `value` (the change of scale it reports); a value
    // that would flip or vanish the canvas gives no change.
    static double pinchFactor(double value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void begin();
    void end();

    QWidget *viewport_;
    Hooks hooks_;
    bool pinching_ = false;
};

} // namespace pictavo
