/*
 * Draws box-drawing characters and powerline separators in device pixels, so that strokes meet
 * their neighbours at the cell edges. draw maps the painter to pixels and chooses a routine by
 * code point; drawInPixels expects a painter already in pixels and accepts only characters made of
 * plain boxes. Both take their sizes from cellPixels and pass lines and dashes to drawBoxes, so
 * the two paths compute the same boxes. Canvas carries the painter, cell size and colour to the
 * helpers; only the boxes apply its `at` offset, while curves and diagonals rely on the painter's
 * translation.
 */
#include "terminal/view/draw/BoxDrawingRenderer.h"

#include "terminal/view/draw/BoxLineArms.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::term {

namespace {

// Rounds halves away from zero.
long roundAway(double v) {
    return std::lround(v);
}

// One call's drawing surface: the painter is in pixels, the cell's top-left corner at `at`.
struct Canvas {
    QPainter &p;
    int W = 1;
    int H = 1;
    int minThickness = 1;
    double scale = 1;
    QColor color;
    QPoint at;

    // Fills the pixel box x0..x1 × y0..y1 clamped to the cell.
    void box(int x0, int y0, int x1, int y1) const {
        x0 = std::clamp(x0, 0, W);
        x1 = std::clamp(x1, 0, W);
        y0 = std::clamp(y0, 0, H);
        y1 = std::clamp(y1, 0, H);
        // Boxes that are empty, reversed or wholly outside the cell draw nothing, so callers need
        // not test for them.
        if (x1 <= x0 || y1 <= y0)
            return;
        p.fillRect(QRect(at.x() + x0, at.y() + y0, x1 - x0, y1 - y0), color);
    }
    void hline(int x1, int x2, int y, int thickness) const { box(x1, y, x2, y + thickness); }
    void vline(int y1, int y2, int x, int thickness) const { box(x, y1, x + thickness, y2); }
};

// Draws up to four arms, each from its cell edge to a meeting point that depends on the other
// arms' weights. A double arm is two light strips with a gap one light stroke wide between them.
void linesChar(const BoxLineArms &a, const Canvas &c, int baseThickness) {
    const int W = c.W, H = c.H;
    const int L = std::max({1, baseThickness, c.minThickness});
    const int K = 2 * L;

    // Whole-number halves keep edges on pixels. With H = 20 and L = 2 the light stroke covers 9 to
    // 11, the heavy one 8 to 12, and the double one spans 7 to 13 with its gap at 9 to 11. An odd
    // remainder falls below or to the right.
    const int lightTop = std::max(H - L, 0) / 2, lightBottom = std::min(lightTop + L, H);
    const int heavyTop = std::max(H - K, 0) / 2, heavyBottom = std::min(heavyTop + K, H);
    const int doubleTop = std::max(lightTop - L, 0), doubleBottom = std::min(lightBottom + L, H);
    const int lightLeft = std::max(W - L, 0) / 2, lightRight = std::min(lightLeft + L, W);
    const int heavyLeft = std::max(W - K, 0) / 2, heavyRight = std::min(heavyLeft + K, W);
    const int doubleLeft = std::max(lightLeft - L, 0), doubleRight = std::min(lightRight + L, W);

    using W8 = ArmWeight;
    auto either = [](W8 x, W8 y, W8 w) { return x == w || y == w; };

    // Where an arm ends and its opposite starts, from the arms crossing them.
    struct Stroke {
        int start, end; // light, heavy and double outer edges along the crossing axis
    };
    // Returns where the upper or left arm ends, then where the lower or right arm starts. An end
    // beyond the start means that both arms run through the crossing and overlap there.
    auto join = [&](ArmWeight crossA, ArmWeight crossB, ArmWeight before, ArmWeight after,
                    Stroke light, Stroke heavy, Stroke double_) -> std::pair<int, int> {
        // Next to a heavy crossing arm, both arms reach its far edge, which leaves no notch at
        // corners.
        if (either(crossA, crossB, W8::heavy))
            return {heavy.end, heavy.start};
        // Unequal arms between matching crossings: with no crossing they overlap across the light
        // stroke's width, so a light half meets a heavy half without a hole. With a crossing they
        // stop at the light stroke's edges: in U+251C the right arm starts where the vertical
        // stroke ends.
        if (crossA == crossB && before != after)
            return crossA == W8::none ? std::pair{light.end, light.start}
                                      : std::pair{light.start, light.end};
        // Arms beside a double crossing run to its far outer edge, closing the outside of a
        // corner.
        if (either(crossA, crossB, W8::double_))
            return {double_.end, double_.start};
        return {light.end, light.start};
    };
    const auto [upEnd, downStart] = join(a.left, a.right, a.up, a.down, {lightTop, lightBottom},
                                         {heavyTop, heavyBottom}, {doubleTop, doubleBottom});
    const auto [leftEnd, rightStart] = join(a.up, a.down, a.left, a.right, {lightLeft, lightRight},
                                            {heavyLeft, heavyRight}, {doubleLeft, doubleRight});

    // Takes light and heavy only; the callers handle double arms first.
    auto vertical = [&](W8 w, int y1, int y2) {
        if (w == W8::heavy)
            c.vline(y1, y2, heavyLeft, heavyRight - heavyLeft);
        else
            c.vline(y1, y2, lightLeft, lightRight - lightLeft);
    };
    auto horizontal = [&](W8 w, int x1, int x2) {
        if (w == W8::heavy)
            c.hline(x1, x2, heavyTop, heavyBottom - heavyTop);
        else
            c.hline(x1, x2, lightTop, lightBottom - lightTop);
    };

    // Each strip of a double arm stops at the inner edge when the arm on its side is double too,
    // which keeps the gap open through the turn. In U+2557 the left arm's lower strip ends at
    // lightLeft, while its upper strip runs on to doubleRight.
    if (a.up == W8::double_) {
        c.box(doubleLeft, 0, lightLeft, a.left == W8::double_ ? lightTop : upEnd);
        c.box(lightRight, 0, doubleRight, a.right == W8::double_ ? lightTop : upEnd);
    } else if (a.up != W8::none) {
        vertical(a.up, 0, upEnd);
    }
    if (a.right == W8::double_) {
        c.box(a.up == W8::double_ ? lightRight : rightStart, doubleTop, W, lightTop);
        c.box(a.down == W8::double_ ? lightRight : rightStart, lightBottom, W, doubleBottom);
    } else if (a.right != W8::none) {
        horizontal(a.right, rightStart, W);
    }
    if (a.down == W8::double_) {
        c.box(doubleLeft, a.left == W8::double_ ? lightBottom : downStart, lightLeft, H);
        c.box(lightRight, a.right == W8::double_ ? lightBottom : downStart, doubleRight, H);
    } else if (a.down != W8::none) {
        vertical(a.down, downStart, H);
    }
    if (a.left == W8::double_) {
        c.box(0, doubleTop, a.up == W8::double_ ? lightLeft : leftEnd, lightTop);
        c.box(0, lightBottom, a.down == W8::double_ ? lightLeft : leftEnd, doubleBottom);
    } else if (a.left != W8::none) {
        horizontal(a.left, 0, leftEnd);
    }
}

// A cell too short for `count` dashes gets one solid centred line of the base thickness.
void solidFallback(bool horizontal, int baseThickness, const Canvas &c) {
    const int t = std::max(1, baseThickness);
    if (horizontal)
        c.hline(0, c.W, std::max(c.H - t, 0) / 2, t);
    else
        c.vline(0, c.H, std::max(c.W - t, 0) / 2, t);
}

void dashes(bool horizontal, int count, int thickness, int desiredGap, const Canvas &c,
            int baseThickness) {
    if (count < 2 || count > 4)
        return;
    const int S = horizontal ? c.W : c.H;
    // Each dash and each gap needs at least one pixel.
    if (S < 2 * count) {
        solidFallback(horizontal, baseThickness, c);
        return;
    }
    // Gaps take at most half the length. S = 20 with three dashes and a desired gap of 4 gives a
    // gap of 3 and dashes of 4, 4 and 3: the two spare pixels go to the first dashes.
    const int gap = std::min(S / (2 * count), desiredGap);
    const int dash = (S - count * gap) / count;
    const int extra = (S - count * gap) % count;
    // Horizontal dashes start half a gap in, so the rest of that gap at the right edge joins the
    // next cell's start: 2 + 1 pixels in the example above. Vertical ones start at the top edge
    // and leave a whole gap at the bottom.
    int at = horizontal ? gap / 2 : 0;
    for (int i = 0; i < count; ++i) {
        const int length = dash + (i < extra ? 1 : 0);
        if (horizontal)
            c.hline(at, at + length, std::max(c.H - thickness, 0) / 2, thickness);
        else
            c.vline(at, at + length, std::max(c.W - thickness, 0) / 2, thickness);
        at += length + gap;
    }
}

// Corners: 0 up-left, 1 up-right, 2 down-left, 3 down-right.
void arc(int corner, int thickness, const Canvas &c) {
    const int t = std::max(1, thickness);
    // The integer half matches strokeTop, so the curve's centre line lies in the middle of the
    // straight stroke.
    const double cy = t / 2.0 + std::max(c.H - t, 0) / 2;
    const double cx = t / 2.0 + std::max(c.W - t, 0) / 2;
    const int side = std::min(c.W, c.H);
    // The radius is 0.3 of the shorter side, capped so that the ring's outer edge stays within
    // half that side.
    const double r = std::min(0.3 * side, std::max(side / 2.0 - t / 2.0, 0.0));
    const bool up = corner == 0 || corner == 1;
    const bool left = corner == 0 || corner == 2;
    const int strokeLeft = std::max(c.W - t, 0) / 2, strokeTop = std::max(c.H - t, 0) / 2;

    // The straight parts are rounded towards the curve, so no gap opens where they meet it.
    if (up)
        c.vline(0, int(std::ceil(cy - r)), strokeLeft, t);
    else
        c.vline(int(std::floor(cy + r)), c.H, strokeLeft, t);
    if (left)
        c.hline(0, int(std::ceil(cx - r)), strokeTop, t);
    else
        c.hline(int(std::floor(cx + r)), c.W, strokeTop, t);

    const double outer = r + t / 2.0;
    if (outer <= 0)
        return;
    const double inner = std::max(r - t / 2.0, 0.0);
    // The centre lies one radius from the strokes' crossing towards the named corner, which makes
    // the ring touch both centre lines.
    const QPointF centre(left ? cx - r : cx + r, up ? cy - r : cy + r);
    // The quadrant of the ring that faces the middle of the cell.
    const QRectF clip(left ? centre.x() : 0, up ? centre.y() : 0,
                      left ? c.W - centre.x() : centre.x(), up ? c.H - centre.y() : centre.y());

    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing, true);
    c.p.setClipRect(clip, Qt::IntersectClip);
    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    // Odd-even filling leaves the inner circle open. Without an inner radius the shape is a plain
    // disc.
    if (inner > 0) {
        ring.addEllipse(centre, inner, inner);
        ring.setFillRule(Qt::OddEvenFill);
    } else {
        ring.setFillRule(Qt::WindingFill);
    }
    c.p.fillPath(ring, c.color);
    c.p.restore();
}

