#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pictavo {

class CanvasDocument;
struct Annotation;

// The timeline's edits of annotation rows over the document: selection and moves in time, the
// display window and its trims (a video object's source trims with its edge), fades, keyframe
// moves, row heights, lock, hide and name, ripple delete, clearing keyframes, splitting at a time
// and shifting later rows. Redrawing is the caller's; each operation says whether it records an
// undo step. Invalid indices do nothing.
namespace TimelineEdits {

// The shortest bar an edge trim leaves, and the shortest used source part of a video object.
constexpr double minTrimmedBar = 0.1;
constexpr double minSourcePart = 0.05;
// Below this an in or out point counts as unchanged.
constexpr double sameTime = 1e-6;
// A trim or move smaller than this is not applied.
constexpr double noMove = 1e-9;
// A split must fall this far inside the display window.
constexpr double splitMargin = 0.02;
constexpr double minAnnotationRowH = 21, minClipAudioRowH = 16, maxRowH = 132;

// The annotation's out point: animTOut, or for an open-ended one the safe duration (0 without
// a track, which `safeDuration` none stands for).
double effectiveOut(const Annotation &a, std::optional<double> safeDuration);

// --- Selection and moves (no undo step)
// The selection becomes the valid members of `indices`.
void setTimelineSelection(CanvasDocument &doc, const std::set<std::int64_t> &indices);
// Moves the selected bars by `delta` seconds, kept within 0 … maxDur; keyframes travel along.
void moveSelectionBy(CanvasDocument &doc, double delta, double maxDur);

// --- Windows, trims, fades and keyframes (no undo step)
// The annotation with its window set to tIn … tOut: an edge trim of a video object trims its
// source (never below minSourcePart, never before 0); keyframes move with a move, with a loop
// they follow the in point, and a trim clamps them into the window dropping those that land on
// the same millisecond.
Annotation withInterval(Annotation a, double tIn, double tOut);
void setAnimInterval(CanvasDocument &doc, std::int64_t index, double tIn, double tOut);
// One step of an edge drag over several bars; `base` holds each bar's window at the drag's
// start. `sourceDuration` gives a video object's source length (none: unknown, no cap).
void trimSelectedTracks(
    CanvasDocument &doc, bool edgeOut, double delta,
    const std::map<int, std::pair<double, double>> &base, std::optional<double> safeDuration,
    const std::function<std::optional<double>(const QString &)> &sourceDuration);
// The chosen fade of every selected bar, held to 0 … the bar's length.
void setFadeOnSelection(CanvasDocument &doc, bool isOut, double value,
                        std::optional<double> safeDuration);
void setAnimFade(CanvasDocument &doc, std::int64_t index, double fadeIn, double fadeOut);
void moveAnimKeyframe(CanvasDocument &doc, std::int64_t index, std::int64_t key, double t);

// --- Rows (row heights record no undo step; lock, hide and name record one)
void setTimelineRowHeight(CanvasDocument &doc, std::int64_t index, double h);
void setClipAudioRowHeight(CanvasDocument &doc, std::int64_t index, double h);
bool toggleTimelineLock(CanvasDocument &doc, std::int64_t index);
bool toggleTimelineHidden(CanvasDocument &doc, std::int64_t index);
bool setTrackName(CanvasDocument &doc, std::int64_t index, const QString &name);

// --- Removal and keyframes (one undo step each when something changes)
// Removes the bar and pulls every later bar earlier by its length; the card stays above the
// same annotations. The selection is cleared.
bool rippleDeleteAnnotation(CanvasDocument &doc, std::int64_t index);
// Empties the keyframes, animated parameters and loop of the row-command targets that have
// keyframes; false (no undo step) when none has any.
bool clearAnimKeyframes(CanvasDocument &doc, std::int64_t index);

// --- Splitting and shifting
struct SplitPart {
    std::int64_t index = 0;         // the first part after the split
    std::int64_t newIndex = 0;      // the second part, right after it
    std::int64_t originalIndex = 0; // the annotation's index before the split
    bool operator==(const SplitPart &) const = default;
};
// Whether `s` lies far enough inside the annotation's window to split it there.
bool splittableAt(const Annotation &a, double s);
// Splits the targets (the selection when none) that `s` lies strictly inside, as one undo step;
// each second part follows its first part, with an identity of its own. Empty, and no undo
// step, when nothing was split. The selection stays on the first parts.
std::vector<SplitPart> splitAnnotationsAtTime(CanvasDocument &doc, double s,
                                              std::optional<std::vector<std::int64_t>> targets);
// Moves every other bar that starts at or after `from` by `by` seconds (keyframes with it).
void shiftTimelineTracks(CanvasDocument &doc, double from, double by,
                         std::optional<std::int64_t> excluding);

} // namespace TimelineEdits
} // namespace pictavo
