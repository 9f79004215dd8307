#pragma once

#include "video/timeline/TimelineRowModels.h"

#include <QRectF>
#include <QString>
#include <cstddef>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace pictavo {

struct TrackTimeline;
struct VideoClip;

// The vertical order of the timeline: each row followed by the audio rows joined to it (its
// set), then the standalone audio rows.
struct TimelineRowLayout {
    struct Entry {
        bool isAudio = false;
        int idx = 0; // into rows or audioRows
        double gapAfter = 6;
        bool joinedWithNext = false;
        bool operator==(const Entry &) const = default;
    };
    struct Extent {
        double y = 0;
        double h = 0;
        bool operator==(const Extent &) const = default;
    };
    std::vector<Entry> entries;
    std::vector<double> entryY;
    std::map<int, Extent> annRect;   // by index into rows
    std::map<int, Extent> audioRect; // by index into audioRows
    // The extent of the set each row (audio row) is drawn with, by index into rows (audioRows).
    std::vector<Extent> annSet;
    std::vector<Extent> audioSet;
    double contentH = 0;
    double setsBottom = 0;
};

// Everything the timeline view works out without a widget: the row layout, the time axis and
// its mapping to x, the scroll kept on zoom, the playhead label and the waveform normalisation.
// The view owns one and reads every geometry question from it.
class TimelineGeometry {
public:
    using Extent = TimelineRowLayout::Extent;
    static constexpr double rulerH = 33;
    static constexpr double rowGap = 6;
    static constexpr double firstRowTop = 35;
    static constexpr double fallbackRowH = 30;

    // The base video; none leaves the axis empty. Not owned.
    void setTrack(const TrackTimeline *track) { track_ = track; }
    const TrackTimeline *track() const { return track_; }

    void setRows(std::vector<TimelineRow> rows);
    void setAudioRows(std::vector<TimelineAudioRow> audioRows);
    // As setRows / setAudioRows; when every row kept what the layout is made of (its place, its
    // height, its link), the layout stays and the result holds the indices of the rows that
    // changed. None when the layout is to be made again.
    std::optional<std::vector<int>> setRowsKeepingLayout(std::vector<TimelineRow> rows);
    std::optional<std::vector<int>>
    setAudioRowsKeepingLayout(std::vector<TimelineAudioRow> audioRows);
    const std::vector<TimelineRow> &rows() const { return rows_; }
    const std::vector<TimelineAudioRow> &audioRows() const { return audioRows_; }

    void setDrag(std::optional<TimelineDrag> drag) { drag_ = drag; }
    const std::optional<TimelineDrag> &drag() const { return drag_; }

    // The positions in rows (audioRows) whose models differ in `next` when `next` lays out as
    // the current list does (same count, annotation indices, link groups and heights); none
    // when the rows would move.
    std::optional<std::vector<int>> changedRows(const std::vector<TimelineRow> &next) const;
    std::optional<std::vector<int>>
    changedAudioRows(const std::vector<TimelineAudioRow> &next) const;
    // The vertical extent of what is drawn with rows[i] (audioRows[i] when isAudio): the row
    // and the audio rows joined under it, or the set an audio row is joined to; none for an
    // index without an entry.
    std::optional<Extent> setExtent(bool isAudio, int i) const;

    const TimelineRowLayout &layout() const;
    Extent rowRect(int i) const;
    Extent audioRowRect(int i) const;
    // Intrinsic height of the view.
    double intrinsicHeight() const { return layout().contentH + 8; }
    // The y of the insertion line before position `row` of rows.
    double insertionY(int row) const;
    // The index into rows of the first row with this annotation index.
    std::optional<int> rowIndexOf(int annIndex) const;

    // The base length of the axis: the track's length, grown to a dragged out edge's source end.
    double axisBaseLength() const;
    double axisTailPad() const;
    double axisDuration() const;
    // Time to x and back for a view `width` wide; 0 on an empty axis.
    double x(double t, double width) const;
    double time(double x, double width) const;

    // The scroll x that keeps the time at the visible left edge there when the width goes from
    // oldWidth to newWidth; none when nothing should scroll.
    std::optional<double> scrollXForResize(double oldWidth, double newWidth, double clipX,
                                           double clipW) const;
    // The scroll y that centres the row of `annIndex` below the ruler; none when nothing should
    // scroll.
    std::optional<double> scrollYToCenter(int annIndex, double visibleY, double visibleH,
                                          double boundsH) const;

    // "mm:ss" of the playhead, truncated; negative times read 00:00.
    static QString playheadLabel(double playhead);
    // The 36 x 14 label rectangle near x = px, kept inside the visible span.
    static QRectF playheadLabelRect(double px, double visMinX, double visMaxX, double top);

    // The labelled step of the ruler at `pps` points a second: the first of the usual steps at
    // least 70 points wide, else an hour. Minor ticks fall at half of it.
    static double rulerStep(double pps);
    // "mm:ss" (rounded) for steps of a second or more, "0.5s" for the half-second step.
    static QString rulerLabel(double t, double step);
    // The timeline length of one clip of a multi-clip base: a still lasts its freeze (at least
    // 0.01 s), any other clip its kept length over its speed.
    static double clipTimelineLength(const VideoClip &clip);
    // The y of an envelope volume in a row from `top`, `h` high: 0 at the bottom, 1 in the
    // middle, 2 (the most) at the top, 4 points of margin.
    static double envelopeY(double volume, double top, double h);

    // The bar of an object row from `top` to its set's bottom; a negative out time runs to
    // `duration`; at least 5 points wide.
    QRectF objectBar(const TimelineRow &row, double top, double setBottom, double duration,
                     double width) const;
    // The bar of a standalone audio row; at least 5 points wide.
    QRectF audioBar(const TimelineAudioRow &row, double top, double h, double width) const;
    // The times of the faint keyframe ghosts where a looping object repeats: every key shifted
    // by each repeat of its period while it stays on the bar (right edge `barRight`): loopCount
    // repeats of a bounded loop, at most 199.
    std::vector<double> loopGhostTimes(const TimelineRow &row, double barRight, double width) const;

    // The value that draws this peak list at full amplitude: its largest element (1 for an
    // empty list). Cached by the whole list, so two clips of one length are never confused.
    float cachedPeaksMax(const std::vector<float> &peaks) const;
    // The normalising peak of audioRows[j]'s peaks, worked out once per list of audio rows.
    float audioPeaksMax(int j) const;
    std::size_t peaksCacheSize() const { return peaksMaxCache_.size(); }

private:
    struct PeaksKey {
        std::size_t count = 0;
        std::size_t hash = 0;
        bool operator==(const PeaksKey &) const = default;
    };
    struct PeaksKeyHash {
        std::size_t operator()(const PeaksKey &k) const { return k.hash ^ (k.count * 31); }
    };
    void rebuildLayout() const;

    const TrackTimeline *track_ = nullptr;
    std::vector<TimelineRow> rows_;
    std::vector<TimelineAudioRow> audioRows_;
    std::optional<TimelineDrag> drag_;
    mutable bool layoutDirty_ = true;
    mutable TimelineRowLayout layoutCache_;
    mutable std::unordered_map<PeaksKey, float, PeaksKeyHash> peaksMaxCache_;
    mutable std::vector<std::optional<float>> audioPeaksMax_; // by index into audioRows_
};

} // namespace pictavo
