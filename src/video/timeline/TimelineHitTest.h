#pragma once

#include "video/timeline/TimelineGeometry.h"
#include "video/timeline/TimelineRowModels.h"

#include <QPointF>
#include <Qt>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace pictavo {

// Every question the pointer asks of the timeline, answered from the layout alone: what a press
// hits and starts, where a time snaps, where a dragged track or a dropped file lands, which
// bars trim together, and which cursor a point shows. The view acts on the answers.
class TimelineHitTest {
public:
    // Points of tolerance around the things a press can take.
    static constexpr double envelopeRadius = 8;
    static constexpr double resizeEdge = 4;
    static constexpr double barSlack = 8;
    static constexpr double fadeStrip = 7;
    static constexpr double keyReach = 10;
    static constexpr double trimEdge = 6;
    static constexpr double volumeLineReach = 5;
    static constexpr double emptyStripH = 35;

    struct PressInput {
        QPointF p;
        double visibleTop = 0;
        bool additive = false; // Shift or Ctrl
        bool option = false;   // Alt
        int clickCount = 1;
        bool multiSelectActive = false;
        std::vector<std::vector<double>> envelope;
    };
    // What a left-button press does. The view fires the selection first, then the rest.
    struct Press {
        enum class Action {
            none,
            seek,            // onSeek(seekTime), scrubbing follows
            envelopeGrab,    // drag envelope point `envelopePoint`
            envelopeRemove,  // remove envelope point `envelopePoint`
            envelopeAdd,     // add [envelopeTime, envelopeVolume] and drag it
            editTrack,       // onEditTrack(editIsAudio, editIndex)
            keyframeContext, // selectedKey = (annIndex, key) and onKeyframeContext
            drag,            // start `drag`
            selectOnly,      // the selection below, nothing else
            marquee          // start a rubber band at p
        };
        Action action = Action::none;
        std::optional<TimelineDrag> drag;
        std::optional<int> select;      // onSelect
        std::optional<int> selectAudio; // onSelectAudio
        bool additive = false;          // onMarqueeSelect(additiveAnns, additiveAudio, true)
        std::set<int> additiveAnns;
        std::set<int> additiveAudio;
        bool clearSelection = false; // onMarqueeSelect({}, {}, false)
        double seekTime = 0;
        int envelopePoint = -1;
        double envelopeTime = 0;
        double envelopeVolume = 0;
        bool editIsAudio = false;
        int editIndex = 0;
        int annIndex = -1;
        int key = -1;
        QRectF keyRect;
        bool beginTrim = false; // fill the trim base of annIndex
    };
    struct SnapInput {
        double t = 0;
        double playhead = 0;
        bool enabled = true;
        bool optionHeld = false;
        std::optional<int> excludeAnn;
        std::optional<int> excludeAudio;
        std::set<int> excludeAnns;
    };
    struct Snap {
        double time = 0;
        std::optional<double> guide; // the candidate taken
    };
    struct DropTarget {
        int annIndex = 0;
        bool before = false;
        bool operator==(const DropTarget &) const = default;
    };
    using TrimBase = std::map<int, std::pair<double, double>>;
    using Extent = TimelineGeometry::Extent;

    TimelineHitTest(const TimelineGeometry &geometry, double width) : g_(geometry), width_(width) {}

    Press press(const PressInput &in) const;
    Snap snapTime(const SnapInput &in) const;
    // The row position a track dragged to pointer y would be inserted at.
    int dropInsertionAt(double y) const;
    // The annotations that trim together with `row`: itself, the rest of an active
    // multi-selection it belongs to, and every member of their groups.
    std::set<int> coTrimAnns(const TimelineRow &row, bool multiSelectActive) const;
    // (tIn, tOut) of every annotation trimming with `annIndex`, open ends closed at the track's
    // length; empty when no row carries it.
    TrimBase trimBase(int annIndex, bool multiSelectActive) const;
    // The clip a file dropped at p goes before or after; none outside every clip bar.
    std::optional<DropTarget> clipDropTarget(QPointF p) const;
    TimelineClickTarget clickTarget(double y) const;
    // The removed range whose middle is nearest to x; -1 without any.
    int nearestBoundary(double x) const;
    Qt::CursorShape cursorAt(QPointF p) const;

    // The envelope point's y in the base row and its inverse.
    static double envelopePointY(double volume, double top, double h);
    static double envelopeVolumeAt(double y, double top, double h);
    // The audio volume line's y in an audio row and its inverse.
    static double volumeLineY(double volume, double top, double h);
    static double volumeAt(double y, double top, double h);
    // Where a bar's fade handles sit.
    static double fadeInTime(double tIn, double fadeIn);
    static double fadeOutTime(double tOut, double fadeOut);

    // The time a row ends: its out point, or the track's length when open.
    double rowOut(const TimelineRow &row) const;
    // The track's length (0.01 without a track) and the envelope's last time.
    double trackLength() const;
    double envelopeMaxT() const;
    double x(double t) const { return g_.x(t, width_); }
    double time(double x) const { return g_.time(x, width_); }

private:
    bool pressBars(const PressInput &in, Press &out) const;
    bool pressAudio(const PressInput &in, Press &out) const;

    const TimelineGeometry &g_;
    double width_;
};

} // namespace pictavo
