#pragma once

#include <QPointF>
#include <QWidget>

namespace pictavo {

// While a recording runs, a blue ripple around the pointer at every left or right press
// anywhere on the display (the pointer hook's presses), so that clicks show in the movie.
class ClickHighlighter {
public:
    static constexpr int rippleSide = 56;
    static constexpr int rippleLifetimeMs = 500;

    static ClickHighlighter &shared();

    // Subscribes once: a second start changes nothing.
    void start();
    // Ripples already shown finish on their own.
    void stop();
    bool isRunning() const { return token_ != 0; }

    // One ripple centred on a point in display space (points, top-left origin); it removes
    // itself after half a second. Returns the ripple's window (tests look at it).
    static QWidget *flash(QPointF displayPoint);

private:
    ClickHighlighter() = default;
    int token_ = 0;
};

} // namespace pictavo