QPen strokePen(const Canvas &c, double width) {
    QPen pen(c.color, width);
    // Flat caps add no length of their own, so diagonal lengthens its line itself.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// From the corner `from` to the corner `to`, stretched half a pixel step past both.
void diagonal(QPointF from, QPointF to, int lightThickness, const Canvas &c) {
    double width = std::max(lightThickness, c.minThickness);
    if (width > 1)
        width += 1;
    // The longer side advances by 1 and the other follows the cell's slope: a 10 × 20 cell gives
    // (0.5, 1). Half of it is added at each end, so the flat ends fall outside the corners.
    const QPointF step = c.W >= c.H ? QPointF(1, double(c.H) / c.W) : QPointF(double(c.W) / c.H, 1);
    const QPointF direction((to.x() > from.x() ? 1 : -1) * step.x(),
                            (to.y() > from.y() ? 1 : -1) * step.y());
    const bool wasAntialiased = c.p.testRenderHint(QPainter::Antialiasing);
    c.p.setRenderHint(QPainter::Antialiasing, true);
    c.p.setPen(strokePen(c, width));
    c.p.drawLine(from - direction / 2, to + direction / 2);
    // Only the hint is put back here; the pen stays set until draw restores the painter.
    c.p.setRenderHint(QPainter::Antialiasing, wasAntialiased);
}

void powerlineChar(char32_t codePoint, int lightThickness, const Canvas &c) {
    const double W = c.W, H = c.H;
    const double width = std::max(lightThickness, c.minThickness);
    c.p.save();
    c.p.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    const bool pointsRight = codePoint == 0xE0B0 || codePoint == 0xE0B1;
    switch (codePoint) {
    case 0xE0B0:
    case 0xE0B1:
    case 0xE0B2:
    case 0xE0B3: {
        // The flat side lies on one cell edge and the tip halfway up the opposite one.
        const double back = pointsRight ? 0 : W, tip = pointsRight ? W : 0;
        path.moveTo(back, 0);
        path.lineTo(tip, H / 2);
        path.lineTo(back, H);
        break;
    }
    case 0xE0B4:
    case 0xE0B5:
        // The ellipse is two cells wide and centred on the left edge; the clip below keeps its
        // right half. The next case mirrors this on the right edge.
        path.addEllipse(QRectF(-W, 0, 2 * W, H));
        break;
    case 0xE0B6:
    case 0xE0B7:
        path.addEllipse(QRectF(0, 0, 2 * W, H));
        break;
    default:
        break;
    }
    c.p.setClipRect(QRectF(0, 0, W, H), Qt::IntersectClip);
    const bool filled =
        codePoint == 0xE0B0 || codePoint == 0xE0B2 || codePoint == 0xE0B4 || codePoint == 0xE0B6;
    // Solid shapes are closed and filled. The others stay open, so the triangular ones are stroked
    // as a chevron without a back edge.
    if (filled) {
        path.closeSubpath();
        c.p.fillPath(path, c.color);
    } else {
        c.p.strokePath(path, strokePen(c, width));
    }
    c.p.restore();
}

} // namespace

