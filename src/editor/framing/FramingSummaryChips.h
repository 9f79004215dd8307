#pragma once

#include <QStringList>

namespace pictavo {

class CanvasView;

// The short texts that sum up the canvas's framing (background, padding, ratio, blur,
// brightness, balance, shadow, corners, roll, outlines, frame, placement), in display order and
// in the interface language, for the chips of the new-preset sheet.
QStringList framingSummaryChips(const CanvasView &canvas);

} // namespace pictavo
