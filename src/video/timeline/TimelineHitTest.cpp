/*
 * Turns pointer positions over the timeline into what they mean: the action a press starts, the
 * time a drag snaps to, the row a drop or click lands on and the cursor to show. Times, x
 * positions and row extents come from the shared geometry g_, so hits follow the current layout
 * and width_. A press runs through its candidates in a fixed order, and the first match fills the
 * Press result and ends the search. pressBars and pressAudio are later stages of press and rely on
 * its check that a track exists.
 */
#include "video/timeline/TimelineHitTest.h"

#include "video/playback/TrackTimeline.h"

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace pictavo {

// The volume range 0 to 2 maps onto the row height less 4 points at either end; louder values stay
// at the top. With top 10 and h 48, volume 1 gives 10 + 4 + 40 * 0.5 = 34, volume 0 gives 54 and
// volume 2 gives 14.
double TimelineHitTest::envelopePointY(double volume, double top, double h) {
    return top + 4 + (h - 8) * (volume <= 0 ? 1 : 1 - std::min(volume, 2.0) / 2);
}

// Inverse of envelopePointY: with top 10 and h 48, y 34 gives (1 - 20 / 40) * 2 = 1. Positions
// beyond the margins clamp to 0 or 2.
double TimelineHitTest::envelopeVolumeAt(double y, double top, double h) {
    const double span = h - 8;
    // A row of 8 points or less has no span to divide by, so it reads as volume 1.
    if (span <= 0)
        return 1;
    return std::clamp((1 - (y - top - 4) / span) * 2, 0.0, 2.0);
}

// Unlike envelopePointY this uses the full row height without a margin: top 10, h 40 and volume
// 0.5 give 10 + 40 * 0.75 = 40.
double TimelineHitTest::volumeLineY(double volume, double top, double h) {
    return top + h * (volume <= 0 ? 1 : 1 - std::min(volume, 2.0) / 2);
}

// Inverse of volumeLineY: y 40 with top 10 and h 40 gives r = 0.75 and volume 0.5. Above the row
// the result is 2, below it 0; a row without height counts as r = 0 and so gives 2.
double TimelineHitTest::volumeAt(double y, double top, double h) {
    const double r = h > 0 ? (y - top) / h : 0;
    return r <= 0 ? 2 : (1 - std::min(r, 1.0)) * 2;
}

double TimelineHitTest::fadeInTime(double tIn, double fadeIn) {
    return fadeIn > 0.001 ? tIn + fadeIn : tIn;
}

// Mirror of fadeInTime, measured back from the bar's end.
double TimelineHitTest::fadeOutTime(double tOut, double fadeOut) {
    return fadeOut > 0.001 ? tOut - fadeOut : tOut;
}

// The 0.01 fallback keeps the length above zero when no track is set.
double TimelineHitTest::trackLength() const {
    return g_.track() ? g_.track()->durationSafe() : 0.01;
}

// Upper limit for the time of a new envelope point. From two clips on, the end is that of the
// joined timeline rather than the track's own duration.
double TimelineHitTest::envelopeMaxT() const {
    const TrackTimeline *t = g_.track();
    if (!t)
        return 0.01;
    return t->clips.size() < 2 ? t->durationSafe() : t->timelineDuration();
}

// A negative tOut marks an open end, which is resolved to the track length here.
double TimelineHitTest::rowOut(const TimelineRow &row) const {
    return row.tOut < 0 ? trackLength() : row.tOut;
}

namespace {

// Both ends are inclusive, so a y on the border of two touching extents matches both, and the
// loops below give it to the one they visit first.
bool within(double v, double lo, double h) {
    return v >= lo && v <= lo + h;
}

} // namespace

// Order decides who gets an overlapping press: ruler, base envelope, double click, row height
// edges, bars, audio bars and last the empty area. Moving a stage changes which target can be
// grabbed.
TimelineHitTest::Press TimelineHitTest::press(const PressInput &in) const {
    Press out;
    const TrackTimeline *track = g_.track();
    // pressBars dereferences the track without a check of its own, so this return has to stay
    // ahead of it.
    if (!track)
        return out;
    const QPointF p = in.p;
    // The ruler stays on top of the visible area, whatever row scrolled under it.
    if (p.y() >= in.visibleTop && p.y() <= in.visibleTop + TimelineGeometry::rulerH) {
        out.action = Press::Action::seek;
        out.drag = TimelineDrag{TimelineDrag::Kind::playhead};
        out.seekTime = time(p.x());
        return out;
    }
    const auto &rows = g_.rows();
    // The base row's volume envelope.
    for (int i = 0; i < int(rows.size()); ++i) {
        // Only the first base row (annIndex -1) is looked at; both ways out of the body below end
        // the loop unless an envelope action returns.
        if (rows[i].annIndex != -1)
            continue;
        const Extent r = g_.rowRect(i);
        if (p.x() < 0 || p.x() > width_ || !within(p.y(), r.y, r.h))
            break;
        for (int k = 0; k < int(in.envelope.size()); ++k) {
            const auto &pt = in.envelope[k];
            // A point is a pair of time and volume; an entry of any other size is passed over,
            // while k still counts it, so envelopePoint remains an index into in.envelope.
            if (pt.size() != 2)
                continue;
            const double dx = p.x() - x(pt[0]);
            const double dy = p.y() - envelopePointY(pt[1], r.y, r.h);
            // The first point inside the radius is taken, even if a later one is closer.
            if (std::hypot(dx, dy) < envelopeRadius) {
                out.action =
                    in.option ? Press::Action::envelopeRemove : Press::Action::envelopeGrab;
                out.envelopePoint = k;
                return out;
            }
        }
        // With option held, a press on a point removes it and a press elsewhere on the row adds
        // one. The time is clamped because the axis can reach past the end of the media or the
        // pointer can lie before 0.
        if (in.option) {
            out.action = Press::Action::envelopeAdd;
            out.envelopeTime = std::clamp(time(p.x()), 0.0, envelopeMaxT());
            out.envelopeVolume = envelopeVolumeAt(p.y(), r.y, r.h);
            return out;
        }
        break;
    }
    // Only y picks the row here, so a double click beside a bar still opens that row's item. A
    // double click on the base row ends with the untouched result, and one that meets no row goes
    // on as a normal press.
    if (in.clickCount == 2) {
        for (int i = 0; i < int(rows.size()); ++i) {
            const Extent r = g_.rowRect(i);
            if (!within(p.y(), r.y, r.h))
                continue;
            const TimelineRow &row = rows[i];
            if (row.annIndex == -1)
                return out;
            for (int k = 0; k < int(row.keys.size()); ++k) {
                const double kx = x(row.keys[k]);
                // Keys come before the edit action, otherwise a double click on a key would open
                // the whole row.
                if (std::abs(p.x() - kx) < keyReach) {
                    out.action = Press::Action::keyframeContext;
                    out.annIndex = row.annIndex;
                    out.key = k;
                    out.keyRect = QRectF(kx - 6, r.y + r.h / 2 - 6, 12, 12);
                    return out;
                }
            }
            out.action = Press::Action::editTrack;
            out.editIndex = row.annIndex;
            return out;
        }
        const auto &audio = g_.audioRows();
        for (int j = 0; j < int(audio.size()); ++j) {
            const Extent r = g_.audioRowRect(j);
            if (!within(p.y(), r.y, r.h))
                continue;
            out.action = Press::Action::editTrack;
            // Audio that belongs to an annotation opens that annotation by annIndex; a negative
            // annIndex means standalone audio, which is opened by its own index.
            out.editIsAudio = audio[j].annIndex < 0;
            out.editIndex = out.editIsAudio ? audio[j].index : audio[j].annIndex;
            return out;
        }
    }
    // Row height edges: the base row has none.
    if (p.x() < width_ - resizeEdge) {
        for (int i = 0; i < int(rows.size()); ++i) {
            if (rows[i].annIndex == -1)
                continue;
            const Extent r = g_.rowRect(i);
            // The edge reaches resizeEdge points to both sides of the row's bottom. As this runs
            // before the bars, the lowest part of a bar resizes the row instead of moving the bar.
            if (std::abs(p.y() - (r.y + r.h)) <= resizeEdge) {
                out.action = Press::Action::drag;
                out.drag = TimelineDrag{TimelineDrag::Kind::rowResize, rows[i].annIndex};
                return out;
            }
        }
        const auto &audio = g_.audioRows();
        for (int j = 0; j < int(audio.size()); ++j) {
            const Extent r = g_.audioRowRect(j);
            if (std::abs(p.y() - (r.y + r.h)) <= resizeEdge) {
                out.action = Press::Action::drag;
                // Audio drags carry the audio index and a final true. The -1 fills the slot that
                // holds the key position in a key drag.
                out.drag = TimelineDrag{TimelineDrag::Kind::rowResize, audio[j].index, -1, true};
                return out;
            }
        }
    }
    // A false result from pressBars leaves at most out.action changed, and pressAudio changes
    // nothing before it has a match, so the stages that follow can reuse out.
    if (pressBars(in, out) || pressAudio(in, out))
        return out;
    // An unclaimed press starts a selection rectangle from emptyStripH downwards and moves the
    // playhead above it. The additive modifier keeps the existing selection while the rectangle is
    // drawn.
    if (p.y() >= emptyStripH) {
        out.action = Press::Action::marquee;
        out.drag = TimelineDrag{TimelineDrag::Kind::marquee};
        out.clearSelection = !in.additive;
    } else {
        out.action = Press::Action::seek;
        out.drag = TimelineDrag{TimelineDrag::Kind::playhead};
        out.seekTime = time(p.x());
    }
    return out;
}

// Returns true once a row claims the press. Within a bar the order is additive selection, lock,
// fade handles, keys, trim edges, then moving the bar.
bool TimelineHitTest::pressBars(const PressInput &in, Press &out) const {
    using Kind = TimelineDrag::Kind;
    const TrackTimeline &track = *g_.track();
    const QPointF p = in.p;
    const auto &rows = g_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        const Extent r = g_.rowRect(i);
        if (!within(p.y(), r.y, r.h))
            continue;
        const TimelineRow &row = rows[i];
        // Set up front for the branches that drag; the branches that only select, and the miss
        // beside the bar, overwrite it.
        out.action = Press::Action::drag;
        if (row.annIndex == -1) {
            // The base row responds along its whole width. When both trim marks are in reach,
            // trimIn wins because it is tested first.
            if (std::abs(p.x() - x(track.trimIn)) < trimEdge)
                out.drag = TimelineDrag{Kind::trimIn};
            else if (std::abs(p.x() - x(track.trimOut)) < trimEdge)
                out.drag = TimelineDrag{Kind::trimOut};
            else {
                out.select = -1;
                out.drag = TimelineDrag{Kind::ivMove, -1};
            }
            return true;
        }
        const double x0 = x(row.tIn), x1 = x(rowOut(row));
        // The slack lets a press slightly outside a bar still reach its edges. On a miss the
        // action goes back to none and the search continues.
        if (p.x() < x0 - barSlack || p.x() > x1 + barSlack) {
            out.action = Press::Action::none;
            continue;
        }
        out.annIndex = row.annIndex;
        // Tested before the lock, so a locked row can still take part in an additive selection.
        if (in.additive) {
            out.action = Press::Action::selectOnly;
            out.additive = true;
            out.additiveAnns = {row.annIndex};
            return true;
        }
        // A locked row can be selected but gives no drag.
        if (row.locked) {
            out.action = Press::Action::selectOnly;
            out.select = row.annIndex;
            return true;
        }
        const bool inMulti = row.selected && in.multiSelectActive;
        bool handle = false;
        if (p.y() <= r.y + fadeStrip) {
            // Both the fade position and the bar's corner grab the handle: with tIn 2 and fadeIn
            // 0.5, a press near 2.5 s or near 2 s starts a fadeIn drag.
            const auto near = [&](double t) { return std::abs(p.x() - x(t)) < 9; };
            if (near(fadeInTime(row.tIn, row.fadeIn)) || near(row.tIn)) {
                out.drag = TimelineDrag{Kind::fadeIn, row.annIndex};
                handle = true;
            } else if (near(fadeOutTime(rowOut(row), row.fadeOut)) || near(rowOut(row))) {
                out.drag = TimelineDrag{Kind::fadeOut, row.annIndex};
                handle = true;
            }
        }
        if (!handle) {
            // Keys are tried before the trim edges, so a key lying on the bar's start or end
            // remains reachable. Grabbing one selects its row, even out of a multi-selection, and
            // seeks to the key's time.
            for (int k = 0; k < int(row.keys.size()); ++k) {
                if (std::abs(p.x() - x(row.keys[k])) < keyReach) {
                    out.drag = TimelineDrag{Kind::key, row.annIndex, k};
                    out.key = k;
                    out.select = row.annIndex;
                    out.seekTime = row.keys[k];
                    return true;
                }
            }
            // On a bar so short that both edges are in reach, the in edge wins.
            if (std::abs(p.x() - x0) < trimEdge) {
                out.drag = TimelineDrag{Kind::ivIn, row.annIndex};
                out.beginTrim = handle = true;
            } else if (std::abs(p.x() - x1) < trimEdge) {
                out.drag = TimelineDrag{Kind::ivOut, row.annIndex};
                out.beginTrim = handle = true;
            }
        }
        if (handle) {
            // Grabbing a handle of a multi-selection keeps the selection whole.
            if (!inMulti)
                out.select = row.annIndex;
            return true;
        }
        // A press on the body of a selected bar moves the whole group; setting select here would
        // name a single row instead.
        if (inMulti) {
            out.drag = TimelineDrag{Kind::groupMove};
            return true;
        }
        out.drag = TimelineDrag{Kind::ivMove, row.annIndex};
        out.select = row.annIndex;
        return true;
    }
    return false;
}

