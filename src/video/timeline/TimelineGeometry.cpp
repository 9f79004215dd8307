/*
 * Maps times to x and rows to y, and works out the bars, labels and scroll offsets that follow
 * from those. Horizontally, x and time both rest on axisDuration, so they stay inverse to each
 * other and bars line up with them. Vertically, setRows and setAudioRows mark the layout dirty and
 * layout() rebuilds it when next asked, so const queries may write cached members. The
 * KeepingLayout setters skip that rebuild when no row changes its place. Largest peaks are kept
 * per audio row, backed by a cache keyed on content.
 */
#include "video/timeline/TimelineGeometry.h"

#include "video/model/VideoClip.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TimelineRowSets.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace pictavo {

void TimelineGeometry::setRows(std::vector<TimelineRow> rows) {
    rows_ = std::move(rows);
    layoutDirty_ = true;
}

void TimelineGeometry::setAudioRows(std::vector<TimelineAudioRow> audioRows) {
    audioRows_ = std::move(audioRows);
    layoutDirty_ = true;
    peaksMaxCache_.clear();
    audioPeaksMax_.assign(audioRows_.size(), std::nullopt);
}

namespace {

// What rebuildLayout reads of a row: rows whose keys all stay keep their places.
template <class RowT> bool sameLayoutKey(const RowT &a, const RowT &b) {
    return a.annIndex == b.annIndex && a.linkGroup == b.linkGroup && a.rowH == b.rowH;
}

// Returns the positions of the changed rows, or none when the count or a layout key differs. An
// empty list means that nothing changed at all, which callers must not take for none.
template <class RowT>
std::optional<std::vector<int>> changedKeepingKeys(const std::vector<RowT> &before,
                                                   const std::vector<RowT> &after) {
    if (before.size() != after.size())
        return std::nullopt;
    std::vector<int> changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!sameLayoutKey(before[i], after[i]))
            return std::nullopt;
        if (!(before[i] == after[i]))
            changed.push_back(int(i));
    }
    return changed;
}

} // namespace

std::optional<std::vector<int>>
TimelineGeometry::setRowsKeepingLayout(std::vector<TimelineRow> rows) {
    auto changed = changedKeepingKeys(rows_, rows);
    if (!changed) {
        setRows(std::move(rows));
        return std::nullopt;
    }
    // The layout is not marked dirty: rows keep their places while their keys stay equal.
    rows_ = std::move(rows);
    return changed;
}

std::optional<std::vector<int>>
TimelineGeometry::setAudioRowsKeepingLayout(std::vector<TimelineAudioRow> audioRows) {
    auto changed = changedKeepingKeys(audioRows_, audioRows);
    if (!changed) {
        setAudioRows(std::move(audioRows));
        return std::nullopt;
    }
    // Runs before the rows are replaced, as the old peaks are needed to tell which maxima to drop;
    // the others spare a rescan.
    for (int j : *changed)
        if (audioRows_[std::size_t(j)].peaks != audioRows[std::size_t(j)].peaks)
            audioPeaksMax_[std::size_t(j)].reset();
    audioRows_ = std::move(audioRows);
    return changed;
}

float TimelineGeometry::audioPeaksMax(int j) const {
    // Hashing a long list costs as much as scanning it: each row's value is kept for repaints.
    std::optional<float> &slot = audioPeaksMax_.at(std::size_t(j));
    if (!slot)
        slot = cachedPeaksMax(audioRows_[std::size_t(j)].peaks);
    return *slot;
}

namespace {

// The models differing between two lists that lay out alike; none when they do not.
template <typename Row>
std::optional<std::vector<int>> changedAlike(const std::vector<Row> &now,
                                             const std::vector<Row> &next) {
    if (now.size() != next.size())
        return std::nullopt;
    std::vector<int> changed;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const Row &a = now[i];
        const Row &b = next[i];
        if (a.annIndex != b.annIndex || a.linkGroup != b.linkGroup || !(a.rowH == b.rowH))
            return std::nullopt;
        if (!(a == b))
            changed.push_back(int(i));
    }
    return changed;
}

} // namespace

std::optional<std::vector<int>>
TimelineGeometry::changedRows(const std::vector<TimelineRow> &next) const {
    return changedAlike(rows_, next);
}

std::optional<std::vector<int>>
TimelineGeometry::changedAudioRows(const std::vector<TimelineAudioRow> &next) const {
    return changedAlike(audioRows_, next);
}

