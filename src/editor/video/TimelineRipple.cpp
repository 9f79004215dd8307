/*
 * Cuts the span from lo to hi out of a timeline and closes the hole, moving later material earlier
 * by its length. ripple rebuilds the annotations and audio clips as new lists and records where
 * each audio clip went; remapAudioIndices uses that map to carry a set of indices over. gaps finds
 * stretches that no video covers, and retargetTransitions re-attaches transitions when the list of
 * removed ranges changes. All work on their arguments alone and return new values.
 */
#include "editor/video/TimelineRipple.h"

#include <algorithm>

namespace pictavo::TimelineRipple {

namespace {

void shiftKeys(std::vector<AnimKeyframe> &keys, double by) {
    for (AnimKeyframe &k : keys)
        k.t += by;
}

// Keyframes of a part that starts at hi after the ripple: those at or after hi, moved by −D.
void keepFromHi(std::vector<AnimKeyframe> &keys, double hi, double d) {
    // A key exactly at hi survives and lands on lo, where the remaining part now starts.
    std::erase_if(keys, [hi](const AnimKeyframe &k) { return k.t < hi; });
    shiftKeys(keys, -d);
}

void keepUpToLo(std::vector<AnimKeyframe> &keys, double lo) {
    std::erase_if(keys, [lo](const AnimKeyframe &k) { return k.t > lo; });
}

} // namespace

// Sorts each annotation by how its bar meets the cut: before, after, inside, overlapping one edge,
// or spanning both. Bars that end by lo are copied as they are and not counted in touched. The
// examples below cut 2 to 5, so d is 3.
Result ripple(const std::vector<Annotation> &annotations, const std::vector<AudioClip> &audio,
              double timelineDuration, double lo, double hi, std::int64_t cardLayerIndex) {
    const double d = hi - lo;
    Result r;
    r.annotations.reserve(annotations.size() + 1);
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation &src = annotations[i];
        const std::size_t before = r.annotations.size();
        const double in = std::max(src.animTIn, 0.0);
        // A negative end means "until the timeline ends". It is resolved here for the comparisons,
        // but the later branches shift only ends of 0 or more, so an open end stays open.
        const double out = src.animTOut < 0 ? timelineDuration : src.animTOut;
        const bool after = hi <= in; // decided before "inside": a zero-length bar at hi moves
        if (out <= lo) {
            r.annotations.push_back(src);
        } else if (!after && lo <= in && out <= hi) { // inside: removed
            ++r.touched;
        } else {
            ++r.touched;
            // Each kept annotation is copied once, straight into its place, and changed there:
            // an annotation is large, and a copy moved into the list costs a second copy's time.
            r.annotations.push_back(src);
            const bool splits = !after && in < lo && hi < out && !src.videoObjectPath.isEmpty();
            if (splits)
                r.annotations.push_back(src);
            // Taken after the possible second push_back, because growth of the vector would
            // invalidate an earlier reference.
            Annotation &a = r.annotations[before];
            if (after) {
                // A bar from 6 to 9 becomes 3 to 6.
                a.animTIn = in - d;
                if (a.animTOut >= 0)
                    a.animTOut -= d;
                shiftKeys(a.animKeys, -d);
            } else if (lo <= in) { // head cut
                // A bar from 3 to 9 becomes 2 to 6. Its first 2 seconds are lost, so the video's
                // source start advances by hi - in, also 2.
                a.animTIn = lo;
                if (a.animTOut >= 0)
                    a.animTOut -= d;
                if (!a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0)
                    a.videoSrcIn += hi - in;
                // Looping keys are moved with the bar's start and none are dropped, so the cycle
                // stays whole.
                if (a.animLoop)
                    shiftKeys(a.animKeys, lo - src.animTIn);
                else
                    keepFromHi(a.animKeys, hi, d);
            } else if (out <= hi) { // tail cut
                // A bar from 1 to 4 becomes 1 to 2. An open end is replaced by a fixed one here.
                a.animTOut = lo;
                if (!a.animLoop)
                    keepUpToLo(a.animKeys, lo);
            } else if (splits) { // across: a video object splits
                // A bar from 0 to 10 becomes 0 to 2 and 2 to 7, the second part reading its source
                // 5 seconds further in. The second starts as a full copy, so whatever is not
                // changed below is the same in both.
                Annotation &second = r.annotations[before + 1];
                a.animTOut = lo;
                if (!a.animLoop)
                    keepUpToLo(a.animKeys, lo);
                second.animTIn = lo;
                if (second.animTOut >= 0)
                    second.animTOut -= d;
                if (second.videoSrcIn >= 0)
                    second.videoSrcIn += hi - in;
                if (second.animLoop)
                    shiftKeys(second.animKeys, lo - in);
                else
                    keepFromHi(second.animKeys, hi, d);
                // Two objects on the canvas: the control interface must name them apart.
                second.mcpIdentity = std::make_shared<MCPIdentity>();
            } else { // across, anything else
                // One bar remains and only gets shorter: 0 to 10 becomes 0 to 7. Keys at 1, 3 and
                // 8 become 1 and 5, since the one inside the cut goes.
                if (a.animTOut >= 0)
                    a.animTOut -= d;
                if (!a.animLoop) {
                    std::erase_if(a.animKeys, [lo, hi](const AnimKeyframe &k) {
                        return lo <= k.t && k.t < hi;
                    });
                    for (AnimKeyframe &k : a.animKeys)
                        if (k.t >= hi)
                            k.t -= d;
                }
            }
        }
        // Each annotation below the card adds the number of pieces it left: 0, 1 or 2. With the
        // card at 2, one removed and one split below it give 2 again.
        if (std::int64_t(i) < cardLayerIndex)
            r.cardLayerIndex += std::int64_t(r.annotations.size() - before);
    }
    if (cardLayerIndex > std::int64_t(annotations.size()))
        r.cardLayerIndex += cardLayerIndex - std::int64_t(annotations.size());