// Audio counterpart of pressBars, reached only when no row claimed the press. out is left
// untouched until a bar matches, and from then on the result is true.
bool TimelineHitTest::pressAudio(const PressInput &in, Press &out) const {
    using Kind = TimelineDrag::Kind;
    const QPointF p = in.p;
    const auto &audio = g_.audioRows();
    for (int j = 0; j < int(audio.size()); ++j) {
        const Extent r = g_.audioRowRect(j);
        const TimelineAudioRow &a = audio[j];
        const double x0 = x(a.start), x1 = x(a.start + a.duration);
        if (!within(p.y(), r.y, r.h) || p.x() < x0 - barSlack || p.x() > x1 + barSlack)
            continue;
        const bool ofClip = a.annIndex >= 0;
        if (in.additive) {
            out.action = Press::Action::selectOnly;
            out.additive = true;
            if (ofClip)
                out.additiveAnns = {a.annIndex};
            else
                out.additiveAudio = {a.index};
            return true;
        }
        // Selection is settled before the kind of drag, so it applies to locked bars too. A member
        // of an active multi-selection leaves select and selectAudio unset, which keeps the group
        // together.
        if (!(a.selected && in.multiSelectActive)) {
            if (ofClip)
                out.select = a.annIndex;
            else
                out.selectAudio = a.index;
        }
        // This is the result for a locked bar; an unlocked one is switched to drag below.
        out.action = Press::Action::selectOnly;
        if (a.locked)
            return true;
        out.action = Press::Action::drag;
        if (p.y() <= r.y + fadeStrip) {
            const auto near = [&](double t) { return std::abs(p.x() - x(t)) < 8; };
            const double end = a.start + a.duration;
            if (near(fadeInTime(a.start, a.fadeIn)) || near(a.start)) {
                out.drag = TimelineDrag{Kind::audioFadeIn, a.index, -1, true};
                return true;
            }
            if (near(fadeOutTime(end, a.fadeOut)) || near(end)) {
                out.drag = TimelineDrag{Kind::audioFadeOut, a.index, -1, true};
                return true;
            }
        }
        // No slack here: the volume line is only grabbed within the bar's own x range. It goes
        // before the group move, so the volume of one bar can be changed while several are
        // selected.
        if (p.x() >= x0 && p.x() <= x1 &&
            std::abs(p.y() - volumeLineY(a.volume, r.y, r.h)) < volumeLineReach) {
            out.drag = TimelineDrag{Kind::audioVolume, a.index, -1, true};
            return true;
        }
        if (a.selected && in.multiSelectActive) {
            out.drag = TimelineDrag{Kind::groupMove};
            return true;
        }
        // Audio of an annotation uses the same trim and move drags as the annotation's own bar,
        // addressed by annIndex, so both are edited as one interval.
        if (ofClip) {
            out.annIndex = a.annIndex;
            if (std::abs(p.x() - x0) < trimEdge) {
                out.drag = TimelineDrag{Kind::ivIn, a.annIndex};
                out.beginTrim = true;
            } else if (std::abs(p.x() - x1) < trimEdge) {
                out.drag = TimelineDrag{Kind::ivOut, a.annIndex};
                out.beginTrim = true;
            } else {
                out.drag = TimelineDrag{Kind::ivMove, a.annIndex};
            }
            return true;
        }
        // Standalone audio has no trim edges; a press near its ends, below the fade strip and off
        // the volume line, moves it.
        out.drag = TimelineDrag{Kind::audioMove, a.index, -1, true};
        return true;
    }
    return false;
}