std::optional<TimelineGeometry::Extent> TimelineGeometry::setExtent(bool isAudio, int i) const {
    const TimelineRowLayout &l = layout();
    const std::vector<Extent> &sets = isAudio ? l.audioSet : l.annSet;
    if (i < 0 || std::size_t(i) >= sets.size())
        return std::nullopt;
    return sets[std::size_t(i)];
}

const TimelineRowLayout &TimelineGeometry::layout() const {
    if (layoutDirty_)
        rebuildLayout();
    return layoutCache_;
}

// Lists the entries first, each row followed by its joined audio and the loose audio last, then
// walks them down adding heights and gaps. Joined entries sit 1 point apart: a row 30 high at y
// has its 20-point audio at y + 31, and the next entry comes at y + 51 + rowGap.
void TimelineGeometry::rebuildLayout() const {
    TimelineRowLayout l;
    const TimelineRowSets sets = TimelineRowSets::of(rows_, audioRows_);
    l.entries.reserve(rows_.size() + audioRows_.size());
    for (int u = 0; u < int(rows_.size()); ++u) {
        const std::vector<int> &joined = sets.joined[std::size_t(u)];
        l.entries.push_back({false, u, joined.empty() ? rowGap : 1, !joined.empty()});
        for (std::size_t k = 0; k < joined.size(); ++k) {
            const bool last = k + 1 == joined.size();
            l.entries.push_back({true, joined[k], last ? rowGap : 1, !last});
        }
    }
    for (int j : sets.loose)
        l.entries.push_back({true, j, rowGap, false});

    double y = firstRowTop;
    l.setsBottom = firstRowTop;
    l.entryY.reserve(l.entries.size());
    for (const TimelineRowLayout::Entry &e : l.entries) {
        l.entryY.push_back(y);
        const double h = e.isAudio ? audioRows_[e.idx].rowH : rows_[e.idx].rowH;
        (e.isAudio ? l.audioRect : l.annRect)[e.idx] = {y, h};
        y += h + e.gapAfter;
        // Audio with a negative annIndex and no link group does not move setsBottom, so insertionY
        // can aim above such entries at the end of the list.
        const bool standalone =
            e.isAudio && audioRows_[e.idx].annIndex < 0 && audioRows_[e.idx].linkGroup == 0;
        if (!standalone)
            l.setsBottom = y - e.gapAfter;
    }
    l.contentH = y;

    // A set: a row and the audio entries joined under it, or a loose audio row alone. Each of
    // its rows is drawn again with all of it, so every row's set is kept at hand: an edit that
    // changed hundreds of rows looks up each one.
    l.annSet.assign(rows_.size(), Extent{});
    l.audioSet.assign(audioRows_.size(), Extent{});
    for (std::size_t e = 0; e < l.entries.size();) {
        std::size_t end = e + 1;
        if (!l.entries[e].isAudio)
            while (end < l.entries.size() && l.entries[end].isAudio &&
                   l.entries[end - 1].joinedWithNext)
                ++end;
        const TimelineRowLayout::Entry &last = l.entries[end - 1];
        const double top = l.entryY[e];
        const double lastH = last.isAudio ? audioRows_[std::size_t(last.idx)].rowH
                                          : rows_[std::size_t(last.idx)].rowH;
        const Extent set{top, l.entryY[end - 1] + lastH - top};
        for (std::size_t k = e; k < end; ++k)
            (l.entries[k].isAudio ? l.audioSet : l.annSet)[std::size_t(l.entries[k].idx)] = set;
        e = end;
    }
    layoutCache_ = std::move(l);
    layoutDirty_ = false;
}

namespace {

// The recorded extent of entry i, or the content height and the row's own height (30 outside
// its list) for an index the layout does not hold.
template <class RowT>
TimelineRowLayout::Extent extentOf(const std::map<int, TimelineRowLayout::Extent> &rects,
                                   const std::vector<RowT> &list, int i, double contentH) {
    if (auto it = rects.find(i); it != rects.end())
        return it->second;
    const bool inList = i >= 0 && i < int(list.size());
    return {contentH, inList ? list[i].rowH : TimelineGeometry::fallbackRowH};
}

} // namespace

TimelineGeometry::Extent TimelineGeometry::rowRect(int i) const {
    return extentOf(layout().annRect, rows_, i, layout().contentH);
}

