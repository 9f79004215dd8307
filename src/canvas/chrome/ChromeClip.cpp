#include "canvas/chrome/ChromeClip.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace pictavo {

namespace {

// The part [t0, t1] of the segment a→b (t from 0 at a to 1 at b) inside `r`, if any
// (Liang and Barsky's clipping).
bool clipSegment(QPointF a, QPointF b, const QRectF &r, double &t0, double &t1) {
    t0 = 0;
    t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// The dashed outlines stroked lately, each under the pen and stretches it was stroked from.
// During a drag the same outlines are painted step after step; their dashes are cut and
// stroked once. A repaint cut into bands draws the chrome on each band's thread, with the
// stretches of its own rows: room for every band's outlines, shared under a lock.
struct KeptOutline {
    std::vector<double> key;
    QPainterPath outline;
};
constexpr std::size_t keptOutlines = 256;
std::mutex keptLock;
std::vector<KeptOutline> kept;
std::uint64_t stroked = 0;

std::vector<double> outlineKey(const QPen &pen, const std::vector<ChromeClip::Stretch> &parts) {
    std::vector<double> key = {pen.widthF(),           pen.miterLimit(),
                               double(pen.capStyle()), double(pen.joinStyle()),
                               pen.dashOffset(),       double(pen.style())};
    for (const double d : pen.dashPattern())
        key.push_back(d);
    for (const ChromeClip::Stretch &part : parts) {
        key.push_back(part.from);
        key.push_back(double(part.line.size()));
        for (const QPointF &q : part.line) {
            key.push_back(q.x());
            key.push_back(q.y());
        }
    }
    return key;
}

bool finite(const QRectF &r) {
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
           std::isfinite(r.height());
}

} // namespace

QPainterPath ChromeClip::strokedOutline(const QPen &pen, const std::vector<Stretch> &parts) {
    std::vector<double> key = outlineKey(pen, parts);
    {
        const std::lock_guard<std::mutex> lock(keptLock);
        const auto hit = std::find_if(kept.begin(), kept.end(),
                                      [&](const KeptOutline &k) { return k.key == key; });
        if (hit != kept.end()) {
            std::rotate(hit, hit + 1, kept.end()); // the latest last, the oldest first
            return kept.back().outline;
        }
        ++stroked;
    }
    const double penWidth = pen.widthF() > 0 ? pen.widthF() : 1;
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    for (const Stretch &part : parts) {
        QPainterPathStroker stroker(pen);
        stroker.setDashOffset(pen.dashOffset() + part.from / penWidth); // in pen widths
        QPainterPath line;
        line.addPolygon(part.line);
        outline.addPath(stroker.createStroke(line));
    }
    const std::lock_guard<std::mutex> lock(keptLock);
    if (kept.size() >= keptOutlines)
        kept.erase(kept.begin());
    kept.push_back({std::move(key), outline});
    return outline;
}

std::uint64_t ChromeClip::outlinesStroked() {
    const std::lock_guard<std::mutex> lock(keptLock);
    return stroked;
}

ChromeClip ChromeClip::of(QPainter &p) {
    ChromeClip clip;
    if (!p.hasClipping())
        return clip;
    // Read with no world transform, the clip comes back in base points exactly as it was set
    // (a region set in device-independent points is not rounded through a zoom).
    const QTransform world = p.worldTransform();
    p.setWorldTransform(QTransform());
    clip.region_ = p.clipRegion();
    p.setWorldTransform(world);
    clip.whole_ = false;
    return clip;
}

bool ChromeClip::meets(const QRectF &bounds, const QTransform &toBase, double reach) const {
    if (whole_)
        return true;
    const QRectF r = toBase.mapRect(bounds.normalized()).adjusted(-reach, -reach, reach, reach);
    if (!finite(r))
        return true;
    return region_.intersects(r.toAlignedRect());
}

std::vector<ChromeClip::Stretch> ChromeClip::stretches(const std::vector<QPointF> &points,
                                                       bool closed, const QTransform &toBase,
                                                       double reach) const {
    const std::size_t n = points.size();
    if (n < 2)
        return {};
    const std::size_t edges = closed ? n : n - 1;
    const auto corner = [&](std::size_t i) { return points[i % n]; };
    std::vector<double> along(edges + 1, 0.0);
    for (std::size_t i = 0; i < edges; ++i)
        along[i + 1] = along[i] + QLineF(corner(i), corner(i + 1)).length();
    // [from, to] as arc lengths; `first` and `last` the edges they lie on.
    struct Span {
        double from, to;
        std::size_t first, last;
    };
    std::vector<Span> found;
    if (whole_ || !toBase.isAffine()) {
        found.push_back({0, along[edges], 0, edges - 1});
    } else {
        std::vector<QRectF> areas;
        for (const QRect &r : region_)
            areas.push_back(QRectF(r).adjusted(-reach, -reach, reach, reach));
        // A parameter along a segment survives an affine map, so the clip is met in base
        // points and the stretches are measured in logical ones.
        for (std::size_t i = 0; i < edges; ++i) {
            const QPointF a = toBase.map(corner(i)), b = toBase.map(corner(i + 1));
            const QRectF span = QRectF(a, b).normalized();
            for (const QRectF &area : areas) {
                if (span.right() < area.left() || span.left() > area.right() ||
                    span.bottom() < area.top() || span.top() > area.bottom())
                    continue;
                double t0, t1;
                if (!clipSegment(a, b, area, t0, t1))
                    continue;
                // The ends of a whole edge are taken as they are, so stretches that meet at a
                // corner join into one and the corner is stroked with its join.
                const double length = along[i + 1] - along[i];
                found.push_back({t0 <= 0 ? along[i] : along[i] + t0 * length,
                                 t1 >= 1 ? along[i + 1] : along[i] + t1 * length, i, i});
            }
        }
        std::sort(found.begin(), found.end(),
                  [](const Span &x, const Span &y) { return x.from < y.from; });
        std::vector<Span> merged;
        for (const Span &s : found) {
            if (!merged.empty() && s.from <= merged.back().to) {
                if (s.to > merged.back().to) {
                    merged.back().to = s.to;
                    merged.back().last = s.last;
                }
            } else {
                merged.push_back(s);
            }
        }
        found = std::move(merged);
    }
    // The point `s` along edge i, its own corner where it falls on one.
    const auto at = [&](std::size_t i, double s) {
        if (s <= along[i])
            return corner(i);
        if (s >= along[i + 1])
            return corner(i + 1);
        const double t = (s - along[i]) / (along[i + 1] - along[i]);
        const QPointF a = corner(i), b = corner(i + 1);
        return a + (b - a) * t;
    };
    std::vector<Stretch> out;
    out.reserve(found.size());
    for (const Span &s : found) {
        Stretch stretch{s.from, {}};
        stretch.line << at(s.first, s.from);
        for (std::size_t k = s.first + 1; k <= s.last; ++k)
            stretch.line << corner(k);
        stretch.line << at(s.last, s.to);
        out.push_back(std::move(stretch));
    }
    return out;
}

void ChromeClip::strokeRect(QPainter &p, const QRectF &r) const {
    // QPainter strokes a rectangle from its top-left corner clockwise on screen.
    stroke(
        p,
        {r.topLeft(), QPointF(r.right(), r.top()), r.bottomRight(), QPointF(r.left(), r.bottom())},
        true, [&] { p.drawRect(r); });
}

void ChromeClip::strokePolygon(QPainter &p, const QPointF *points, int count) const {
    stroke(p, std::vector<QPointF>(points, points + count), true,
           [&] { p.drawPolygon(points, count); });
}

void ChromeClip::strokeLine(QPainter &p, QPointF a, QPointF b) const {
    stroke(p, {a, b}, false, [&] { p.drawLine(a, b); });
}

void ChromeClip::stroke(QPainter &p, const std::vector<QPointF> &points, bool closed,
                        const std::function<void()> &drawWhole) const {
    if (whole_)
        return drawWhole();
    const QPen pen = p.pen();
    if (pen.style() == Qt::NoPen || points.empty())
        return;
    const QTransform toBase = p.worldTransform();
    // The pen's reach past the line: half its width, a square cap or a bevel as much again,
    // and a pixel of antialiasing.
    const double scale = std::sqrt(std::abs(toBase.determinant()));
    const double penWidth = pen.widthF() > 0 ? pen.widthF() : 1;
    const double width = pen.isCosmetic() ? std::max(penWidth, 1.0) : penWidth * scale;
    const double reach = 2 + 2 * width;
    // A solid stroke is the same wherever it is cut, so only whether it shows matters. So it is
    // for a pen dashed in device pixels: a cosmetic one, or one no wider than a device pixel,
    // which the raster engine draws with its one-pixel stroker. Their dashes follow whole
    // pixels from where each line starts and cannot be begun part way.
    const QTransform device = p.deviceTransform();
    const double deviceScale =
        std::sqrt(std::max(device.m11() * device.m11() + device.m12() * device.m12(),
                           device.m21() * device.m21() + device.m22() * device.m22()));
    const bool onePixel = penWidth * deviceScale <= 1;
    if (pen.style() == Qt::SolidLine || pen.isCosmetic() || onePixel) {
        if (meets(QPolygonF(QList<QPointF>(points.begin(), points.end())).boundingRect(), toBase,
                  reach))
            drawWhole();
        return;
    }
    const std::vector<Stretch> parts = stretches(points, closed, toBase, reach);
    if (parts.empty())
        return;
    // A line's stretches lie apart and are drawn as lines, the way the whole one is.
    if (!closed && points.size() == 2) {
        p.save();
        for (const Stretch &part : parts) {
            QPen shifted = pen;
            shifted.setDashOffset(pen.dashOffset() + part.from / penWidth); // in pen widths
            p.setPen(shifted);
            p.drawLine(part.line.front(), part.line.back());
        }
        p.restore();
        return;
    }
    // A polyline's stretches are filled together, as QPainter fills the whole stroke: where
    // two of them meet, at the corner where a closed outline's dashes begin, each pixel is
    // covered once.
    p.fillPath(strokedOutline(pen, parts), pen.brush());
}

} // namespace pictavo
