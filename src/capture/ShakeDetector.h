#pragma once

#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// Recognises a quick left-right shake of the pointer anywhere on screen and calls `onShake`
// once per shake. Only horizontal movement counts; a held button resets the progress, so a drag
// never shakes. Main thread.
class ShakeDetector {
public:
    std::function<void()> onShake;

    ShakeDetector() = default;
    ~ShakeDetector();
    ShakeDetector(const ShakeDetector &) = delete;
    ShakeDetector &operator=(const ShakeDetector &) = delete;

    // The detector that was started last; none before any starts (or once it is destroyed).
    static ShakeDetector *current();

    // 0 (loosest) ... 1 (strictest); values outside are clamped.
    void setStrictness(double s);
    // Starts watching the pointer through the global pointer hook; a second call does nothing.
    // Returns whether the hook could be installed (it cannot without an X11 session).
    bool start();
    bool isStarted() const { return subscription_ != 0; }

    // One pointer movement: its location in points, the monotonic time in seconds, and whether
    // any button is held.
    void handle(QPointF p, double t, bool buttonDown);

    int requiredReversals() const { return requiredReversals_; }
    double minSwing() const { return minSwing_; }
    double maxSwingDuration() const { return maxSwingDuration_; }

    static constexpr double window = 0.7;
    static constexpr double cooldown = 1.5;

private:
    void reset();

    int subscription_ = 0;
    std::optional<QPointF> lastPos_;
    int swingDirection_ = 0;
    double swingDistance_ = 0;
    double swingStart_ = 0;
    std::vector<double> reversals_;
    double lastTrigger_ = 0;
    double minSwing_ = 50;
    double maxSwingDuration_ = 0.3;
    int requiredReversals_ = 5;
};

} // namespace pictavo
