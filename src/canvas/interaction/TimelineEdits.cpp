/*
 * Edits annotations in time and as timeline rows, mostly by copying one, changing the copy and
 * handing it back through replaceAnnotation; ripple delete and split build a whole new list
 * instead. A negative out point means open-ended, and keyframe times lie on the same time axis as
 * the in and out points, so moving a bar must shift them too. Edge drags run from
 * trimSelectedTracks through setAnimInterval to withInterval, which tells trims from moves.
 * Indices are list positions, so an edit that changes the list's length must also correct the card
 * layer and the selection.
 */
#include "canvas/interaction/TimelineEdits.h"

#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QScopedValueRollback>
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace pictavo::TimelineEdits {

namespace {

bool valid(const CanvasDocument &doc, std::int64_t index) {
    return index >= 0 && std::size_t(index) < doc.annotations().size();
}

// A negative source in point means the video object has no source range to trim.
bool isSourcedVideo(const Annotation &a) {
    return !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0;
}

// A move in time by `d`: both edges (an open-ended out stays open) and every keyframe. The
// source range is untouched: a moved clip plays the same part of its movie.
Annotation movedBy(Annotation a, double d) {
    a.animTIn += d;
    if (a.animTOut >= 0)
        a.animTOut += d;
    for (AnimKeyframe &k : a.animKeys)
        k.t += d;
    return a;
}

// Keeps the first keyframe of each millisecond, in stored order.
void dropMillisecondDuplicates(std::vector<AnimKeyframe> &keys) {
    std::unordered_set<long long> seen;
    std::vector<AnimKeyframe> kept;
    kept.reserve(keys.size());
    // Times are compared after rounding to whole milliseconds: 1.2296 and 1.2304 both give 1230,
    // so the second is dropped.
    for (const AnimKeyframe &k : keys)
        if (seen.insert(std::llround(k.t * 1000)).second)
            kept.push_back(k);
    keys = std::move(kept);
}

// Stores a list that gained annotations in the middle: the document's stamping of new
// annotations would otherwise give a time window to whichever annotations ended up last.
void storeInserted(CanvasDocument &doc, std::vector<Annotation> list) {
    const QScopedValueRollback noStamping(doc.mcpDrivenChange, true);
    doc.setAnnotations(std::move(list));
}

// `field` returns a reference to one flag and is called on a const annotation to read it and on a
// mutable copy to write it, so it must accept both.
template <class F> bool toggleOnTargets(CanvasDocument &doc, std::int64_t index, F field) {
    if (!valid(doc, index))
        return false;
    doc.recordUndo();
    // Taken once from the row at `index`, so all targets end up alike instead of each flipping:
    // with that row unlocked and another target locked, both end locked.
    const bool value = !field(doc.annotations()[std::size_t(index)]);
    for (std::int64_t i : doc.timelineToggleTargets(index)) {
        if (!valid(doc, i))
            continue;
        Annotation a = doc.annotations()[std::size_t(i)];
        field(a) = value;
        doc.replaceAnnotation(std::size_t(i), std::move(a));
    }
    return true;
}

} // namespace

double effectiveOut(const Annotation &a, std::optional<double> safeDuration) {
    if (a.animTOut >= 0)
        return a.animTOut;
    return safeDuration ? std::max(*safeDuration, 0.01) : 0.0;
}

void setTimelineSelection(CanvasDocument &doc, const std::set<std::int64_t> &indices) {
    std::set<std::int64_t> kept;
    for (std::int64_t i : indices)
        if (valid(doc, i))
            kept.insert(i);
    doc.setSelection(std::move(kept));
}

void moveSelectionBy(CanvasDocument &doc, double delta, double maxDur) {
    const std::set<std::int64_t> selection = doc.selection();
    for (std::int64_t i : selection) {
        if (!valid(doc, i))
            continue;
        const Annotation &a = doc.annotations()[std::size_t(i)];
        // The latest in point that keeps the whole bar before maxDur. With maxDur 10, a bar at 2 …
        // 5 moved by 6 stops at 7 … 10; an open-ended bar may start as late as maxDur itself.
        const double upper = a.animTOut >= 0 ? maxDur - (a.animTOut - a.animTIn) : maxDur;
        // The lower bound is applied last, so a bar longer than maxDur starts at 0 and reaches
        // past maxDur.
        const double newIn = std::max(std::min(a.animTIn + delta, upper), 0.0);
        // The distance left after clamping, not `delta`, moves the out point and the keyframes;
        // otherwise the bar would change its length at the limits.
        const double moved = newIn - a.animTIn;
        Annotation b = a;
        b.animTIn = newIn;
        if (b.animTOut >= 0)
            b.animTOut += moved;
        if (std::abs(moved) > noMove)
            for (AnimKeyframe &k : b.animKeys)
                k.t += moved;
        doc.replaceAnnotation(std::size_t(i), std::move(b));
    }
}

Annotation withInterval(Annotation a, double tIn, double tOut) {
    const double dIn = tIn - a.animTIn;
    const double dOutSigned = tOut - a.animTOut;
    const double dOut = std::abs(dOutSigned);
    // Only a change of exactly one edge trims the source; when both change, the source range
    // stays. A bar at 2 … 6 playing 1 … 5 plays 1 … 4 once its out point becomes 5, and 2 … 5 if
    // its in point becomes 3 instead.
    if (isSourcedVideo(a)) {
        if (std::abs(dIn) < sameTime && dOut > sameTime)
            a.videoSrcOut = std::max(a.videoSrcIn + minSourcePart, a.videoSrcOut + dOutSigned);
        else if (dOut < sameTime && std::abs(dIn) > sameTime)
            a.videoSrcIn =
                std::min(a.videoSrcOut - minSourcePart, std::max(0.0, a.videoSrcIn + dIn));
    }
    // Looped keyframes keep their distance from the in point, so a change of the out point alone
    // leaves them where they are.
    if (a.animLoop && !a.animKeys.empty()) {
        if (std::abs(dIn) > sameTime)
            for (AnimKeyframe &k : a.animKeys)
                k.t += dIn;
    } else if (!a.animKeys.empty()) {
        // An open-ended bar has no out edge to trim: any change of its in point moves it.
        const bool isMove =
            a.animTOut < 0 || (std::abs(dIn) > sameTime && std::abs(dIn - dOutSigned) < sameTime);
        // For a closed bar, both edges must shift equally: 2 … 6 to 3 … 7 adds 1 to each keyframe,
        // while 2 … 6 to 3 … 6 is a trim and clamps them.
        if (isMove) {
            for (AnimKeyframe &k : a.animKeys)
                k.t += dIn;
        } else {
            for (AnimKeyframe &k : a.animKeys) {
                k.t = std::max(k.t, tIn);
                if (tOut >= 0)
                    k.t = std::min(k.t, tOut);
            }
            // Clamping piles up keyframes on the trimmed edge. Keys at 1, 2 and 5 in a window cut
            // to 3 … 6 become 3, 3 and 5, and the one from 1 survives.
            dropMillisecondDuplicates(a.animKeys);
        }
    }
    // Written last, because the tests above still need the old out point.
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

void setAnimInterval(CanvasDocument &doc, std::int64_t index, double tIn, double tOut) {
    if (!valid(doc, index))
        return;
    doc.replaceAnnotation(std::size_t(index),
                          withInterval(doc.annotations()[std::size_t(index)], tIn, tOut));
}

void trimSelectedTracks(
    CanvasDocument &doc, bool edgeOut, double delta,
    const std::map<int, std::pair<double, double>> &base, std::optional<double> safeDuration,
    const std::function<std::optional<double>(const QString &)> &sourceDuration) {
    // `delta` is added to the window from the drag's start, so it is the distance of the whole
    // drag so far; repeated steps do not add up.
    for (const auto &[index, window] : base) {
        if (!valid(doc, index))
            continue;
        const Annotation &a = doc.annotations()[std::size_t(index)];
        const double effOut = effectiveOut(a, safeDuration);
        if (edgeOut) {
            double newOut = std::max(window.second + delta, a.animTIn + minTrimmedBar);
            if (isSourcedVideo(a) && sourceDuration)
                if (const auto dur = sourceDuration(a.videoObjectPath)) {
                    // Source left after the used part. With a 10 second source used up to 8 and a
                    // bar ending at 5, the out point can reach 7; with nothing left it cannot go
                    // past its present place.
                    const double avail = *dur - a.videoSrcOut;
                    newOut = std::min(newOut, avail >= 0 ? effOut + avail : effOut);
                }
            // Compared with the effective out point, so an open-ended bar stays open until its
            // edge really leaves that place, and then gets a fixed out point.
            if (std::abs(newOut - effOut) > noMove)
                setAnimInterval(doc, index, a.animTIn, newOut);
        } else {
            // The in point cannot go back further than the source has material: a bar starting at
            // 5 with source in point 2 can start at 3 at the earliest.
            const double floor = isSourcedVideo(a) ? std::max(0.0, a.animTIn - a.videoSrcIn) : 0;
            const double newIn =
                std::max(floor, std::min(effOut - minTrimmedBar, window.first + delta));
            if (std::abs(newIn - a.animTIn) > noMove)
                setAnimInterval(doc, index, newIn, a.animTOut);
        }
    }
}

void setFadeOnSelection(CanvasDocument &doc, bool isOut, double value,
                        std::optional<double> safeDuration) {
    const std::set<std::int64_t> selection = doc.selection();
    for (std::int64_t i : selection) {
        if (!valid(doc, i))
            continue;
        const Annotation &a = doc.annotations()[std::size_t(i)];
        // Held at 0 or more because std::clamp needs an upper bound that is not below the lower
        // one.
        const double length = std::max(effectiveOut(a, safeDuration) - a.animTIn, 0.0);
        const double v = std::clamp(value, 0.0, length);
        setAnimFade(doc, i, isOut ? a.animFadeIn : v, isOut ? v : a.animFadeOut);
    }
}

// Raises negative fades to 0 but sets no upper limit; setFadeOnSelection holds its value to the
// bar's length before calling this.
void setAnimFade(CanvasDocument &doc, std::int64_t index, double fadeIn, double fadeOut) {
    if (!valid(doc, index))
        return;
    Annotation a = doc.annotations()[std::size_t(index)];
    a.animFadeIn = std::max(fadeIn, 0.0);
    doc.replaceAnnotation(std::size_t(index), a);
    a.animFadeOut = std::max(fadeOut, 0.0);
    doc.replaceAnnotation(std::size_t(index), std::move(a));
}

void moveAnimKeyframe(CanvasDocument &doc, std::int64_t index, std::int64_t key, double t) {
    if (!valid(doc, index))
        return;
    Annotation a = doc.annotations()[std::size_t(index)];
    if (key < 0 || std::size_t(key) >= a.animKeys.size())
        return;
    a.animKeys[std::size_t(key)].t = t;
    // Keeps the keyframes in time order, so the moved one may end at another index: with keys at
    // 1, 2 and 3, moving key 0 to 2.5 makes it key 1. Equal times keep their order.
    std::stable_sort(a.animKeys.begin(), a.animKeys.end(),
                     [](const AnimKeyframe &x, const AnimKeyframe &y) { return x.t < y.t; });
    doc.replaceAnnotation(std::size_t(index), std::move(a));
}

void setTimelineRowHeight(CanvasDocument &doc, std::int64_t index, double h) {
    if (!valid(doc, index))
        return;
    // Clamped once before the loop, so every target row gets the same height.
    h = std::clamp(h, minAnnotationRowH, maxRowH);
    for (std::int64_t i : doc.timelineToggleTargets(index)) {
        if (!valid(doc, i))
            continue;
        Annotation a = doc.annotations()[std::size_t(i)];
        a.timelineRowH = h;
        doc.replaceAnnotation(std::size_t(i), std::move(a));
    }
}

void setClipAudioRowHeight(CanvasDocument &doc, std::int64_t index, double h) {
    if (!valid(doc, index))
        return;
    Annotation a = doc.annotations()[std::size_t(index)];
    a.clipAudioRowH = std::clamp(h, minClipAudioRowH, maxRowH);
    doc.replaceAnnotation(std::size_t(index), std::move(a));
}

bool toggleTimelineLock(CanvasDocument &doc, std::int64_t index) {
    return toggleOnTargets(
        doc, index, [](auto &a) -> auto & { return a.locked; });
}

bool toggleTimelineHidden(CanvasDocument &doc, std::int64_t index) {
    return toggleOnTargets(
        doc, index, [](auto &a) -> auto & { return a.timelineHidden; });
}

bool setTrackName(CanvasDocument &doc, std::int64_t index, const QString &name) {
    if (!valid(doc, index))
        return false;
    doc.recordUndo();
    Annotation a = doc.annotations()[std::size_t(index)];
    a.trackName = name;
    doc.replaceAnnotation(std::size_t(index), std::move(a));
    return true;
}

bool rippleDeleteAnnotation(CanvasDocument &doc, std::int64_t index) {
    if (!valid(doc, index))
        return false;
    doc.recordUndo();
    std::vector<Annotation> list = doc.annotations();
    // Both edges are read before the erase, after which `index` names another annotation or none.
    const double in = list[std::size_t(index)].animTIn;
    const double out = list[std::size_t(index)].animTOut;
    list.erase(list.begin() + index);
    // The card stays above the same annotations.
    if (index < doc.framing.cardLayerIndex)
        --doc.framing.cardLayerIndex;
    // An open-ended or reversed window has no usable length: the annotation is still removed, but
    // no other bar moves.
    const double length = out >= 0 && out - in >= 0 ? out - in : 0;
    if (length > 0.001)
        for (Annotation &a : list) {
            // Bars that began before the removed one stay, even if they overlap it. After removing
            // 2 … 5, a bar at 6 … 8 moves to 3 … 5.
            if (a.animTIn < in - sameTime)
                continue;
            const double newIn = std::max(a.animTIn - length, 0.0);
            const double shift = newIn - a.animTIn;
            a.animTIn = newIn;
            if (a.animTOut >= 0)
                a.animTOut = std::max(a.animTOut + shift, 0.0);
            for (AnimKeyframe &k : a.animKeys)
                k.t += shift;
        }
    // Cleared before the shorter list is stored, so no selected index can point past its end.
    doc.setSelection({});
    doc.setAnnotations(std::move(list));
    return true;
}

bool clearAnimKeyframes(CanvasDocument &doc, std::int64_t index) {
    // Collected first, so that the undo step is recorded only when some target has keyframes to
    // clear.
    std::vector<std::int64_t> targets;
    for (std::int64_t i : doc.timelineToggleTargets(index))
        if (valid(doc, i) && !doc.annotations()[std::size_t(i)].animKeys.empty())
            targets.push_back(i);
    if (targets.empty())
        return false;
    doc.recordUndo();
    for (std::int64_t i : targets) {
        Annotation a = doc.annotations()[std::size_t(i)];
        a.animKeys.clear();
        a.animatedParams.clear();
        a.animLoop.reset();
        doc.replaceAnnotation(std::size_t(i), std::move(a));
    }
    return true;
}

bool splittableAt(const Annotation &a, double s) {
    // Written as a negation so that a NaN time is refused too. A window of 2 … 6 can be split
    // between 2.02 and 5.98, both excluded.
    if (!(a.animTIn + splitMargin < s))
        return false;
    return a.animTOut >= 0 ? s < a.animTOut - splitMargin : std::isfinite(s);
}

std::vector<SplitPart> splitAnnotationsAtTime(CanvasDocument &doc, double s,
                                              std::optional<std::vector<std::int64_t>> targets) {
    // The set removes duplicates and sorts ascending; the single pass below relies on that, as
    // `next` only steps forward through `split`.
    std::set<std::int64_t> wanted;
    if (targets)
        wanted.insert(targets->begin(), targets->end());
    else
        wanted = doc.selection();
    std::vector<std::int64_t> split;
    for (std::int64_t i : wanted)
        if (valid(doc, i) && splittableAt(doc.annotations()[std::size_t(i)], s))
            split.push_back(i);
    if (split.empty())
        return {};
    doc.recordUndo();

    const std::vector<Annotation> &old = doc.annotations();
    std::vector<Annotation> list;
    list.reserve(old.size() + split.size());
    std::vector<std::int64_t> newPosition(old.size());
    std::vector<SplitPart> parts;
    std::size_t next = 0;
    for (std::size_t i = 0; i < old.size(); ++i) {
        // Where the old index lands in the new list. Splitting 0 and 2 of three annotations gives
        // the positions 0, 2 and 3.
        newPosition[i] = std::int64_t(list.size());
        if (next >= split.size() || split[next] != std::int64_t(i)) {
            list.push_back(old[i]);
            continue;
        }
        ++next;
        Annotation first = old[i];
        Annotation second = old[i];
        const double d = s - first.animTIn;
        // The source is cut at the same distance from the start as the bar: 2 … 6 playing 1 … 5,
        // split at 3, gives parts playing 1 … 2 and 2 … 5.
        if (first.videoSrcIn >= 0) {
            first.videoSrcOut = first.videoSrcIn + d;
            second.videoSrcIn = first.videoSrcOut;
        }
        second.animTIn = s;
        first.animTOut = s;
        // Looped keyframes are kept whole in both parts, shifted in the second to stand equally
        // far from its in point. Without a loop each part keeps those on its side, and one exactly
        // at `s` stays in both.
        if (first.animLoop) {
            for (AnimKeyframe &k : second.animKeys)
                k.t += d;
        } else {
            std::erase_if(second.animKeys, [s](const AnimKeyframe &k) { return k.t < s; });
            std::erase_if(first.animKeys, [s](const AnimKeyframe &k) { return k.t > s; });
        }
        // The fades at the cut are removed so the sound does not dip there; the outer fades
        // remain.
        if (first.clipAudioOn) {
            second.clipAudioFadeIn = 0;
            first.clipAudioFadeOut = 0;
        }
        second.mcpIdentity = std::make_shared<MCPIdentity>();
        parts.push_back(
            {std::int64_t(list.size()), std::int64_t(list.size()) + 1, std::int64_t(i)});
        list.push_back(std::move(first));
        list.push_back(std::move(second));
    }
    // Each split below the card adds one annotation beneath it. With the card layer at 2 and
    // splits at 0 and 2, only the first counts, giving 3.
    std::int64_t below = 0;
    for (std::int64_t i : split)
        below += i < doc.framing.cardLayerIndex ? 1 : 0;
    doc.framing.cardLayerIndex += below;

    // Built while the document still holds the old list, which the old indices are checked
    // against, and set only after the new list is stored, since new positions may exceed the old
    // size.
    std::set<std::int64_t> selection;
    for (std::int64_t i : doc.selection())
        if (valid(doc, i))
            selection.insert(newPosition[std::size_t(i)]);
    storeInserted(doc, std::move(list));
    doc.setSelection(std::move(selection));
    return parts;
}

void shiftTimelineTracks(CanvasDocument &doc, double from, double by,
                         std::optional<std::int64_t> excluding) {
    // Zero, negative and NaN shifts all end here.
    if (!(by > 0))
        return;
    for (std::size_t i = 0; i < doc.annotations().size(); ++i) {
        if (excluding && std::int64_t(i) == *excluding)
            continue;
        const Annotation &a = doc.annotations()[i];
        // Only the in point decides: a bar that began earlier and spans `from` stays, while one
        // starting less than sameTime before it still moves.
        if (a.animTIn >= from - sameTime)
            doc.replaceAnnotation(i, movedBy(a, by));
    }
}

} // namespace pictavo::TimelineEdits
