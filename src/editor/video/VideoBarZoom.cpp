/*
 * Turns the zoom slider's value into the timeline's width and converts between times, content
 * pixels and minimap fractions. A zoom change runs in a fixed order: the label, the timeline's
 * size, the scroll position, then the minimap, since each later step reads the width or scroll
 * position left by the earlier ones. Horizontal positions are pixels in the timeline's full
 * content width, so they grow with the zoom. The timeline and the header column scroll vertically
 * as a pair, with one shared flag that stops either from answering the other.
 */
#include "editor/video/VideoBar.h"

#include "kit/hosting/FillView.h"
#include "video/timeline/TrackHeaderColumn.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <cmath>

// The timeline zoom, the minimap's viewport, the header column kept level with the timeline and
// the scrolling that keeps the playhead in view.

namespace pictavo {

namespace {

// The slider keeps hundredths.
double sliderValue(const QSlider *s) {
    return s->value() / 100.0;
}

} // namespace

double VideoBar::zoom() const {
    return timelineZoomSlider ? std::max(1.0, sliderValue(timelineZoomSlider)) : 1.0;
}

QString VideoBar::zoomLabel(double z) {
    const double r = std::round(z); // halves away from zero
    // Close to a whole number the decimal is dropped: 2.96 gives "3×", while 2.94 is 0.06 away and
    // gives "2.9×".
    if (std::abs(z - r) < 0.05)
        return QString::number(qint64(r)) + QStringLiteral("×");
    return QString::asprintf("%.1f×", z);
}

void VideoBar::updateTimelineZoomMax() {
    if (!timelineZoomSlider || !timeline)
        return;
    const double wanted = std::max(timeline->axisDuration() / 5, 1.0);
    const double current = timelineZoomSlider->maximum() / 100.0;
    // A difference of up to one slider step counts as no change.
    if (std::abs(wanted - current) <= 0.01)
        return;
    // Read before the maximum moves, because lowering the maximum also pulls the value down and
    // the comparison would no longer see the excess.
    const bool above = sliderValue(timelineZoomSlider) > wanted;
    {
        // The range change clamps the value itself; the change is applied once, below.
        const QSignalBlocker block(timelineZoomSlider);
        timelineZoomSlider->setMaximum(int(std::lround(wanted * 100)));
        if (above)
            timelineZoomSlider->setValue(timelineZoomSlider->maximum());
    }
    if (above)
        timelineZoomChanged();
}

void VideoBar::setTimelineZoom(double z) {
    // NaN would pass through the clamp and has no usable rounded value, so it is refused here.
    if (!timelineZoomSlider || !std::isfinite(z))
        return;
    const double lo = timelineZoomSlider->minimum() / 100.0;
    const double hi = timelineZoomSlider->maximum() / 100.0;
    {
        const QSignalBlocker block(timelineZoomSlider);
        timelineZoomSlider->setValue(int(std::lround(std::clamp(z, lo, hi) * 100)));
    }
    timelineZoomChanged();
}

void VideoBar::timelineZoomChanged() {
    const double z = zoom();
    if (zoomValueLabel)
        zoomValueLabel->setText(zoomLabel(z));
    if (timeline && timelineScroll) {
        // The resize comes first: the width and the playhead position below must be those of the
        // new zoom.
        fitTimeline();
        if (hooks_.currentTime) {
            const double w = timeline->width();
            const double v = visibleWidth();
            const double x = xOf(currentTime());
            // Half a view left of the playhead, held to the scrollable range. With a view of 800
            // and a width of 2000, a playhead at 1900 asks for 1500 and gets 1200.
            scrollTimelineTo(std::min(std::max(0.0, w - v), std::max(0.0, x - v / 2)));
        }
    }
    updateMinimapViewport();
    if (timeline)
        timeline->update();
}

void VideoBar::fitTimeline() {
    if (!timeline || !timelineScroll)
        return;
    const QSize view = timelineScroll->viewport()->size();
    const int w = std::max(view.width(), int(std::lround(view.width() * zoom())));
    // With few rows the timeline still fills the viewport's height; with more, its size hint makes
    // it taller and the view scrolls.
    const int h = std::max(view.height(), timeline->sizeHint().height());
    if (timeline->size() != QSize(w, h))
        timeline->resize(w, h);
    if (headerColumn && headerScroll) {
        const int hh = std::max(int(std::lround(headerHeight)), headerScroll->viewport()->height());
        if (headerColumn->size() != QSize(int(headerW), hh))
            headerColumn->resize(int(headerW), hh);
    }
}

void VideoBar::setHeaderHeight(double h) {
    headerHeight = h;
    fitTimeline();
}

double VideoBar::visibleX() const {
    return timelineScroll ? timelineScroll->horizontalScrollBar()->value() : 0;
}

double VideoBar::visibleWidth() const {
    return timelineScroll ? timelineScroll->viewport()->width() : 0;
}

double VideoBar::xOf(double t) const {
    if (!timeline)
        return 0;
    const double axis = timeline->axisDuration();
    // An empty axis puts every time at 0 instead of dividing by zero.
    return axis > 0 ? t / axis * timeline->width() : 0;
}

void VideoBar::scrollTimelineTo(double x) {
    if (timelineScroll)
        timelineScroll->horizontalScrollBar()->setValue(int(std::lround(x)));
}

void VideoBar::updateMinimapViewport() {
    if (!timeline || !timelineScroll || !minimap)
        return;
    const double w = std::max(1.0, double(timeline->width()));
    const double x = visibleX();
    const double v = visibleWidth();
    VideoMinimapView::Viewport vp;
    // When the whole timeline fits, give or take a pixel, the minimap gets a default-constructed
    // viewport.
    if (v > 1 && v + 1 < w) {
        double d = minimap->duration();
        if (d <= 0.001)
            d = 0.001;
        const double a = timeline->axisDuration();
        // Pixels become seconds on the timeline's axis, then a fraction of the minimap's duration,
        // which may differ from the axis. For x 500, view 800, width 2000, axis 60 and duration
        // 50, the start is 15 / 50 = 0.3 and the end 39 / 50 = 0.78.
        const double start = std::clamp(x / w * a / d, 0.0, 1.0);
        const double end = std::clamp((x + v) / w * a / d, start, 1.0);
        vp = {start, end - start};
    }
    minimap->setViewport(vp); // repaints when it moved
}

void VideoBar::centerTimelinePlayhead(double t, bool always) {
    if (!timeline || !timelineScroll)
        return;
    const double w = timeline->width();
    const double v = visibleWidth();
    if (!(w > v + 1))
        return;
    const double x = xOf(t);
    const double left = visibleX();
    if (always || x < left || x > left + v) {
        scrollTimelineTo(std::min(w - v, std::max(0.0, x - v / 2)));
        updateMinimapViewport();
    }
}

void VideoBar::autoScrollTimelineToPlayhead(double t) {
    if (!timeline || !timelineScroll || !hooks_.isPlaying || !hooks_.isPlaying())
        return;
    const double x = xOf(t);
    const double left = visibleX();
    // A playhead left of the view, as after a jump back, also recentres it.
    if (x > left + 0.85 * visibleWidth() || x < left)
        centerTimelinePlayhead(t, true);
}

void VideoBar::toggleOverview() {
    const bool wasHidden = minimap && minimap->isHidden();
    if (minimap)
        minimap->setHidden(!minimap->isHidden());
    // The height follows the state before the toggle; without a minimap it is 0, so no room is
    // kept for one.
    overviewHeight_ = minimap && wasHidden ? overviewH : 0;
    layoutBar();
}

std::optional<VideoBar::Viewport> VideoBar::viewport() const {
    if (!timeline || !timelineScroll)
        return std::nullopt;
    Viewport v;
    v.t = currentTime();
    v.contentW = timeline->width();
    v.visX = visibleX();
    v.visW = visibleWidth();
    // Measured from the content's left edge, not the visible part's; subtract visX for the
    // position in the view.
    v.playheadX = xOf(v.t);
    return v;
}

void VideoBar::timelineScrolled() {
    // Done before the guard, so the minimap and timeline also refresh when the header started the
    // scrolling.
    updateMinimapViewport();
    if (timeline)
        timeline->update();
    if (syncingScroll_)
        return;
    // Setting a scroll bar emits its change signal at once, so the flag must be up before the
    // other view is moved.
    syncingScroll_ = true;
    if (headerScroll && timelineScroll) {
        // The header column scrolls only vertically; any sideways offset is reset here.
        headerScroll->horizontalScrollBar()->setValue(0);
        headerScroll->verticalScrollBar()->setValue(timelineScroll->verticalScrollBar()->value());
    }
    syncingScroll_ = false;
}

void VideoBar::headerScrolled() {
    if (syncingScroll_)
        return;
    syncingScroll_ = true;
    if (headerScroll && timelineScroll) {
        timelineScroll->verticalScrollBar()->setValue(headerScroll->verticalScrollBar()->value());
        if (timeline)
            timeline->update();
    }
    syncingScroll_ = false;
}

} // namespace pictavo