// True for characters drawn entirely as filled pixel boxes: lines with arms and dashed lines.
// Arcs, diagonals and powerline shapes need antialiasing and are left out.
bool BoxDrawingRenderer::boxesOnly(char32_t cp) {
    return BoxLineArms::of(cp) || (cp >= 0x2504 && cp <= 0x250B) || (cp >= 0x254C && cp <= 0x254F);
}

bool BoxDrawingRenderer::handles(char32_t cp) {
    return (cp >= 0x2500 && cp <= 0x257F) || (cp >= 0xE0B0 && cp <= 0xE0B7);
}

namespace {

// Sizes of one cell's drawing in pixels: the cell, the least line thickness, the light and heavy
// line thicknesses.
struct CellPixels {
    int W, H, m, L, K;
};

// Sizes never fall below one pixel. A cell 8.4 wide at scale 2 becomes 17 pixels, and a base
// thickness of 1 is raised to 2, so heavy lines are 4.
CellPixels cellPixels(QSizeF cellSize, double scale, int baseThicknessPx) {
    const int W = int(std::max(1L, roundAway(cellSize.width() * scale)));
    const int H = int(std::max(1L, roundAway(cellSize.height() * scale)));
    const int m = int(std::max(1L, roundAway(scale)));
    const int L = std::max(baseThicknessPx, m);
    return {W, H, m, L, 2 * L};
}

void drawBoxes(char32_t cp, const Canvas &c, const CellPixels &px, int baseThicknessPx) {
    if (auto arms = BoxLineArms::of(cp)) {
        linesChar(*arms, c, baseThicknessPx);
    } else if (cp >= 0x2504 && cp <= 0x250B) {
        // Code points come in light and heavy pairs that alternate between horizontal and
        // vertical: U+2506 gives 1 and is vertical, U+2509 gives 2 and is horizontal, heavy and
        // has four dashes.
        const bool horizontal = ((cp - 0x2504) / 2) % 2 == 0;
        const int count = cp < 0x2508 ? 3 : 4;
        const int thickness = (cp % 2 == 0) ? px.L : px.K;
        dashes(horizontal, count, thickness, std::max(4, px.L), c, baseThicknessPx);
    } else if (cp >= 0x254C && cp <= 0x254F) {
        const bool horizontal = cp <= 0x254D;
        const int thickness = (cp == 0x254C || cp == 0x254E) ? px.L : px.K;
        dashes(horizontal, 2, thickness, cp == 0x254C ? px.L : px.K, c, baseThicknessPx);
    }
}

} // namespace