// Returns the snapped time together with the candidate that was taken, or the input time and no
// candidate when snapping is off or nothing is near enough.
TimelineHitTest::Snap TimelineHitTest::snapTime(const SnapInput &in) const {
    const TrackTimeline *track = g_.track();
    if (!track || !in.enabled || in.optionHeld)
        return {in.t, std::nullopt};
    // The reach is the time that 4 points would cover if the track filled the width: 100 s across
    // 800 points gives 0.5 s. From then on best holds the distance to beat. The lower bound of 1
    // avoids dividing by a zero width.
    double best = track->durationSafe() * 4 / std::max(width_, 1.0);
    std::optional<double> taken;
    // Strictly closer only: the earliest of equally close candidates wins.
    const auto consider = [&](double c) {
        const double d = std::abs(c - in.t);
        if (d < best) {
            best = d;
            taken = c;
        }
    };
    consider(0);
    consider(in.playhead);
    consider(track->trimIn);
    consider(track->trimOut);
    for (const TimelineRow &row : g_.rows()) {
        // Items being dragged are excluded; their own edges would otherwise be the nearest
        // candidates and hold them in place.
        if (row.annIndex == in.excludeAnn || in.excludeAnns.count(row.annIndex))
            continue;
        consider(row.tIn);
        // A negative tOut is the open end marker, not a time, so it is no candidate.
        if (row.tOut >= 0)
            consider(row.tOut);
        for (double k : row.keys)
            consider(k);
    }
    for (const TimelineAudioRow &a : g_.audioRows()) {
        if (a.index == in.excludeAudio)
            continue;
        consider(a.start);
        consider(a.start + a.duration);
    }
    return taken ? Snap{*taken, taken} : Snap{in.t, std::nullopt};
}

