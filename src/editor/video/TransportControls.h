#pragma once

#include "video/model/VideoClip.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace pictavo {

struct TrackTimeline;

// The rules behind the transport row's speed, reverse and look controls, apart from the widgets:
// what the speed slider snaps to, which item of the speed menu is on, the clip list that "append
// reversed" makes, and the ranges the base's colour and volume are held to.
namespace TransportControls {

// The speed menu's steps, 0.5× to 5× by halves, ascending.
inline constexpr std::array<double, 10> speedSteps{0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5};

// A slider value as a speed: to the nearest half (halves away from zero), held to 0.5 … 5.
// A value that is no number gives 1.
double snappedSpeed(double value);
// "%g×" (the menu button and the menu's items) and "%.1f×" (the read-out).
QString speedTitle(double speed);
QString speedReadout(double speed);
// Whether the menu's item for `step` is on at `current` (within 0.01).
bool speedItemOn(double step, double current);

// The base as one forward clip: its trims and removed ranges, speed 1, no still.
VideoClip forwardClip(const TrackTimeline &timeline);
// The clip list after "append reversed": the forward clip first when the list is empty, then a
// reversed copy of that clip at the end.
std::vector<VideoClip> appendingReversed(const TrackTimeline &timeline,
                                         std::vector<VideoClip> clips);

// The base's colour settings: brightness and temperature −1 … 1, contrast and saturation 0 … 2;
// its volume 0 … 2. A value that is no number keeps `current`.
double clampedBrightness(double value, double current);
double clampedContrast(double value, double current);
double clampedVolume(double value, double current);

} // namespace TransportControls

} // namespace pictavo
