/*
 * Turns the measured lines of a text into the outline of its background box. perLineBoxRects makes
 * one rectangle per line, and textBoxPath joins them by style into a united polygon, one
 * rectangle, capsules or merged groups of neighbouring lines. Both polygon routes sort the
 * rectangles by top, trace their edges clockwise into a point list, drop redundant points and
 * round the corners that are left. The functions that sort rectangles before tracing work on their
 * own copies, so the caller's list keeps its order.
 */
#include "document/text/TextBoxOutlines.h"

#include "document/text/CornerPath.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <algorithm>
#include <cmath>

namespace pictavo::TextBoxOutlines {

namespace {

// Twice the signed area of the triangle a, p, b: near zero when p lies on the line through the
// other two.
double cross3(QPointF a, QPointF p, QPointF b) {
    const QPointF u = p - a, v = b - p;
    return u.x() * v.y() - u.y() * v.x();
}

double dist(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Drops near-duplicate points, a closing repeat of the first point and collinear points.
Polygon cleaned(const Polygon &points) {
    // Duplicates go before the collinear test, because a repeated neighbour gives a zero cross
    // product and would make a real corner look straight.
    Polygon kept;
    for (const QPointF &p : points)
        if (kept.empty() || dist(p, kept.back()) > 0.01)
            kept.push_back(p);
    // The outline closes itself, so a last point on top of the first would add an edge of no
    // length.
    while (kept.size() >= 2 && dist(kept.back(), kept.front()) <= 0.01)
        kept.pop_back();
    // Each point is judged against its neighbours in kept, not against what is already in out. A
    // flat outline can leave fewer than three points, which the callers test for.
    Polygon out;
    const std::size_t n = kept.size();
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(cross3(kept[(i + n - 1) % n], kept[i], kept[(i + 1) % n])) > 0.01)
            out.push_back(kept[i]);
    return out;
}

// The rounded path of an already cleaned polygon (at least three points).
QPainterPath roundCleaned(const Polygon &pts, double radius, const RadiusAt &radiusAt) {
    QPainterPath path;
    const std::size_t n = pts.size();
    // Starting in the middle of the closing edge leaves the first corner free to be rounded like
    // the others.
    path.moveTo((pts[n - 1] + pts[0]) / 2);
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = pts[(i + n - 1) % n], p = pts[i], b = pts[(i + 1) % n];
        double r = radius;
        if (radiusAt)
            if (const auto own = radiusAt(p))
                r = *own;
        // Two arcs share each edge, so neither may take more than half of it, less 0.1 to keep
        // them apart. Edges of 10 and 30 with radius 8 give 4.9. A radius from radiusAt is limited
        // the same way, and a very short edge gives 0.
        r = std::max(0.0, std::min(r, std::min(dist(p, a), dist(b, p)) / 2 - 0.1));
        CornerPath::appendTangentArc(path, p, b, r);
    }
    path.closeSubpath();
    return path;
}

// Needs at least one rectangle, since it starts from the first.
QRectF unionOf(const std::vector<QRectF> &rects) {
    QRectF u = rects.front();
    for (const QRectF &r : rects)
        u = u.united(r);
    return u;
}

// The sort is stable, so boxes with equal tops keep their order.
void sortByTop(std::vector<QRectF> &rects) {
    std::stable_sort(rects.begin(), rects.end(),
                     [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
}

} // namespace

std::vector<QRectF> perLineBoxRects(QPointF origin, const TextMetrics &m, std::int64_t align,
                                    double padX, double padY, std::int64_t style) {
    using TextLineSetting::ascender;
    using TextLineSetting::descender;
    // The descender is negative below the baseline, so the subtraction adds both extents. This
    // font height is used only when the metrics bring no text height.
    const double th =
        m.textH > 0 ? m.textH : std::max(std::ceil(ascender(m.font) - descender(m.font)), 1.0);
    const double as = m.ascent > 0 ? m.ascent : ascender(m.font);
    const double c0 = (ascender(m.font) + descender(m.font)) / 2;
    std::vector<QRectF> rects;
    for (std::size_t i = 0; i < m.lineWidths.size(); ++i) {
        // An empty or very narrow line still gets a box: with th = 20 it is 4 wide before padding.
        // Aligning the widened value keeps that box flush with the others.
        const double v = std::max(m.lineWidths[i], 0.2 * th);
        const double offset = textAlignOffset(align, m.blockW, v);
        // c is the height of the box centre above the baseline. The middle of ascender and
        // descender stands in for lines that are empty or have next to no ink, such as spaces.
        double c = c0;
        const QString text = i < m.lines.size() ? m.lines[i] : QString();
        if (!text.isEmpty()) {
            const StyledLine line =
                m.attrLines && i < m.attrLines->size() ? (*m.attrLines)[i] : StyledLine{text, {}};
            const TextAttrs base = TextLayout::textAttrs(m.font, m.attrLines ? 0 : m.kern);
            const QRectF ink = TextGlyphOutlines::lineGlyphPath(line, base).boundingRect();
            // The glyph path has its baseline at 0 with y down, so ink from -14 to 0 gives c = 7.
            if (ink.height() > 0.5)
                c = -ink.center().y(); // y up, above the baseline
        }
        rects.emplace_back(origin.x() + offset - padX,
                           origin.y() + as + m.lineH * double(i) - c - th / 2, v + 2 * padX, th);
    }
    if (rects.empty())
        return rects;
    // Styles 2 and 3 pad every line and then even out the gaps between them; the other styles pad
    // only the top and bottom of the whole block.
    if (style == 2 || style == 3) {
        for (QRectF &r : rects)
            r.adjust(0, -padY, 0, padY);
        const double g = m.lineH - th - 2 * padY;
        // The gap is pushed away from zero so that neighbours clearly overlap or clearly part.
        // With lineH 24 and th 20, padY 6 gives -8, which stays, and padY 1 gives 2, which becomes
        // 4. An overlap of at least 4 also passes the overlap test in unionOrthoPolygons.
        const double gap = g < 1 ? std::min(g, -4.0) : std::max(g, 4.0);
        // Ink centres differ from line to line, so facing edges are reset around their midpoint. A
        // bottom of 40 and a top of 36 with gap -8 become 42 and 34.
        for (std::size_t i = 0; i + 1 < rects.size(); ++i) {
            const double mid = (rects[i].bottom() + rects[i + 1].top()) / 2;
            rects[i].setBottom(mid - gap / 2);
            rects[i + 1].setTop(mid + gap / 2);
        }
    } else {
        rects.front().setTop(rects.front().top() - padY);
        rects.back().setBottom(rects.back().bottom() + padY);
    }
    return rects;
}

// A step narrower than two radii has no room for its two arcs, so both edges move to the outer one
// and boxes only ever grow. Neighbours in the list are taken as neighbours on the page, so the
// list must be in order from top to bottom.
void snapNarrowSteps(std::vector<QRectF> &rects, double radius) {
    if (rects.size() < 2 || !(radius > 0))
        return;
    const double limit = 2 * radius;
    // A snap can open a new narrow step towards the box before it, so sweeps repeat until one
    // changes nothing, up to a fixed cap. With radius 8, left edges 30, 20, 10 become 20, 10, 10
    // and then 10, 10, 10.
    for (std::size_t sweep = 0; sweep < rects.size() + 2; ++sweep) {
        bool changed = false;
        for (std::size_t i = 0; i + 1 < rects.size(); ++i) {
            QRectF &a = rects[i], &b = rects[i + 1];
            if (a.left() != b.left() && std::abs(a.left() - b.left()) < limit) {
                const double l = std::min(a.left(), b.left());
                a.setLeft(l);
                b.setLeft(l);
                changed = true;
            }
            if (a.right() != b.right() && std::abs(a.right() - b.right()) < limit) {
                const double r = std::max(a.right(), b.right());
                a.setRight(r);
                b.setRight(r);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
}

std::vector<Polygon> unionOrthoPolygons(std::vector<QRectF> rects, double radius) {
    std::vector<Polygon> out;
    if (rects.empty())
        return out;
    sortByTop(rects);
    std::vector<std::vector<QRectF>> groups{{rects.front()}};
    // The lowest bottom so far, not that of the last box, because a tall box can reach past later
    // ones.
    double lowest = rects.front().bottom();
    for (std::size_t i = 1; i < rects.size(); ++i) {
        // Boxes join only when they overlap by more than 1; boxes that merely touch start a new
        // polygon.
        if (rects[i].top() - lowest < -1) {
            groups.back().push_back(rects[i]);
            lowest = std::max(lowest, rects[i].bottom());
        } else {
            groups.push_back({rects[i]});
            lowest = rects[i].bottom();
        }
    }
    struct Band {
        double y0, y1, l, r;
    };
    for (auto &group : groups) {
        snapNarrowSteps(group, radius);
        std::vector<double> ys;
        for (const QRectF &r : group) {
            ys.push_back(r.top());
            ys.push_back(r.bottom());
        }
        // With every top and bottom as a boundary, no box begins or ends inside a band, so testing
        // the band's middle settles the whole band.
        std::sort(ys.begin(), ys.end());
        ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
        std::vector<Band> bands;
        for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
            const double y0 = ys[k], y1 = ys[k + 1], mid = (y0 + y1) / 2;
            bool covered = false;
            double l = 0, r = 0;
            for (const QRectF &rect : group) {
                // Only the outermost edges are kept, so a sideways gap between two boxes in one
                // band is filled.
                if (rect.top() <= mid && mid <= rect.bottom()) {
                    l = covered ? std::min(l, rect.left()) : rect.left();
                    r = covered ? std::max(r, rect.right()) : rect.right();
                    covered = true;
                }
            }
            if (!covered)
                continue;
            // A band with the same sides as the one above extends it, which saves points in the
            // middle of a straight edge.
            if (!bands.empty() && std::abs(bands.back().l - l) <= 0.01 &&
                std::abs(bands.back().r - r) <= 0.01 && std::abs(bands.back().y1 - y0) <= 0.01) {
                bands.back().y1 = y1;
                continue;
            }
            bands.push_back({y0, y1, l, r});
        }
        if (bands.empty())
            continue;
        // Down the right side and back up the left. Where two bands differ in width, the end of
        // one and the start of the next form the horizontal step.
        Polygon poly;
        for (const Band &b : bands) {
            poly.emplace_back(b.r, b.y0);
            poly.emplace_back(b.r, b.y1);
        }
        for (auto it = bands.rbegin(); it != bands.rend(); ++it) {
            poly.emplace_back(it->l, it->y1);
            poly.emplace_back(it->l, it->y0);
        }
        out.push_back(std::move(poly));
    }
    return out;
}

std::optional<std::array<QPointF, 4>> outerCorners(const std::vector<QPointF> &points) {
    if (points.empty())
        return std::nullopt;
    double top = points.front().y(), bottom = top;
    for (const QPointF &p : points) {
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    double tl = INFINITY, tr = -INFINITY, bl = INFINITY, br = -INFINITY;
    for (const QPointF &p : points) {
        // Points within 0.5 of the extreme height count as part of that row, while the corner
        // returned takes the exact extreme.
        if (std::abs(p.y() - top) <= 0.5) {
            tl = std::min(tl, p.x());
            tr = std::max(tr, p.x());
        }
        if (std::abs(p.y() - bottom) <= 0.5) {
            bl = std::min(bl, p.x());
            br = std::max(br, p.x());
        }
    }
    return std::array<QPointF, 4>{QPointF(tl, top), QPointF(tr, top), QPointF(br, bottom),
                                  QPointF(bl, bottom)};
}

QPainterPath roundedOrthoPath(const Polygon &points, double radius, const RadiusAt &radiusAt) {
    const Polygon pts = cleaned(points);
    if (pts.size() < 3)
        return {};
    return roundCleaned(pts, radius, radiusAt);
}

QPainterPath mergedContiguousBoxPath(std::vector<QRectF> rects, double radius) {
    if (rects.empty())
        return {};
    if (rects.size() == 1)
        return CornerPath::roundedRect(rects.front(), radius);
    sortByTop(rects);
    // The outline traced below needs each bottom to equal the next top, so that the join is a
    // purely horizontal step.
    for (std::size_t j = 0; j + 1 < rects.size(); ++j) {
        const double mid = (rects[j].bottom() + rects[j + 1].top()) / 2;
        rects[j].setBottom(mid);
        rects[j + 1].setTop(mid);
    }
    Polygon pts{rects.front().topLeft(), rects.front().topRight()};
    for (std::size_t j = 0; j < rects.size(); ++j) {
        pts.push_back(rects[j].bottomRight());
        if (j + 1 < rects.size())
            pts.push_back(rects[j + 1].topRight());
    }
    pts.push_back(rects.back().bottomLeft());
    // Testing before the decrement lets the unsigned index reach 0 without wrapping in the body.
    for (std::size_t j = rects.size(); j-- > 0;) {
        pts.push_back(rects[j].topLeft());
        if (j > 0)
            pts.push_back(rects[j - 1].bottomLeft());
    }
    const Polygon clean = cleaned(pts);
    // Boxes too flat to leave three corners fall back on their bounding rectangle.
    if (clean.size() < 3)
        return CornerPath::roundedRect(unionOf(rects), radius);
    return roundCleaned(clean, radius, nullptr);
}

QPainterPath mergedLineBoxPath(std::vector<QRectF> rects, double radius) {
    QPainterPath out;
    if (rects.empty())
        return out;
    sortByTop(rects);
    // Gaps up to this size are bridged: radius 10 allows 6, and small radii still allow 2.
    const double joinGap = std::max(2.0, 0.6 * radius);
    std::vector<std::vector<QRectF>> groups{{rects.front()}};
    for (std::size_t i = 1; i < rects.size(); ++i) {
        if (rects[i].top() - groups.back().back().bottom() <= joinGap)
            groups.back().push_back(rects[i]);
        else
            groups.push_back({rects[i]});
    }
    for (auto &g : groups)
        out.addPath(mergedContiguousBoxPath(std::move(g), radius));
    return out;
}

QPainterPath textBoxPath(std::int64_t style, const std::vector<QRectF> &rects, double radius,
                         const std::optional<std::vector<double>> &outerRadii) {
    QPainterPath out;
    if (rects.empty())
        return out;
    // The four radii go in the order of outerCorners, from top left clockwise. A list of another
    // length is ignored, and styles other than 1 and 2 do not use it.
    const bool haveOuter = outerRadii && outerRadii->size() == 4;
    // Half the shorter side rounds the ends fully, whatever the radius passed in.
    if (style == 3) {
        for (const QRectF &r : rects)
            out.addPath(CornerPath::roundedRect(r, std::min(r.width(), r.height()) / 2));
        return out;
    }
    if (style == 2) {
        const std::vector<Polygon> polygons = unionOrthoPolygons(rects, radius);
        RadiusAt radiusAt;
        if (haveOuter) {
            // Corners are sought over all polygons together, so the separate radii reach only the
            // corners of the whole block and inner corners keep the common radius.
            std::vector<QPointF> all;
            for (const Polygon &p : polygons)
                all.insert(all.end(), p.begin(), p.end());
            if (const auto corners = outerCorners(all)) {
                const std::vector<double> radii = *outerRadii;
                // Corners and radii are captured by copy because the function is called after this
                // block has ended.
                radiusAt = [corners = *corners, radii](QPointF p) -> std::optional<double> {
                    for (int k = 0; k < 4; ++k)
                        if (std::abs(p.x() - corners[k].x()) <= 0.5 &&
                            std::abs(p.y() - corners[k].y()) <= 0.5)
                            return std::max(radii[k], 0.0);
                    return std::nullopt;
                };
            }
        }
        for (const Polygon &p : polygons)
            out.addPath(roundedOrthoPath(p, radius, radiusAt));
        return out;
    }
    if (style == 1) {
        const QRectF u = unionOf(rects);
        if (haveOuter) {
            std::vector<double> radii;
            for (double r : *outerRadii)
                radii.push_back(std::max(r, 0.0));
            return CornerPath::cornerPath(u, {}, radii, 0);
        }
        return CornerPath::roundedRect(u, radius);
    }
    return mergedLineBoxPath(rects, radius);
}

} // namespace pictavo::TextBoxOutlines