// Returns a position from 0 to the row count, where the count means after the last row. The switch
// lies halfway through row plus gap: a row at y 35 with height 30 and gap 6 gives i below 53 and a
// later position from 53 on.
int TimelineHitTest::dropInsertionAt(double y) const {
    const int n = int(g_.rows().size());
    for (int i = 0; i < n; ++i) {
        const Extent r = g_.rowRect(i);
        if (y < r.y + (r.h + TimelineGeometry::rowGap) / 2)
            return i;
    }
    return n;
}

// The annotations trimmed together with row: itself, the selected ones if row is part of an active
// multi-selection, and the members of any link group these belong to.
std::set<int> TimelineHitTest::coTrimAnns(const TimelineRow &row, bool multiSelectActive) const {
    std::set<int> anns{row.annIndex};
    const auto &rows = g_.rows();
    if (multiSelectActive && row.selected)
        for (const TimelineRow &r : rows)
            if (r.selected && r.annIndex >= 0)
                anns.insert(r.annIndex);
    // groupID 0 means no group and is kept out of the set; otherwise one ungrouped row would pull
    // in every other. A row has a single groupID, so one pass over the groups finds all members.
    std::set<int> groups;
    for (const TimelineRow &r : rows)
        if (anns.count(r.annIndex) && r.groupID != 0)
            groups.insert(r.groupID);
    for (const TimelineRow &r : rows)
        if (groups.count(r.groupID))
            anns.insert(r.annIndex);
    return anns;
}

