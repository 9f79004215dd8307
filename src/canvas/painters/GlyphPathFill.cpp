#include "canvas/painters/GlyphPathFill.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace pictavo::GlyphPathFill {

namespace {

// One subpath: its elements [first, last) and the device pixels it may touch, widened by one.
struct GlyphContour {
    int first = 0;
    int last = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

int glyphFillRoot(std::vector<int> &parent, int i) {
    while (parent[std::size_t(i)] != i) {
        parent[std::size_t(i)] = parent[std::size_t(parent[std::size_t(i)])];
        i = parent[std::size_t(i)];
    }
    return i;
}

// The pixels a box of device coordinates touches, widened by one pixel; false when a coordinate
// is not finite or too far out to count in pixels.
bool setPixelBox(GlyphContour &c, double x0, double y0, double x1, double y1) {
    if (!(std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1)) ||
        std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1)}) > 1e8)
        return false;
    c.left = int(std::floor(x0)) - 1;
    c.top = int(std::floor(y0)) - 1;
    c.right = int(std::floor(x1)) + 1;
    c.bottom = int(std::floor(y1)) + 1;
    return true;
}

// The subpaths of `path` with their pixel boxes; empty when a coordinate is not finite (such a
// path is filled whole, as before).
std::vector<GlyphContour> glyphContours(const QPainterPath &path, const QTransform &device) {
    std::vector<GlyphContour> out;
    const int n = path.elementCount();
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const auto close = [&](int end) {
        if (out.empty() || out.back().last != -1)
            return true;
        GlyphContour &c = out.back();
        c.last = end;
        return setPixelBox(c, x0, y0, x1, y1);
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF d = device.map(QPointF(e.x, e.y));
        if (e.isMoveTo()) {
            if (!close(i))
                return {};
            out.push_back({i, -1});
            x0 = x1 = d.x();
            y0 = y1 = d.y();
            continue;
        }
        if (out.empty()) // a path always opens with a move; be safe all the same
            return {};
        x0 = std::min(x0, d.x());
        x1 = std::max(x1, d.x());
        y0 = std::min(y0, d.y());
        y1 = std::max(y1, d.y());
    }
    if (!close(n))
        return {};
    return out;
}

void appendGlyphContour(QPainterPath &to, const QPainterPath &from, const GlyphContour &c) {
    for (int i = c.first; i < c.last; ++i) {
        const QPainterPath::Element e = from.elementAt(i);
        if (e.isMoveTo()) {
            to.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            to.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && i + 2 < c.last) {
            const QPainterPath::Element c2 = from.elementAt(i + 1);
            const QPainterPath::Element end = from.elementAt(i + 2);
            to.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
        }
    }
}

} // namespace

namespace {

// Whole groups of boxes whose pixels touch, packed into pieces of about `maxElements`
// elements: the indices of each piece in ascending order; a single piece when nothing can be
// cut.
std::vector<std::vector<int>> packDisjointGroups(const std::vector<GlyphContour> &contours,
                                                 int maxElements) {
    if (contours.size() < 2)
        return {};
    // Join every two boxes that meet: a sweep down the boxes sorted by their tops, against the
    // boxes still open at the current top.
    std::vector<int> byTop(contours.size());
    std::iota(byTop.begin(), byTop.end(), 0);
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) {
        return contours[std::size_t(a)].top < contours[std::size_t(b)].top;
    });
    std::vector<int> parent(contours.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> open;
    for (const int i : byTop) {
        const GlyphContour &c = contours[std::size_t(i)];
        std::erase_if(open, [&](int j) { return contours[std::size_t(j)].bottom < c.top; });
        for (const int j : open) {
            const GlyphContour &o = contours[std::size_t(j)];
            if (o.left <= c.right && c.left <= o.right) {
                const int a = glyphFillRoot(parent, i), b = glyphFillRoot(parent, j);
                if (a != b)
                    parent[std::size_t(std::max(a, b))] = std::min(a, b);
            }
        }
        open.push_back(i);
    }

    // The groups in the order of their highest box, so that a piece is a band of the text.
    std::vector<std::vector<int>> groups;
    std::vector<int> groupOf(contours.size(), -1);
    for (const int i : byTop) {
        const int r = glyphFillRoot(parent, i);
        if (groupOf[std::size_t(r)] < 0) {
            groupOf[std::size_t(r)] = int(groups.size());
            groups.emplace_back();
        }
        groups[std::size_t(groupOf[std::size_t(r)])].push_back(i);
    }
    if (groups.size() < 2)
        return {};

    // Whole groups packed into pieces; a small last piece joins the one before it.
    std::vector<std::vector<int>> pieces(1);
    int size = 0;
    for (const std::vector<int> &g : groups) {
        int elements = 0;
        for (const int i : g)
            elements += contours[std::size_t(i)].last - contours[std::size_t(i)].first;
        if (size > 0 && size + elements > maxElements) {
            pieces.emplace_back();
            size = 0;
        }
        pieces.back().insert(pieces.back().end(), g.begin(), g.end());
        size += elements;
    }
    if (pieces.size() > 1 && size < maxElements / 2) {
        std::vector<int> tail = std::move(pieces.back());
        pieces.pop_back();
        pieces.back().insert(pieces.back().end(), tail.begin(), tail.end());
    }
    if (pieces.size() < 2)
        return {};
    // Path order inside a piece, as the subpaths stood.
    for (std::vector<int> &piece : pieces)
        std::sort(piece.begin(), piece.end());
    return pieces;
}

