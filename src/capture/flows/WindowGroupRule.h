#pragma once

#include "capture/CaptureEngine.h"

#include <QPointF>
#include <QRectF>
#include <optional>
#include <vector>

namespace pictavo {

// Which window (or stack of one application's windows) a window-mode pick means at a point.
// Frames are in display space (points); the rule is symmetric in y, so either space works.
namespace WindowGroupRule {

struct Candidate {
    QRectF frame;
    CaptureWindow window;
};

struct HoverTarget {
    QRectF frame;         // the group's union
    CaptureWindow window; // the group's representative: the first with a title
    bool isMulti = false;
};

// Windows narrower or lower than this (or exactly this) are never offered.
inline constexpr double minimumSide = 40;
// How far apart the left and right edges of stacked windows may lie, and by how much they may
// miss touching vertically.
inline constexpr double edgeTolerance = 4;
inline constexpr double touchTolerance = 2;

// The candidates of a window list (frontmost first): ordinary windows larger than 40 x 40
// points, each window once, the excluded ones (the overlays themselves) left out.
std::vector<Candidate> candidates(const std::vector<CaptureWindow> &windows,
                                  const std::vector<std::uint32_t> &excluded);

// The frontmost candidate under the point, grown by the windows of its owner stacked flush
// above and below it.
std::optional<HoverTarget> candidate(QPointF point, const std::vector<Candidate> &candidates);

} // namespace WindowGroupRule

} // namespace pictavo