// Records the in and out times of the rows coTrimAnns names, keyed by annIndex, with open ends
// resolved to real times by rowOut. An unknown annIndex gives an empty map.
TimelineHitTest::TrimBase TimelineHitTest::trimBase(int annIndex, bool multiSelectActive) const {
    TrimBase base;
    const auto &rows = g_.rows();
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const TimelineRow &r) { return r.annIndex == annIndex; });
    if (it == rows.end())
        return base;
    const std::set<int> anns = coTrimAnns(*it, multiSelectActive);
    for (const TimelineRow &r : rows)
        if (anns.count(r.annIndex))
            base[r.annIndex] = {r.tIn, rowOut(r)};
    return base;
}

std::optional<TimelineHitTest::DropTarget> TimelineHitTest::clipDropTarget(QPointF p) const {
    // An empty or reversed span takes no drop. The flag is true in the left half: for a bar from x
    // 100 to 300, 150 gives true and 200 gives false.
    const auto hit = [&](int annIndex, double x0, double x1) -> std::optional<DropTarget> {
        if (x0 < x1 && p.x() >= x0 && p.x() <= x1)
            return DropTarget{annIndex, p.x() < (x0 + x1) / 2};
        return std::nullopt;
    };
    const auto &rows = g_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        const TimelineRow &row = rows[i];
        const Extent r = g_.rowRect(i);
        if (row.annIndex < 0 || row.hidden || !within(p.y(), r.y, r.h))
            continue;
        // For drops an open-ended bar extends to the right edge of the view, not just to the track
        // length.
        const double x1 = row.tOut < 0 ? width_ : x(row.tOut);
        if (auto t = hit(row.annIndex, x(row.tIn), x1))
            return t;
    }
    const auto &audio = g_.audioRows();
    for (int j = 0; j < int(audio.size()); ++j) {
        const TimelineAudioRow &a = audio[j];
        const Extent r = g_.audioRowRect(j);
        if (a.annIndex < 0 || a.hidden || !within(p.y(), r.y, r.h))
            continue;
        // Dropping on an annotation's audio targets the annotation itself; standalone audio was
        // skipped above because its annIndex is negative.
        if (auto t = hit(a.annIndex, x(a.start), x(a.start + a.duration)))
            return t;
    }
    return std::nullopt;
}

