// The base video's row: the trimmed strip with its waveform, cuts and transition badges, or one
// band per clip; and the base-audio volume envelope over it.
#include "foundation/Localization.h"
#include "kit/color/stores/ColorPalettes.h"
#include "kit/theme/EditorTheme.h"
#include "video/model/VideoClip.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TimelineDrawingHelpers.h"
#include "video/timeline/VideoTimelineView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

QColor grey(double w, double alpha) {
    return QColor::fromRgbF(w, w, w, alpha);
}

} // namespace

// Paints in layers whose order matters: grey band, frames, waveform, shade outside the trim, trim
// handles, link badge, cuts, then the cut start marker. A track must be set, since track() is
// dereferenced here.
void VideoTimelineView::drawBaseRow(QPainter &p, const QRectF &r) const {
    const TrackTimeline *tr = track();
    if (tr->clips.size() > 1) {
        drawClipBands(p, r);
        return;
    }
    const double y = r.top();
    const double h = r.height();
    const double w = width();
    const bool trimming =
        drag() && (drag()->kind == Drag::Kind::trimIn || drag()->kind == Drag::Kind::trimOut);
    const double end0 = std::min(w, xOf(tr->duration));
    // A tail extension is not video: the band stops at the out point, except while a trim
    // handle is dragged, when the whole source shows.
    const bool fullLength = !(tr->tailExtension > 0.001 && !trimming);
    const double bandEnd = fullLength ? end0 : xOf(tr->trimOut);
    const QRectF band(r.left(), y, std::max(bandEnd - r.left(), 4.0), h);
    const QPainterPath bandPath = TimelineDrawing::roundedPath(band, 3);
    p.fillPath(bandPath, grey(0.27, 1));

    const QRectF vis = visibleRect().isEmpty() ? QRectF(rect()) : visibleRect();
    if (!thumbnails.empty()) {
        p.save();
        p.setClipPath(bandPath, Qt::IntersectClip);
        const QImage &first = thumbnails.front();
        // Tiles keep the first frame's proportions at the row's height: a 160 by 90 frame in a row
        // 45 high gives 80 points. A null image has height 0, which must not divide, and the
        // 8-point minimum keeps the loop below advancing.
        const double tileW = std::max(
            first.height() <= 1 ? h * first.width() : h * first.width() / first.height(), 8.0);
        const double stop = std::min(vis.right(), band.right());
        const int count = int(thumbnails.size());
        // Each tile's edge from its number, not added up: the same wherever the view scrolled.
        for (double k = std::floor(std::max(vis.left() - r.left(), 0.0) / tileW);; ++k) {
            const double q = r.left() + tileW * k;
            // Negated so that a NaN position also ends the loop, which has no other exit.
            if (!(q < stop))
                break;
            // The tile's centre, as a fraction of the view's width, picks the frame: with 10
            // frames in 1000 points, the tile from 240 to 320 has its centre at 280 and shows
            // frame 2. The clamp covers a centre past the right edge.
            const int img = std::clamp(int(std::floor((q + tileW / 2) / w * count)), 0, count - 1);
            TimelineDrawing::drawImage(p, QRectF(q, y, tileW + 0.5, h), thumbnails[img]);
        }
        p.restore();
    }

    if (!basePeaks.empty()) {
        p.save();
        // The lines stay in the band's lower part, inside its height: a rectangle clips them
        // as well as the rounded band and costs far less.
        p.setClipRect(band, Qt::IntersectClip);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(grey(1, 0.55), 1));
        const int count = int(basePeaks.size());
        // Lines are centred at 80% of the height, and a peak equal to peakMax reaches 18% either
        // way: in a row 50 high, from 31 to 49 below its top.
        const double cy = y + 0.8 * h;
        // Silence has a maximum of 0, which must not become the divisor.
        const double peakMax = basePeaksMax > 0 ? basePeaksMax : 1;
        std::vector<QLineF> lines;
        // Every other point from the band's left edge, so that the lines stay in place while
        // the view scrolls (only those near the visible part are drawn).
        const int first = int(std::floor(band.left()));
        // Only even steps from `first` are taken: with `first` at 0, a visible left edge of 101
        // starts at 98 and one of 102 at 100, not at an odd point.
        const int startX = first + 2 * int(std::floor(std::max(vis.left() - 2 - first, 0.0) / 2));
        const int stopX = int(std::floor(std::min(band.right(), vis.right() + 2)));
        for (int px = startX; px < stopX; px += 2) {
            // Peaks are indexed at 60 a second. If these two points run from 2 s to 2.5 s, a is
            // 120 and b 150, and the largest of those 31 peaks is drawn, so a short spike survives
            // zooming out. Past the end both stop at the last peak.
            const int a = std::clamp(int(std::floor(timeAt(px) * 60)), 0, count - 1);
            const int b = std::min(count - 1, std::max(int(std::floor(timeAt(px + 2) * 60)), a));
            const float peak = *std::max_element(basePeaks.begin() + a, basePeaks.begin() + b + 1);
            // Half a point at least, so silence still shows as a thin line.
            const double half = std::max(h * 0.18 * peak / peakMax, 0.5);
            lines.emplace_back(px, cy - half, px, cy + half);
        }
        p.drawLines(lines.data(), int(lines.size()));
        p.restore();
    }

    const QColor shade = grey(0, 0.5);
    p.fillRect(QRectF(0, y, xOf(tr->trimIn), h), shade);
    if (fullLength)
        p.fillRect(QRectF(xOf(tr->trimOut), y, std::max(end0 - xOf(tr->trimOut), 0.0), h), shade);
    const QColor yellow = ColorPalettes::systemYellow();
    // The handles straddle the trim points by 2 points each way and come after the shade, which
    // would darken them.
    p.fillRect(QRectF(xOf(tr->trimIn) - 2, y, 4, h), yellow);
    p.fillRect(QRectF(xOf(tr->trimOut) - 2, y, 4, h), yellow);
    if (baseLinked)
        TimelineDrawing::drawLinkBadge(p, baseLinkRef, QRectF(xOf(tr->trimIn), y, w, h));

    const QColor red = ColorPalettes::systemRed();
    static const QFont badgeFont = EditorTheme::font(8, QFont::Bold);
    // The position in removedRanges is also the key into boundaryTransitions, so the two must be
    // numbered alike.
    for (std::size_t i = 0; i < tr->removedRanges.size(); ++i) {
        const double xs = xOf(tr->removedRanges[i].first);
        const double xe = xOf(tr->removedRanges[i].second);
        const QRectF cut(xs, y, xe - xs, h);
        p.fillRect(cut, grey(0, 0.7));
        QColor edge = red;
        edge.setAlphaF(0.9f);
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cut.adjusted(0.5, 0.5, -0.5, -0.5));
        const auto badge = boundaryTransitions.find(int(i));
        if (badge == boundaryTransitions.end())
            continue;
        const double xc = (xs + xe) / 2;
        const double cy = y + h / 2;
        QPainterPath diamond;
        diamond.addPolygon(QPolygonF{{xc, cy - 6}, {xc + 6, cy}, {xc, cy + 6}, {xc - 6, cy}});
        diamond.closeSubpath();
        p.fillPath(diamond, QColor(255, 214, 10));
        p.strokePath(diamond, QPen(grey(0, 0.5), 1));
        const QFontMetricsF fm(badgeFont);
        const double tw = fm.horizontalAdvance(badge->second);
        // The name hangs below the row, outside `r`, so a repaint of this row has to reach past
        // its bottom.
        const QRectF pill(xc - tw / 2 - 2, y + h + 1, tw + 4, fm.height() + 1);
        p.fillPath(TimelineDrawing::roundedPath(pill, 2), grey(0, 0.6));
        p.setFont(badgeFont);
        p.setPen(Qt::white);
        p.drawText(QRectF(pill.left() + 2, y + h + 1, tw + 2, fm.height() + 1),
                   Qt::AlignLeft | Qt::AlignTop, badge->second);
    }
    if (baseCutStart) {
        const double xc = xOf(*baseCutStart);
        p.fillRect(QRectF(xc - 1, y, 2, h), red);
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(xc - 3, y - 3, 6, 6));
    }
}