TimelineGeometry::Extent TimelineGeometry::audioRowRect(int i) const {
    return extentOf(layout().audioRect, audioRows_, i, layout().contentH);
}

// Gives a y 3 points above the row's top, or 3 points below setsBottom for a row past the end; a
// row below 1 gets the fixed 32.
double TimelineGeometry::insertionY(int row) const {
    if (row < 1)
        return 32;
    if (row <= int(rows_.size()) - 1)
        return rowRect(row).y - 3;
    return layout().setsBottom + 3;
}

std::optional<int> TimelineGeometry::rowIndexOf(int annIndex) const {
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].annIndex == annIndex)
            return i;
    return std::nullopt;
}

double TimelineGeometry::axisBaseLength() const {
    if (!track_)
        return 0;
    double base = track_->clips.size() < 2 ? track_->durationSafe() : track_->timelineDuration();
    // While an out edge is dragged the axis grows to hold all the source it could reveal: with a
    // base of 10, tOut 8 and 5 s left, it becomes 13. A negative tOut stands for the base's end,
    // which gives 15.
    if (drag_ && drag_->kind == TimelineDrag::Kind::ivOut) {
        if (const auto i = rowIndexOf(drag_->index)) {
            const TimelineRow &r = rows_[*i];
            if (r.srcAvailAfter > 0.001)
                base = std::max(base, r.srcAvailAfter + (r.tOut >= 0 ? r.tOut : base));
        }
    }
    return base;
}

// Uses the base without the drag's growth: 8% of it, at least 1.5 s, so 10 s gets 1.5 and 60 s
// gets 4.8.
double TimelineGeometry::axisTailPad() const {
    if (!track_)
        return 1.5;
    const double base =
        track_->clips.size() < 2 ? track_->durationSafe() : track_->timelineDuration();
    return std::max(base * 0.08, 1.5);
}

double TimelineGeometry::axisDuration() const {
    return track_ ? axisBaseLength() + axisTailPad() : 0;
}

double TimelineGeometry::x(double t, double width) const {
    const double d = axisDuration();
    return d > 0 ? t / d * width : 0;
}

double TimelineGeometry::time(double x, double width) const {
    const double d = axisDuration();
    return d > 0 && width > 0 ? d * (x / width) : 0;
}

// Keeps the time at the visible left edge in place when the width changes: from 1000 to 2000, an
// offset of 300 becomes 600, held within the new scroll range. Changes of half a point or less
// return none, so no needless scroll follows.
std::optional<double> TimelineGeometry::scrollXForResize(double oldWidth, double newWidth,
                                                         double clipX, double clipW) const {
    if (oldWidth <= 0 || std::abs(newWidth - oldWidth) <= 0.5)
        return std::nullopt;
    const double leftTime = time(clipX, oldWidth);
    const double newX = x(leftTime, newWidth);
    const double target = std::min(std::max(newWidth - clipW, 0.0), std::max(newX, 0.0));
    if (std::abs(target - clipX) <= 0.5)
        return std::nullopt;
    return target;
}

std::optional<double> TimelineGeometry::scrollYToCenter(int annIndex, double visibleY,
                                                        double visibleH, double boundsH) const {
    const auto i = rowIndexOf(annIndex);
    if (!i || visibleH <= 1)
        return std::nullopt;
    const Extent r = rowRect(*i);
    // The row is centred in the area left below a ruler rulerH high, so its centre goes half of
    // rulerH lower than the middle. The upper bound is never negative, as std::clamp needs ordered
    // limits.
    const double target = std::clamp((r.y + r.h * 0.5) - (visibleH + rulerH) * 0.5, 0.0,
                                     std::max(boundsH - visibleH, 0.0));
    if (std::abs(target - visibleY) <= 1)
        return std::nullopt;
    return target;
}