    r.audioIndexMap.reserve(audio.size());
    // The map gets one entry per input clip, in input order, on every path through this loop.
    for (const AudioClip &c : audio) {
        const double s = c.start;
        const double e = c.start + c.duration;
        AudioClip x = c;
        // Wholly before the cut: the unchanged copy falls through to the common push at the end.
        if (e <= lo) {
        } else if (hi <= s) {
            x.start = s - d;
        } else if (lo <= s && e <= hi) {
            r.audioIndexMap.push_back(std::nullopt);
            continue;
        } else if (lo <= s) {
            // A clip from 3 to 9 now starts at 2, lasts 4 and skips 2 more seconds of its source.
            x.srcIn += hi - s;
            x.start = lo;
            x.duration = e - hi;
        } else if (e <= hi) {
            x.duration = lo - s;
        } else {
            AudioClip second = c;
            x.duration = lo - s;
            second.start = lo;
            second.duration = e - hi;
            second.srcIn += hi - s;
            // Read before the pushes, so the old index maps to the first part; the second has no
            // entry of its own.
            r.audioIndexMap.push_back(std::int64_t(r.audioClips.size()));
            r.audioClips.push_back(std::move(x));
            r.audioClips.push_back(std::move(second));
            continue;
        }
        r.audioIndexMap.push_back(std::int64_t(r.audioClips.size()));
        r.audioClips.push_back(std::move(x));
    }
    return r;
}

// Indices outside the map and those of removed clips are dropped. A split clip is followed by its
// first part alone.
std::set<std::int64_t> remapAudioIndices(const std::set<std::int64_t> &indices,
                                         const std::vector<std::optional<std::int64_t>> &map) {
    std::set<std::int64_t> out;
    for (std::int64_t i : indices)
        if (i >= 0 && std::size_t(i) < map.size() && map[std::size_t(i)])
            out.insert(*map[std::size_t(i)]);
    return out;
}

std::vector<std::pair<double, double>> gaps(const std::vector<Annotation> &annotations,
                                            double timelineDuration,
                                            std::optional<double> baseKeptLength) {
    const double total = timelineDuration;
    std::vector<std::pair<double, double>> covered;
    for (const Annotation &a : annotations) {
        if (a.videoObjectPath.isEmpty() || !a.htmlSource.isEmpty())
            continue;
        // An open end, or one past the timeline, counts as reaching the end.
        const double end = a.animTOut < 0 || a.animTOut > total ? total : a.animTOut;
        covered.emplace_back(std::max(a.animTIn, 0.0), end);
    }
    if (baseKeptLength)
        covered.emplace_back(0.0, std::max(*baseKeptLength, 0.01));
    // The negated test also drops intervals with a NaN edge, which would upset the sort.
    std::erase_if(covered, [](const auto &c) { return !(c.first < c.second); });
    std::stable_sort(covered.begin(), covered.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::vector<std::pair<double, double>> out;
    // The furthest covered time so far, which lets overlapping intervals merge in one pass. Cover
    // of 1 to 3 and 2 to 5 in a total of 8 leaves gaps 0 to 1 and 5 to 8; holes of 0.01 or less
    // are ignored.
    double reached = 0;
    for (const auto &[start, end] : covered) {
        if (start - reached > 0.01)
            out.emplace_back(reached, start);
        reached = std::max(reached, end);
    }
    if (total - reached > 0.01)
        out.emplace_back(reached, total);
    return out;
}

std::vector<VideoTransition> retargetTransitions(const std::vector<VideoTransition> &transitions,
                                                 const std::vector<removedranges::Range> &before,
                                                 const std::vector<removedranges::Range> &after) {
    constexpr double tolerance = 0.001;
    std::vector<VideoTransition> out;
    for (VideoTransition t : transitions) {
        const std::int64_t j = t.boundary;
        // Such a boundary indexes a removed range and moves to the first new range that contains
        // it: with 2 to 3 now inside 1 to 4, it takes that range's index. If none contains it, the
        // transition is dropped.
        if (j >= 0 && std::size_t(j) < before.size()) {
            const auto [lo, hi] = before[std::size_t(j)];
            const auto it = std::find_if(after.begin(), after.end(), [&](const auto &r) {
                return lo + tolerance >= r.first && hi - tolerance <= r.second;
            });
            if (it == after.end())
                continue;
            t.boundary = std::int64_t(it - after.begin());
        } else if (j < 0 || std::size_t(j) >= after.size()) {
            // A boundary beyond the old list has no range to match, so it is kept unchanged when
            // it is a valid index in the new list and dropped otherwise.
            continue;
        }
        out.push_back(t);
    }
    return out;
}

} // namespace pictavo::TimelineRipple