// Places clips end to end by a running time c: clips of 4 and 6 seconds take 0 to 4 and 4 to 10.
// The lengths come from clipTimelineLength, so trims, cuts and speed are already counted.
void VideoTimelineView::drawClipBands(QPainter &p, const QRectF &r) const {
    const double y = r.top();
    const double h = r.height();
    double c = 0;
    static const QFont reverseFont = EditorTheme::font(10, QFont::Bold);
    const std::vector<VideoClip> &clips = track()->clips;
    for (std::size_t k = 0; k < clips.size(); ++k) {
        const VideoClip &clip = clips[k];
        const double length = TimelineGeometry::clipTimelineLength(clip);
        const double x0 = xOf(c);
        const double x1 = xOf(c + length);
        c += length;
        const QRectF band(x0, y, std::max(x1 - x0, 2.0), h);
        const QPainterPath bandPath = TimelineDrawing::roundedPath(band, 3);
        p.fillPath(bandPath, grey(0.27, 1));
        if (!thumbnails.empty()) {
            p.save();
            p.setClipPath(bandPath, Qt::IntersectClip);
            const std::size_t n = thumbnails.size();
            const double slot = (x1 - x0) / double(n);
            for (std::size_t j = 0; j < n; ++j) {
                // A reversed clip takes its frames from the back: of 5 frames, the first slot
                // shows number 4.
                const QImage &img = thumbnails[clip.reversed ? n - 1 - j : j];
                TimelineDrawing::drawImage(p, QRectF(x0 + slot * double(j), y, slot + 1, h), img);
            }
            p.restore();
        }
        if (clip.reversed) {
            p.fillRect(band, grey(0, 0.3));
            p.setFont(reverseFont);
            p.setPen(grey(1, 0.95));
            p.drawText(QRectF(x0 + 6, y + (h - 13) / 2, std::max(x1 - x0, 60.0), 14),
                       Qt::AlignLeft | Qt::AlignTop, LE("◀ 逆"));
        }
        // Drawn once this clip's band is in place, as the mark covers a point of both neighbours.
        if (k > 0)
            p.fillRect(QRectF(x0 - 1, y, 2, h), ColorPalettes::systemYellow());
    }
    p.strokePath(TimelineDrawing::roundedPath(r.adjusted(0.5, 0.5, -0.5, -0.5), 3),
                 QPen(grey(0, 0.3), 1));
}

// Each entry is a pair of time and volume; one of another size is skipped. Points are joined in
// list order without sorting, and a single point gives a dot but no line.
void VideoTimelineView::drawVolumeEnvelope(QPainter &p, const QRectF &r) const {
    std::vector<QPointF> points;
    for (const std::vector<double> &pt : baseVolumeEnvelope)
        if (pt.size() == 2)
            points.emplace_back(xOf(pt[0]),
                                TimelineGeometry::envelopeY(pt[1], r.top(), r.height()));
    if (points.empty())
        return;
    QColor green = ColorPalettes::systemGreen();
    QPainterPath path(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    QColor line = green;
    line.setAlphaF(0.95f);
    p.strokePath(path, QPen(line, 1.5));
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(green);
    for (const QPointF &pt : points)
        p.drawEllipse(QRectF(pt.x() - 3.5, pt.y() - 3.5, 7, 7));
}

} // namespace pictavo