// Goes by y alone, so the space beside a bar counts as its row. A y between rows or below them
// gives the default target.
TimelineClickTarget TimelineHitTest::clickTarget(double y) const {
    using Kind = TimelineClickTarget::Kind;
    const auto &rows = g_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        const Extent r = g_.rowRect(i);
        if (within(y, r.y, r.h))
            return rows[i].annIndex == -1 ? TimelineClickTarget{Kind::base}
                                          : TimelineClickTarget{Kind::ann, rows[i].annIndex};
    }
    const auto &audio = g_.audioRows();
    for (int j = 0; j < int(audio.size()); ++j) {
        const Extent r = g_.audioRowRect(j);
        if (within(y, r.y, r.h))
            return audio[j].annIndex >= 0 ? TimelineClickTarget{Kind::ann, audio[j].annIndex}
                                          : TimelineClickTarget{Kind::audio, audio[j].index};
    }
    return {};
}

// Index of the removed range whose middle on screen is closest to px, however far away; -1 without
// a track or ranges. On a tie the earlier range stays.
int TimelineHitTest::nearestBoundary(double px) const {
    const TrackTimeline *track = g_.track();
    if (!track)
        return -1;
    int best = -1;
    double bestD = std::numeric_limits<double>::infinity();
    for (int i = 0; i < int(track->removedRanges.size()); ++i) {
        const auto &range = track->removedRanges[i];
        const double d = std::abs((x(range.first) + x(range.second)) / 2 - px);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

Qt::CursorShape TimelineHitTest::cursorAt(QPointF p) const {
    if (!g_.track())
        return Qt::ArrowCursor;
    // Rectangles are laid down in order; a later one covers an earlier one.
    std::optional<Qt::CursorShape> shape;
    const auto rect = [&](double rx, double ry, double rw, double rh, Qt::CursorShape s) {
        // Overwriting shape is what makes the later rectangle win, so the calls below must go from
        // the large areas to the small handles.
        if (QRectF(rx, ry, rw, rh).contains(p))
            shape = s;
    };
    const auto &rows = g_.rows();
    for (int i = 0; i < int(rows.size()); ++i) {
        const TimelineRow &row = rows[i];
        const Extent r = g_.rowRect(i);
        const double out = row.tOut < 0 ? std::max(trackLength(), 0.01) : row.tOut;
        const double x0 = x(row.tIn), x1 = x(out);
        // Very short bars still get 5 points, so that there is something to point at.
        rect(x0, r.y, std::max(x1 - x0, 5.0), r.h,
             row.locked ? Qt::ArrowCursor : Qt::OpenHandCursor);
        if (!row.locked) {
            for (double k : row.keys)
                rect(x(k) - 9, r.y, 18, r.h, Qt::PointingHandCursor);
            // The trim edges start 7 points down to leave the top for the fade handles. Those are
            // 8 high and laid later, so they win the shared point.
            const double edgeH = std::max(r.h - 7, 1.0);
            rect(x0 - 4, r.y + 7, 8, edgeH, Qt::SizeHorCursor);
            rect(x1 - 4, r.y + 7, 8, edgeH, Qt::SizeHorCursor);
            rect(x(fadeInTime(row.tIn, row.fadeIn)) - 6, r.y, 12, 8, Qt::SizeHorCursor);
            rect(x(fadeOutTime(out, row.fadeOut)) - 6, r.y, 12, 8, Qt::SizeHorCursor);
        }
        rect(0, r.y + r.h - 3, width_, 6, Qt::SizeVerCursor);
    }
    const auto &audio = g_.audioRows();
    for (int j = 0; j < int(audio.size()); ++j) {
        const TimelineAudioRow &a = audio[j];
        const Extent r = g_.audioRowRect(j);
        const double x0 = x(a.start), x1 = x(a.start + a.duration);
        const double w = std::max(x1 - x0, 5.0);
        rect(x0, r.y, w, r.h, a.locked ? Qt::ArrowCursor : Qt::OpenHandCursor);
        if (!a.locked) {
            // An 8 point band centred on the volume line; the fade handles laid after it stay
            // reachable when the line runs along the top.
            rect(x0, volumeLineY(a.volume, r.y, r.h) - 4, w, 8, Qt::SizeVerCursor);
            rect(x(fadeInTime(a.start, a.fadeIn)) - 6, r.y, 12, 8, Qt::SizeHorCursor);
            rect(x(fadeOutTime(a.start + a.duration, a.fadeOut)) - 6, r.y, 12, 8,
                 Qt::SizeHorCursor);
        }
        rect(0, r.y + r.h - 3, width_, 6, Qt::SizeVerCursor);
    }
    return shape.value_or(Qt::ArrowCursor);
}

} // namespace pictavo
