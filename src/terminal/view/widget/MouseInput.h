#pragma once

#include "terminal/core/Terminal.h"

#include <Qt>
#include <cstdint>

namespace pictavo::term {

// The pure parts of the pointer handling: report codes, selection auto-scroll steps and wheel
// line counts.
struct MouseInput {
    // The button code of a report: 3 for a release, else left 0, middle 1, right 2, wheel up 64
    // and down 65; Shift adds 4, Alt 8 and Ctrl 16 in the modes that report modifiers.
    static int buttonCode(Qt::MouseButton button, bool release, Qt::KeyboardModifiers modifiers,
                          MouseMode mode);
    static int wheelCode(bool up, Qt::KeyboardModifiers modifiers, MouseMode mode);
    // Lines one tick of the selection auto-scroll moves while the pointer is at `screenRow`
    // (unclamped; negative above the grid) of a buffer `bufferRows` high: negative towards older
    // lines, 0 inside the grid.
    static std::int64_t autoScrollStep(std::int64_t screenRow, std::int64_t bufferRows,
                                       std::int64_t terminalRows);
};

// Turns wheel deltas into whole lines. Precise (pixel) deltas accumulate until they add up to a
// cell height; notched deltas give at least one line each.
class WheelAccumulator {
public:
    static constexpr double minimumSensitivity = 0.05;

    double sensitivity() const { return sensitivity_; }
    void setSensitivity(double value);

    // Lines for one event of `delta` (positive: towards older lines), in points when `precise`,
    // else in notches.
    std::int64_t lines(double delta, bool precise, double cellHeight);

private:
    double sensitivity_ = 1.0;
    double accumulator_ = 0;
};

} // namespace pictavo::term