QString TimelineGeometry::playheadLabel(double playhead) {
    // Clamped before the cast, since converting NaN or a huge double to an integer is undefined.
    // Seconds are cut, not rounded, and minutes run past 59: 75.9 gives 01:15 and 3600 gives
    // 60:00.
    const double clamped = std::isfinite(playhead) ? std::clamp(playhead, 0.0, 1e9) : 0.0;
    const long long s = static_cast<long long>(clamped);
    return QStringLiteral("%1:%2")
        .arg(s / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Centred on the playhead but kept 2 points inside both edges: at px 10 with the left edge at 0,
// it starts at 2 and not at -8. In a range too narrow for both, the right limit wins.
QRectF TimelineGeometry::playheadLabelRect(double px, double visMinX, double visMaxX, double top) {
    return {std::min(visMaxX - 38, std::max(px - 18, visMinX + 2)), top + 2, 36, 14};
}

QRectF TimelineGeometry::objectBar(const TimelineRow &row, double top, double setBottom,
                                   double duration, double width) const {
    // A negative tOut means that the row lasts until `duration`.
    const double tOut = row.tOut < 0 ? duration : row.tOut;
    const double x0 = x(row.tIn, width);
    return {x0, top, std::max(x(tOut, width) - x0, 5.0), setBottom - top};
}

QRectF TimelineGeometry::audioBar(const TimelineAudioRow &row, double top, double h,
                                  double width) const {
    const double x0 = x(row.start, width);
    return {x0, top, std::max(x(row.start + row.duration, width) - x0, 5.0), h};
}

// Repeats the key times at whole periods until the bar's end: keys 0.5 and 1 with a period of 2
// give 2.5, 3, 4.5, 5 and so on. The first play is left out. The cap of 199 repeats bounds the
// work when loopCount is 0 or the period tiny.
std::vector<double> TimelineGeometry::loopGhostTimes(const TimelineRow &row, double barRight,
                                                     double width) const {
    std::vector<double> out;
    if (!(row.loopPeriod > 0.01) || row.keys.empty())
        return out;
    // A bounded loop repeats loopCount times after its first play.
    const int repeats = row.loopCount > 0 ? int(std::min(std::ceil(row.loopCount), 199.0)) : 199;
    for (int k = 1; k <= repeats; ++k) {
        const double shift = k * row.loopPeriod;
        // The first key stands for the whole repeat, so keys must be in ascending order.
        if (x(row.keys.front() + shift, width) > barRight)
            break;
        for (double t : row.keys)
            if (x(t + shift, width) <= barRight)
                out.push_back(t + shift);
    }
    return out;
}

// Picks the smallest step whose labels stand at least 70 points apart: at 20 points a second, 2 s
// gives 40 and 5 s gives 100, so 5. An hour is the fallback.
double TimelineGeometry::rulerStep(double pps) {
    static constexpr double steps[] = {0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800};
    for (double step : steps)
        if (step * pps >= 70)
            return step;
    return 3600;
}

QString TimelineGeometry::rulerLabel(double t, double step) {
    if (step < 1)
        return QString::asprintf("%.1fs", t);
    // Rounded, as a tick just under a whole second must not show the one before.
    const long long s = std::llround(t);
    return QString::asprintf("%02lld:%02lld", s / 60, s % 60);
}

// A trim of 2 to 10 with 4 to 6 removed, at speed 2, lasts (8 - 2) / 2 = 3 s. A frozen clip
// ignores trim, cuts and speed. Lower limits of 0.01 keep the result above zero and the divisor
// away from it.
double TimelineGeometry::clipTimelineLength(const VideoClip &clip) {
    if (clip.freeze)
        return std::max(clip.freezeDuration, 0.01);
    double kept = std::max(clip.trimOut - clip.trimIn, 0.01);
    for (const std::vector<double> &r : clip.removedRanges)
        if (r.size() == 2)
            kept -= std::max(std::min(clip.trimOut, r[1]) - std::max(clip.trimIn, r[0]), 0.0);
    return std::max(kept, 0.01) / std::max(clip.speed, 0.01);
}

// Volume 0 lies at the bottom, 1 in the middle and 2 or more at the top, 4 points inside the row:
// at height 48, offsets of 44, 24 and 4.
double TimelineGeometry::envelopeY(double volume, double top, double h) {
    const double f = volume <= 0 ? 1 : 1 - std::min(volume, 2.0) * 0.5;
    return top + 4 + (h - 8) * f;
}

float TimelineGeometry::cachedPeaksMax(const std::vector<float> &peaks) const {
    // Size and content hash form the key, so lists with equal peaks share one entry.
    const PeaksKey key{
        peaks.size(),
        peaks.empty() ? 0 : std::size_t(qHashBits(peaks.data(), peaks.size() * sizeof(float)))};
    if (auto it = peaksMaxCache_.find(key); it != peaksMaxCache_.end())
        return it->second;
    const float value = peaks.empty() ? 1.0f : *std::max_element(peaks.begin(), peaks.end());
    peaksMaxCache_.emplace(key, value);
    return value;
}

} // namespace pictavo
