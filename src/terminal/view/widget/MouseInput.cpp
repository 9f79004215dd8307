/*
 * Computes mouse report codes and selection scroll steps from their arguments alone, while
 * WheelAccumulator carries a pixel remainder from one wheel event to the next.
 */
#include "terminal/view/widget/MouseInput.h"

#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

int modifierBits(Qt::KeyboardModifiers modifiers, MouseMode mode) {
    if (!sendsModifiers(mode))
        return 0;
    return ((modifiers & Qt::ShiftModifier) ? 4 : 0) + ((modifiers & Qt::AltModifier) ? 8 : 0) +
           ((modifiers & Qt::ControlModifier) ? 16 : 0);
}

// `d` is the distance beyond the grid's edge in rows; the step grows with it, to at least 20 lines
// from distance 10 on.
std::int64_t stepForDistance(std::int64_t d, std::int64_t terminalRows) {
    if (d <= 1)
        return 1;
    if (d <= 5)
        return 3;
    if (d <= 9)
        return 10;
    return std::max<std::int64_t>(terminalRows, 20);
}

} // namespace

int MouseInput::buttonCode(Qt::MouseButton button, bool release, Qt::KeyboardModifiers modifiers,
                           MouseMode mode) {
    int code = 0;
    // A release hides which button it was, so this test comes first. Buttons other than middle and
    // right report 0, as left does.
    if (release)
        code = 3;
    else if (button == Qt::MiddleButton)
        code = 1;
    else if (button == Qt::RightButton)
        code = 2;
    return code + modifierBits(modifiers, mode);
}

int MouseInput::wheelCode(bool up, Qt::KeyboardModifiers modifiers, MouseMode mode) {
    return (up ? 64 : 65) + modifierBits(modifiers, mode);
}

std::int64_t MouseInput::autoScrollStep(std::int64_t screenRow, std::int64_t bufferRows,
                                        std::int64_t terminalRows) {
    // Row 0 already counts as the edge and gives -1. Row -3 gives -3, and row -12 in a 24-row
    // terminal gives -24.
    if (screenRow <= 0)
        return -stepForDistance(-screenRow, terminalRows);
    if (screenRow >= bufferRows)
        return stepForDistance(screenRow - bufferRows, terminalRows);
    return 0;
}

void WheelAccumulator::setSensitivity(double value) {
    // The floor stays above zero, so a setting of zero or below can neither stop the wheel nor
    // reverse it.
    sensitivity_ = std::max(value, minimumSensitivity);
}

std::int64_t WheelAccumulator::lines(double delta, bool precise, double cellHeight) {
    if (delta == 0 || !(cellHeight > 0))
        return 0;
    if (precise) {
        accumulator_ += delta * sensitivity_;
        // Truncation towards zero leaves a remainder with the sign of the movement. With 20-point
        // cells, two deltas of 15 give 0 and then 1 line, keeping 10.
        const auto n = std::int64_t(std::trunc(accumulator_ / cellHeight));
        accumulator_ -= double(n) * cellHeight;
        return n;
    }
    // Pixels left from a precise scroll must not add to a later one.
    accumulator_ = 0;
    const auto n = std::int64_t(std::round(delta * sensitivity_));
    return n != 0 ? n : (delta > 0 ? 1 : -1);
}

} // namespace pictavo::term
