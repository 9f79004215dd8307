#pragma once

#include "video/model/VideoClip.h"
#include "video/timeline/TimelineRowModels.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// Everything the timeline's rows are drawn from apart from the row models themselves (whose
// changes the view reports row by row) and the base waveform (compared apart, being long): when
// any of it differs from the last drawing, every row is drawn again.
struct TimelineDrawingInputs {
    const void *track = nullptr;
    double duration = 0, trimIn = 0, trimOut = 0, tailExtension = 0;
    double durationSafe = 0, timelineDuration = 0, axisDuration = 0;
    bool baseHidden = false;
    std::vector<std::pair<double, double>> removedRanges;
    std::vector<VideoClip> clips;
    int width = 0, height = 0;
    std::vector<qint64> thumbnails; // cache keys: a changed image has a new one
    std::vector<std::pair<int, std::vector<qint64>>> clipThumbs, clipSrcThumbs;
    float basePeaksMax = 0;
    std::optional<double> baseCutStart;
    bool baseLinked = false;
    QString baseLinkRef;
    std::map<int, QString> boundaryTransitions;
    std::vector<std::vector<double>> baseVolumeEnvelope;
    // Only the drags that change how rows look: the edge of a bar or a base trim.
    std::optional<TimelineDrag> rowDrag;
    bool ghostSnapped = false;
    std::optional<std::pair<int, int>> selectedKey;
    QStringList texts; // the localised words drawn in the rows
    bool operator==(const TimelineDrawingInputs &) const = default;
};

// The timeline's rows as last drawn over the visible part of the view, so that a repaint of
// rows that did not change (a playhead tick uncovering a strip, a scroll, an update after an
// edit of one row) copies pixels instead of drawing every bar, waveform and frame strip again.
// The owner says which parts went stale (`invalidate`, `invalidateAll`); `prepare` adds what the
// inputs, the visible rectangle and the pixel ratio changed, and `redraw` draws the stale parts
// again with the owner's own drawing.
class TimelineDrawingCache {
public:
    // Rows above and below a band reach into it by this much: the trim pill 26 points over its
    // bar, fade knobs and the selection glow just over it, transition names under the base row.
    static constexpr int overflowAbove = 30;
    static constexpr int overflowBelow = 20;

    // Everything goes stale.
    void invalidateAll();
    // The band from y0 to y1 of the view, widened by `above` and `below` points: what the rows
    // drawn there reach past their extent.
    void invalidateBand(double y0, double y1, int above = overflowAbove, int below = overflowBelow);

    // Makes the cache cover `area` (view coordinates) at `ratio` device pixels a point in
    // `format`, keeping the pixels still valid: the inputs, the pixel ratio and the format
    // unchanged, and `area` moved (scrolled) or not.
    void prepare(const QRect &area, int ratio, QImage::Format format,
                 const TimelineDrawingInputs &inputs, const std::vector<float> &basePeaks);
    // Draws each stale rectangle through `draw` (a painter set to view coordinates, clipped to
    // the rectangle, and the rectangle); then nothing is stale.
    void redraw(const std::function<void(QPainter &, const QRect &)> &draw);
    // Copies the part of `dirty` the cache covers onto `p` (view coordinates).
    void blit(QPainter &p, const QRect &dirty) const;

    const QRect &area() const { return area_; }
    const QRegion &stale() const { return stale_; }
    bool valid() const { return !image_.isNull(); }

private:
    QImage image_;
    QRect area_;
    int ratio_ = 0;
    TimelineDrawingInputs inputs_;
    std::vector<float> basePeaks_;
    QRegion stale_;
    bool allStale_ = true;
};

} // namespace pictavo
