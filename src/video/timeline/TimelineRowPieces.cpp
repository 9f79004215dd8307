/*
 * Draws the parts that timeline bars have in common: waveform, fade wedges and knobs, selection
 * ring and lane separator. The functions keep no state and work only from the rectangles, times
 * and colours passed in. Callers supply the time to x mapping, so fades follow the same scale as
 * the bar they sit on. Only the waveform restores the painter; the others may leave their pen and
 * brush set.
 */
#include "video/timeline/TimelineRowPieces.h"

#include "video/timeline/TLTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::TimelineRowPieces {

double volumeFraction(double volume) {
    // Examples: volume 0 gives 1, 0.5 gives 0.75, 1 gives 0.5, and 2 or more gives 0.
    return volume <= 0 ? 1 : 1 - std::min(volume, 2.0) * 0.5;
}

void drawWaveformBars(QPainter &p, const QRectF &lane, const std::vector<float> &peaks,
                      double srcIn, double duration, float peakMax, const QRectF &visible,
                      const QColor &color) {
    if (lane.width() <= 6 || peaks.empty())
        return;
    const QRectF f = lane.adjusted(2, 2, -2, -2);
    // The floor of 0.05 keeps near silence low: a loudest peak of 0.01 reaches a fifth of the
    // height, not all of it. It also rules out dividing by zero.
    const double norm = std::max(double(peakMax), 0.05);
    double from = f.left();
    double to = f.right() - 2;
    if (!visible.isEmpty()) {
        // The extra 3 points, one bar step, keep bars that are only partly inside the visible
        // area.
        from = std::max(from, visible.left() - 3);
        to = std::min(to, visible.right() + 3);
    }
    const int count = int(peaks.size());
    const double w = std::max(f.width(), 1.0);
    p.save();
    p.setClipRect(lane, Qt::IntersectClip);
    // Plain rectangles: hundreds of bars a lane, and at 2 points wide their rounding is not seen.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    std::vector<QRectF> bars;
    // Each bar's place from its number, not added up: the same wherever the view scrolled.
    for (double k = std::max(std::floor((from - f.left()) / 3), 0.0);; ++k) {
        const double x = f.left() + 3 * k;
        if (!(x < to))
            break;
        const double t0 = srcIn + (x - f.left()) / w * duration;
        const double t1 = srcIn + (x + 3 - f.left()) / w * duration;
        // Peaks come at 60 per second. With w 240, duration 10 and srcIn 2, the first bar covers 2
        // to 2.125 s, so buckets 120 to 127, and the tallest one counts. The clamps keep a range
        // of at least one bucket; past the end of the peaks the last bucket repeats.
        const int a = std::clamp(int(std::floor(60 * t0)), 0, count - 1);
        const int b = std::min(count - 1, std::max(int(std::floor(60 * t1)), a));
        const float peak = *std::max_element(peaks.begin() + a, peaks.begin() + b + 1);
        // A silent stretch still shows a dash 1.5 points high.
        const double bh = std::max(f.height() * peak / norm, 1.5);
        bars.emplace_back(x, f.center().y() - bh / 2, 2, bh);
    }
    p.drawRects(bars.data(), int(bars.size()));
    p.restore();
}

void drawFadeWedges(QPainter &p, const QRectF &b, double tS, double tE, double fadeIn,
                    double fadeOut, const TimeToX &x) {
    const auto wedge = [&](QPointF base, QPointF corner, QPointF tip) {
        QPainterPath path;
        path.addPolygon(QPolygonF{base, corner, tip});
        path.closeSubpath();
        p.fillPath(path, TLTheme::fadeWedgeFill());
    };
    p.setPen(QPen(TLTheme::fadeWedgeLine(), 1.2));
    if (fadeIn > 0.01) {
        // A fade longer than the bar stops at the far edge, so the wedge never extends past it.
        const double xi = std::min(b.right(), x(tS + fadeIn));
        wedge(b.bottomLeft(), b.topLeft(), {xi, b.top()});
        p.drawLine(b.bottomLeft(), QPointF(xi, b.top()));
    }
    if (fadeOut > 0.01) {
        const double xo = std::max(b.left(), x(tE - fadeOut));
        wedge(b.bottomRight(), b.topRight(), {xo, b.top()});
        p.drawLine(QPointF(xo, b.top()), b.bottomRight());
    }
}

void drawFadeKnobs(QPainter &p, const QRectF &b, double tS, double tE, double fadeIn,
                   double fadeOut, bool selected, const QColor &knob, const TimeToX &x) {
    // Without a fade the knob rests on the bar's corner, where it can still be seen.
    const double xi = fadeIn > 0.01 ? x(tS + fadeIn) : b.left();
    const double xo = fadeOut > 0.01 ? x(tE - fadeOut) : b.right();
    p.setBrush(TLTheme::fadeKnobBg());
    p.setPen(QPen(selected ? QColor(Qt::white) : TLTheme::withAlpha(knob, 0.7), 1.5));
    for (double cx : {xi, xo})
        p.drawEllipse(QPointF(cx, b.top()), 5.5, 5.5);
}

void drawSelection(QPainter &p, const QRectF &b, double radius) {
    QPainterPath glow;
    // The glow is stroked first and 2.5 points outside the bar, so the ring stays crisp on top.
    glow.addRoundedRect(b.adjusted(-2.5, -2.5, 2.5, 2.5), radius + 2, radius + 2);
    p.strokePath(glow, QPen(TLTheme::selGlow(), 3));
    QPainterPath ring;
    ring.addRoundedRect(b, radius, radius);
    p.strokePath(ring, QPen(TLTheme::selRing(), 2));
}

void drawLaneSeparator(QPainter &p, double bottom, double width) {
    p.fillRect(QRectF(0, bottom + 2, width, 0.5), TLTheme::laneBg());
}

} // namespace pictavo::TimelineRowPieces