// The device pixels a glyph may touch, widened by one, from its control points' rectangle
// (which holds its outline); false when it is not finite.
bool glyphPixelBox(const QRectF &controlRect, const QTransform &device, GlyphContour &box) {
    const QRectF r = device.mapRect(controlRect);
    return setPixelBox(box, r.left(), r.top(), r.right(), r.bottom());
}

QPainterPath joinedGlyphs(const std::vector<TextGlyphOutlines::PlacedGlyph> &glyphs,
                          const std::vector<int> &indices) {
    QPainterPath q;
    q.setFillRule(Qt::WindingFill);
    int elements = 0;
    for (const int i : indices)
        elements += glyphs[std::size_t(i)].path.elementCount();
    q.reserve(elements);
    for (const int i : indices)
        q.addPath(glyphs[std::size_t(i)].path);
    return q;
}

} // namespace

std::vector<QPainterPath> pixelDisjointPieces(const QPainterPath &path, const QTransform &device,
                                              int maxElements) {
    if (path.elementCount() <= std::max(maxElements, 1))
        return {path};
    const std::vector<GlyphContour> contours = glyphContours(path, device);
    const std::vector<std::vector<int>> pieces = packDisjointGroups(contours, maxElements);
    if (pieces.empty())
        return {path};
    std::vector<QPainterPath> out;
    out.reserve(pieces.size());
    for (const std::vector<int> &piece : pieces) {
        QPainterPath q;
        q.setFillRule(path.fillRule());
        for (const int i : piece)
            appendGlyphContour(q, path, contours[std::size_t(i)]);
        out.push_back(std::move(q));
    }
    return out;
}

std::vector<QPainterPath>
pixelDisjointPieces(const std::vector<TextGlyphOutlines::PlacedGlyph> &glyphs,
                    const QTransform &device, int maxElements) {
    std::vector<GlyphContour> boxes(glyphs.size());
    int total = 0;
    bool finite = true;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const int n = glyphs[i].path.elementCount();
        boxes[i].first = total;
        boxes[i].last = total + n;
        total += n;
        finite = finite && glyphPixelBox(glyphs[i].controlRect, device, boxes[i]);
    }
    std::vector<std::vector<int>> pieces;
    if (finite && total > std::max(maxElements, 1))
        pieces = packDisjointGroups(boxes, maxElements);
    if (pieces.empty()) {
        std::vector<int> all(glyphs.size());
        std::iota(all.begin(), all.end(), 0);
        return {joinedGlyphs(glyphs, all)};
    }
    std::vector<QPainterPath> out;
    out.reserve(pieces.size());
    for (const std::vector<int> &piece : pieces)
        out.push_back(joinedGlyphs(glyphs, piece));
    return out;
}

std::optional<QRectF> paintableDeviceArea(const QPainter &p) {
    std::optional<QRectF> area;
    if (const QPaintEngine *engine = p.paintEngine()) {
        const QRegion system = engine->systemClip();
        if (!system.isEmpty())
            area = QRectF(system.boundingRect());
    }
    if (p.hasClipping()) {
        const QRectF own = p.deviceTransform().mapRect(p.clipBoundingRect());
        area = area ? area->intersected(own) : own;
    }
    return area;
}

namespace {

// Calls `fill` with each piece whose device pixels reach the painter's paintable area.
void fillReachablePieces(const QPainter &p, const std::vector<QPainterPath> &pieces,
                         const std::function<void(const QPainterPath &)> &fill) {
    const QTransform device = p.deviceTransform();
    const std::optional<QRectF> reach = paintableDeviceArea(p);
    for (const QPainterPath &piece : pieces) {
        if (reach &&
            !device.mapRect(piece.controlPointRect()).adjusted(-2, -2, 2, 2).intersects(*reach))
            continue;
        fill(piece);
    }
}

} // namespace

void forEachReachablePiece(const QPainter &p, const QPainterPath &path,
                           const std::function<void(const QPainterPath &)> &fill) {
    if (path.elementCount() <= pieceElements) {
        fill(path);
        return;
    }
    fillReachablePieces(p, pixelDisjointPieces(path, p.deviceTransform(), pieceElements), fill);
}

void forEachReachablePiece(const QPainter &p,
                           const std::vector<TextGlyphOutlines::PlacedGlyph> &glyphs,
                           const std::function<void(const QPainterPath &)> &fill) {
    if (glyphs.empty())
        return;
    // Glyphs wholly outside the reach add no pixel: they are left out before the cut, so a
    // repaint of one line of a long text cuts and fills that line alone. What remains is still
    // cut into pieces that share no pixel.
    const QTransform device = p.deviceTransform();
    if (const std::optional<QRectF> reach = paintableDeviceArea(p)) {
        std::vector<TextGlyphOutlines::PlacedGlyph> near;
        for (const TextGlyphOutlines::PlacedGlyph &g : glyphs)
            if (device.mapRect(g.controlRect).adjusted(-2, -2, 2, 2).intersects(*reach))
                near.push_back(g);
        if (near.size() < glyphs.size()) {
            if (!near.empty())
                fillReachablePieces(p, pixelDisjointPieces(near, device, pieceElements), fill);
            return;
        }
    }
    fillReachablePieces(p, pixelDisjointPieces(glyphs, device, pieceElements), fill);
}

void fillPath(QPainter &p, const QPainterPath &path, const QBrush &brush) {
    forEachReachablePiece(p, path, [&](const QPainterPath &piece) { p.fillPath(piece, brush); });
}

} // namespace pictavo::GlyphPathFill
