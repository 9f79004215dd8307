#pragma once

#include <QString>
#include <cstddef>
#include <optional>
#include <vector>

namespace pictavo {

// What the inspector's keyframe bar shows and where its arrows go, from the shown annotation's
// key times and the playhead.
namespace KeyframeBarModel {

// The playhead sits on a key closer than this; the arrows skip keys this close.
inline constexpr double onKeyTolerance = 0.033;

// "0" without keys; "2 / 3" on the second of three; "– / 3" between keys.
QString counterText(const std::vector<double> &times, double t);
// "mm:ss.d" of max(t, 0), rounded to hundredths first; minutes are not capped.
QString timeCode(double t);
// The nearest key time before t (skipping keys within the tolerance), or after it; no wrap.
std::optional<double> previousKey(const std::vector<double> &times, double t);
std::optional<double> nextKey(const std::vector<double> &times, double t);

// What the bar shows for the key times at playhead t: the counter, the time code and which
// arrows lead to a key. Playback refreshes it every frame; equal values need no drawing.
struct Status {
    QString counter;
    QString time;
    bool previous = false;
    bool next = false;
    bool operator==(const Status &) const = default;
};
Status status(const std::vector<double> &times, double t);

// One slider's diamond as a refresh shows it (see LabeledSlider::updateKeyframeDiamond).
struct DiamondState {
    bool visible = false;
    bool keyed = false;
    bool onHead = false;
    bool enabled = false;
    bool operator==(const DiamondState &) const = default;
};
// The inspector's sliders that carry a diamond, with the parameter each switches, in order.
// Two share "cornerRadius"; the start-width slider carries "widthEnd".
struct Diamond {
    const char *slider;
    const char *param;
};
const std::vector<Diamond> &diamondTable();

// Whether the playhead sits on one of the keys.
bool onKey(const std::vector<double> &times, double t);
// The first key (in stored order) the playhead sits on.
std::optional<std::size_t> keyAt(const std::vector<double> &times, double t);

} // namespace KeyframeBarModel
} // namespace pictavo