void BoxDrawingRenderer::draw(char32_t cp, QPainter &painter, QPointF cellOrigin, QSizeF cellSize,
                              double scale, const QColor &color, int baseThicknessPx) {
    // Also keeps the division by scale below from meeting zero.
    if (!handles(cp) || scale <= 0)
        return;
    const CellPixels px = cellPixels(cellSize, scale, baseThicknessPx);
    const int W = px.W, H = px.H, L = px.L;

    painter.save();
    painter.translate(cellOrigin);
    // Cancels a painter scale of the same factor, so that one unit is one device pixel.
    painter.scale(1 / scale, 1 / scale);
    painter.setPen(Qt::NoPen);
    const Canvas c{painter, W, H, px.m, scale, color, QPoint()};

    if (BoxDrawingRenderer::boxesOnly(cp)) {
        drawBoxes(cp, c, px, baseThicknessPx);
    } else if (cp >= 0x256D && cp <= 0x2570) {
        // Indexed from U+256D, whose arms go down and right, hence corner 3.
        static constexpr int corners[] = {3, 2, 0, 1};
        arc(corners[cp - 0x256D], L, c);
    } else if (cp >= 0x2571 && cp <= 0x2573) {
        // U+2573 passes both tests and gets both diagonals.
        if (cp != 0x2572)
            diagonal(QPointF(W, 0), QPointF(0, H), L, c);
        if (cp != 0x2571)
            diagonal(QPointF(0, 0), QPointF(W, H), L, c);
    } else if (cp >= 0xE0B0 && cp <= 0xE0B7) {
        powerlineChar(cp, L, c);
    }
    painter.restore();
}

bool BoxDrawingRenderer::drawInPixels(char32_t cp, QPainter &painter, QPoint cellTopLeft,
                                      QSizeF cellSize, double scale, const QColor &color,
                                      int baseThicknessPx) {
    // False means nothing was drawn, and the caller has to use another way.
    if (!BoxDrawingRenderer::boxesOnly(cp) || scale <= 0)
        return false;
    const CellPixels px = cellPixels(cellSize, scale, baseThicknessPx);
    // Needs no save and restore: the boxes are filled with an explicit colour and leave the
    // painter's state alone.
    drawBoxes(cp, Canvas{painter, px.W, px.H, px.m, scale, color, cellTopLeft}, px,
              baseThicknessPx);
    return true;
}

} // namespace pictavo::term
