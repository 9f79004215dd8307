#include "canvas/svg/SvgPathPieces.h"

#include "canvas/svg/SVGDoc.h"

#include <algorithm>

namespace pictavo::SvgPathPieces {

namespace {

// The most bytes one element of path data takes: a command letter and two numbers of at most
// two decimals (coordinates beyond 10^15 do not occur in a drawing), and a closing Z.
constexpr std::size_t maxBytesPerElement = 2 * 20 + 3;

// How many outlines back an outline's bounds are compared: far more than one glyph has, so the
// outlines of one glyph always meet their own (the outlines of text come glyph by glyph).
constexpr std::size_t lookBack = 512;

struct Outline {
    int first = 0, end = 0; // elements [first, end)
    QRectF bounds;
    std::size_t bytes = 0;
};

QPainterPath outlinePath(const QPainterPath &path, int first, int end) {
    QPainterPath out;
    for (int i = first; i < end; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out.moveTo(e.x, e.y);
            break;
        case QPainterPath::LineToElement:
            out.lineTo(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            if (i + 2 < end) {
                const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
                out.cubicTo(e.x, e.y, c2.x, c2.y, to.x, to.y);
                i += 2;
            }
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

// Bounds that meet when they share any point, a touching edge included.
bool meet(const QRectF &a, const QRectF &b) {
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
           b.top() <= a.bottom();
}

std::vector<Outline> outlinesOf(const QPainterPath &path) {
    std::vector<Outline> outlines;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo() || outlines.empty()) {
            if (!outlines.empty())
                outlines.back().end = i;
            outlines.push_back({i, n, QRectF(e.x, e.y, 0, 0), 0});
        } else {
            QRectF &r = outlines.back().bounds;
            r.setLeft(std::min(r.left(), e.x));
            r.setRight(std::max(r.right(), e.x));
            r.setTop(std::min(r.top(), e.y));
            r.setBottom(std::max(r.bottom(), e.y));
        }
    }
    for (Outline &o : outlines)
        o.bytes = SVGDoc::pathData(outlinePath(path, o.first, o.end)).size();
    return outlines;
}

} // namespace

std::vector<QPainterPath> pieces(const QPainterPath &path, std::size_t maxBytes) {
    if (std::size_t(path.elementCount()) * maxBytesPerElement <= maxBytes)
        return {path};
    const std::vector<Outline> outlines = outlinesOf(path);
    const std::size_t count = outlines.size();
    // held[i] > 0: no cut between outline i and i + 1 (some outline up to i meets one after).
    std::vector<int> held(count + 1, 0);
    for (std::size_t k = 1; k < count; ++k) {
        const std::size_t from = k > lookBack ? k - lookBack : 0;
        for (std::size_t j = from; j < k; ++j) {
            if (meet(outlines[j].bounds, outlines[k].bounds)) {
                ++held[j];
                --held[k];
                break; // the earliest one holds everything in between
            }
        }
    }
    std::vector<std::pair<std::size_t, std::size_t>> ranges; // outlines [first, end)
    std::size_t first = 0, bytes = 0;
    std::size_t lastCut = 0, bytesAtCut = 0; // a cut allowed before outline lastCut (> first)
    int holding = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > first && holding == 0) {
            lastCut = i;
            bytesAtCut = bytes;
        }
        bytes += outlines[i].bytes;
        if (bytes > maxBytes && lastCut > first) {
            ranges.emplace_back(first, lastCut);
            first = lastCut;
            bytes -= bytesAtCut;
        }
        holding += held[i];
    }
    ranges.emplace_back(first, count);
    if (ranges.size() == 1)
        return {path};
    std::vector<QPainterPath> out;
    out.reserve(ranges.size());
    for (const auto &[from, end] : ranges) {
        QPainterPath piece = outlinePath(path, outlines[from].first, outlines[end - 1].end);
        piece.setFillRule(path.fillRule());
        out.push_back(std::move(piece));
    }
    return out;
}

} // namespace pictavo::SvgPathPieces
