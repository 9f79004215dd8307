/*
 * Produces the vector outlines of an annotation's text from the lines measured in TextMetrics.
 * textGlyphPath picks the route: vertical columns, glyphs along a baseline curve, coloured style
 * runs or plain horizontal text. Each route shapes its text with TextLineSetting::setLine and then
 * places it glyph by glyph. Plain text goes through one shared walk that also feeds placedGlyphs
 * and lineGlyphPlacements, so glyphs reported singly land where the full path has them. The
 * combined paths use the winding fill rule, so overlapping glyphs wound the same way stay filled.
 */
#include "document/text/TextGlyphOutlines.h"

#include "document/Annotation.h"
#include "document/text/GlyphFace.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QStringView>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace pictavo::TextGlyphOutlines {

using TextLineSetting::ascender;

namespace {

// Glyph j of a run placed by `place`: the face's outline scaled to the run's size (y down),
// slanted by `obliqueness` about the baseline when not 0.
void addGlyph(QPainterPath &out, const SetGlyphRun &run, std::size_t j, double obliqueness,
              const QTransform &place) {
    if (place.type() <= QTransform::TxTranslate) {
        // Moved, not re-made: the sized outline is cached.
        const GlyphFace::SizedOutline sized =
            run.face->sizedOutline(run.glyphs[j], run.size, obliqueness);
        if (!sized.path.isEmpty())
            out.addPath(sized.path.translated(place.dx(), place.dy()));
        return;
    }
    const QPainterPath outline = run.face->outline(run.glyphs[j]);
    if (outline.isEmpty())
        return;
    // Converts font units to the run's size: 2048 units per em at size 16 give 1/128.
    const double s = run.size / run.face->unitsPerEm();
    // Qt multiplies from left to right, so the glyph is scaled and slanted before it is placed.
    // With y down, points above the baseline have negative y and move right: a slant of 0.2 shifts
    // a point 10 above by 2.
    out.addPath((QTransform(s, 0, -obliqueness * s, s, 0, 0) * place).map(outline));
}

// Decided run by run, because the runs of one line can have different faces and a face that is
// already italic must not be slanted twice.
double plainShear(const Annotation &a, const SetGlyphRun &run) {
    return a.isItalic && !run.face->italic() ? syntheticItalicShear : 0;
}

double widthAt(const TextMetrics &m, std::size_t i) {
    return i < m.lineWidths.size() ? m.lineWidths[i] : 0;
}

// Index of the first non-empty line, or absent.
std::optional<std::size_t> firstNonEmptyLine(const TextMetrics &m) {
    for (std::size_t i = 0; i < m.lines.size(); ++i)
        if (!m.lines[i].isEmpty())
            return i;
    return std::nullopt;
}

// Only a single UTF-16 unit can match, so a character with a combining mark or a surrogate pair is
// never in a set.
bool inSet(const QString &ch, const char16_t *set) {
    return ch.size() == 1 && QStringView(set).contains(ch.at(0));
}

// Calls `glyph(sized, dx, dy)` for every glyph with an outline of line `i` of a plain text (no
// runs, straight, horizontal), in the order textGlyphPath adds them: the glyph's sized outline
// and where it goes; `run(face)` opens each run of the set line.
template <typename OnGlyph, typename OnRun>
void forEachPlainGlyphOfLine(const Annotation &a, QPointF origin, const TextMetrics &m,
                             std::size_t i, const TextAttrs &attrs, double baseAscent,
                             OnGlyph glyph, OnRun onRun) {
    if (m.lines[i].isEmpty())
        return;
    const SetLine set = TextLineSetting::setLine(m.lines[i], attrs);
    const double x0 = origin.x() + textAlignOffset(a.textAlign, m.blockW, widthAt(m, i));
    const double y = origin.y() + baseAscent + m.lineH * double(i);
    for (const SetGlyphRun &run : set.runs) {
        // Reported before any glyph is looked at, so a run whose glyphs have no outline still
        // makes its face known.
        onRun(*run.face);
        const double shear = plainShear(a, run);
        for (std::size_t j = 0; j < run.glyphs.size(); ++j) {
            // Glyphs without an outline, such as spaces, are passed over, so callbacks can be
            // fewer than glyphs.
            const GlyphFace::SizedOutline sized =
                run.face->sizedOutline(run.glyphs[j], run.size, shear);
            if (!sized.path.isEmpty())
                glyph(sized, x0 + run.positions[j].x(), y);
        }
    }
}

// The same for every line, in order.
template <typename OnGlyph>
void forEachPlainGlyph(const Annotation &a, QPointF origin, const TextMetrics &m, OnGlyph glyph) {
    const double baseAscent = ascender(m.font);
    const TextAttrs attrs = TextLayout::textAttrs(m.font, m.kern);
    for (std::size_t i = 0; i < m.lines.size(); ++i)
        forEachPlainGlyphOfLine(a, origin, m, i, attrs, baseAscent, glyph, [](const GlyphFace &) {});
}

// Has to agree with the branches of textGlyphPath, or single glyphs would be reported for text
// drawn another way. A path mode without lines or without a usable baseline counts as straight
// text there too. The origin decides where a baseline lies but not whether there is one, so an
// empty point will do.
bool plainHorizontal(const Annotation &a, const TextMetrics &m) {
    if (a.vertical || !a.normalizedTextRuns().empty())
        return false;
    return a.textPathMode == 0 || m.lines.empty() || !textBaselinePath(a, QPointF(), m);
}

} // namespace

int arcSegmentCount(double sweep) {
    // Clamp in floating point first: a huge or non-finite sweep must not reach the integer.
    const double raw = sweep / (2 * std::numbers::pi) * 480;
    const double clamped = std::isnan(raw) ? 0 : std::clamp(raw, 0.0, 720.0);
    // A full turn gives 504 segments and a quarter turn 144; short arcs are raised to 48 and long
    // ones stop at 720.
    return std::clamp(static_cast<int>(clamped) + 24, 48, 720);
}

// The line starts at x = 0 with its baseline at y = 0 and no alignment applied. perLineBoxRects
// relies on this when it reads the ink's height above the baseline.
QPainterPath lineGlyphPath(const StyledLine &line, const TextAttrs &base) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    const SetLine set = TextLineSetting::setLine(line, base);
    for (const SetGlyphRun &run : set.runs)
        for (std::size_t j = 0; j < run.glyphs.size(); ++j)
            addGlyph(out, run, j, run.obliqueness,
                     QTransform::fromTranslate(run.positions[j].x(), 0));
    return out;
}

QPainterPath textGlyphPath(const Annotation &a, QPointF origin, const TextMetrics &m) {
    // The order of these tests is the precedence: vertical setting wins over a path, and a path
    // wins over style runs.
    if (a.vertical)
        return textGlyphPathVertical(a, origin, m);
    if (a.textPathMode != 0 && !m.lines.empty())
        if (const auto baseline = textBaselinePath(a, origin, m))
            return textGlyphPathOnPath(a, *baseline, m);
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    // Colours are dropped here: the groups are joined into one path.
    if (!a.normalizedTextRuns().empty()) {
        for (const ColorPath &cp : textGlyphColorPaths(a, origin, m))
            out.addPath(cp.path);
        return out;
    }
    forEachPlainGlyph(a, origin, m,
                      [&](const GlyphFace::SizedOutline &sized, double dx, double dy) {
                          out.addPath(sized.path.translated(dx, dy));
                      });
    return out;
}

std::optional<std::vector<PlacedGlyph>> placedGlyphs(const Annotation &a, QPointF origin,
                                                     const TextMetrics &m) {
    // No value means the text is not plain and horizontal, while an empty list means plain text
    // without ink.
    if (!plainHorizontal(a, m))
        return std::nullopt;
    std::vector<PlacedGlyph> out;
    forEachPlainGlyph(
        a, origin, m, [&](const GlyphFace::SizedOutline &sized, double dx, double dy) {
            out.push_back({sized.path.translated(dx, dy), sized.controlRect.translated(dx, dy)});
        });
    return out;
}

std::optional<LinePlacements> lineGlyphPlacements(const Annotation &a, QPointF origin,
                                                  const TextMetrics &m, std::size_t line) {
    if (line >= m.lines.size() || !plainHorizontal(a, m))
        return std::nullopt;
    LinePlacements out;
    forEachPlainGlyphOfLine(
        a, origin, m, line, TextLayout::textAttrs(m.font, m.kern), ascender(m.font),
        [&](const GlyphFace::SizedOutline &sized, double dx, double dy) {
            // The outline is handed over unmoved with its offset beside it, unlike in
            // placedGlyphs, where it is already translated.
            out.glyphs.push_back({sized.path, sized.controlRect, QPointF(dx, dy)});
        },
        [&](const GlyphFace &face) { out.colour = out.colour || face.colour(); });
    return out;
}

std::vector<ColorPath> textGlyphColorPaths(const Annotation &a, QPointF origin,
                                           const TextMetrics &m) {
    std::vector<ColorPath> groups;
    const std::vector<TextStyleRun> runs = a.normalizedTextRuns();
    // Text without style runs yields no groups, so an empty result does not mean that there is
    // nothing to draw.
    if (runs.empty())
        return groups;
    const std::vector<QFont> fonts = TextLayout::runFonts(a, runs);
    // Styled lines are placed by the measured ascent when there is one, whereas the plain walk
    // uses the font's ascender.
    const double baseline = m.ascent > 0 ? m.ascent : ascender(m.font);
    std::vector<StyledLine> styled = TextLayout::styledLines(a, m.lines, runs, fonts);
    for (std::size_t i = 0; i < styled.size(); ++i) {
        // An empty line is skipped but still counts in i, so the lines after it keep their height.
        if (styled[i].text.isEmpty())
            continue;
        const SetLine set = TextLineSetting::setLine(styled[i], TextLayout::textAttrs(m.font));
        const double x0 = origin.x() + textAlignOffset(a.textAlign, m.blockW, widthAt(m, i));
        const double y = origin.y() + baseline + m.lineH * double(i);
        for (const SetGlyphRun &run : set.runs) {
            // Each colour has one group, in order of first appearance, so runs of the same colour
            // on different lines share a path.
            auto group = std::find_if(groups.begin(), groups.end(),
                                      [&](const ColorPath &g) { return g.color == run.color; });
            if (group == groups.end()) {
                groups.push_back({run.color, QPainterPath()});
                groups.back().path.setFillRule(Qt::WindingFill);
                group = groups.end() - 1;
            }
            for (std::size_t j = 0; j < run.glyphs.size(); ++j)
                addGlyph(group->path, run, j, run.obliqueness,
                         QTransform::fromTranslate(x0 + run.positions[j].x(), y));
        }
    }
    return groups;
}

QPainterPath textGlyphPathVertical(const Annotation &a, QPointF origin, const TextMetrics &m) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    // Counting at least one column avoids dividing by zero when there are no lines.
    const double columns = std::max<double>(1, double(m.lines.size()));
    const double colW = m.blockW / columns;
    const double baseAscent = ascender(m.font);
    const TextAttrs attrs = TextLayout::textAttrs(m.font);
    const double inkCentre = (baseAscent + TextLineSetting::descender(m.font)) / 2;
    for (std::size_t u = 0; u < m.lines.size(); ++u) {
        // Lines become columns from right to left: a block 60 wide with three lines puts them at
        // 40, 20 and 0.
        const double left = origin.x() + m.blockW - colW * double(u + 1);
        // Working by grapheme keeps a base character and its combining marks together in one cell.
        const std::vector<QString> chars = TextLineSetting::graphemes(m.lines[u]);
        for (std::size_t k = 0; k < chars.size(); ++k) {
            const double y = origin.y() + baseAscent + m.lineH * double(k);
            const SetLine set = TextLineSetting::setLine(chars[k], attrs);
            double width = 0;
            for (const SetGlyphRun &run : set.runs)
                for (double adv : run.advances)
                    width += adv;
            // Centres the character in its column by the sum of its advances, which can span
            // several runs.
            double dx = colW * 0.5 - width * 0.5, dy = 0;
            const bool turned = inSet(chars[k], verticalTurned);
            // Moves punctuation towards the upper right of its cell: with colW 20 and lineH 24, by
            // 8.4 right and 14.4 up. Small kana move less, by 2 and 2.4.
            if (inSet(chars[k], verticalPunctuation)) {
                dx += colW * 0.42;
                dy = -0.6 * m.lineH;
            } else if (inSet(chars[k], verticalSmallKana)) {
                dx += colW * 0.1;
                dy = -0.1 * m.lineH;
            }
            // Counts the advance across all runs of the character, so a second run continues where
            // the first ended.
            double pen = 0;
            for (const SetGlyphRun &run : set.runs) {
                const double shear = plainShear(a, run);
                for (std::size_t j = 0; j < run.glyphs.size(); ++j) {
                    if (turned) {
                        // A quarter turn clockwise, as vertical typesetting turns brackets and
                        // bars (an opening bracket then opens downward). The advance is centred
                        // 0.32 lineH above the baseline, the font's ink centre on the column.
                        QTransform t;
                        // Qt applies these calls last to first: the advance is centred on 0,
                        // turned, then moved into the column. The turn sends height above the
                        // baseline to the right, which is why inkCentre is subtracted here. The
                        // shifts in dx and dy do not apply to turned characters.
                        t.translate(left + colW * 0.5 - inkCentre, y - 0.32 * m.lineH);
                        t.rotate(90);
                        t.translate(pen - width * 0.5, 0);
                        addGlyph(out, run, j, shear, t);
                    } else {
                        addGlyph(out, run, j, shear,
                                 QTransform::fromTranslate(left + dx + pen, y + dy));
                    }
                    pen += run.advances[j];
                }
            }
        }
    }
    return out;
}

// The results are offsets from each point to its Bezier control points, a third of the curve's
// derivative. Inner points follow the chord between their neighbours and end points follow their
// only segment. Points at x = 0, 30, 90 give 10, 15 and 20.
std::vector<QPointF> autoCurveTangents(const std::vector<QPointF> &p) {
    if (p.empty())
        return {};
    if (p.size() == 1)
        return {QPointF(0, 0)};
    std::vector<QPointF> t(p.size());
    const std::size_t last = p.size() - 1;
    t[0] = (p[1] - p[0]) / 3;
    t[last] = (p[last] - p[last - 1]) / 3;
    for (std::size_t i = 1; i < last; ++i)
        t[i] = (p[i + 1] - p[i - 1]) / 6;
    return t;
}

std::optional<TextBaselinePath> textBaselinePath(const Annotation &a, QPointF origin,
                                                 const TextMetrics &m) {
    if (a.textPathMode == 0)
        return std::nullopt;
    if (a.textPathMode == 2) {
        // The arc is as long as the first line that has glyphs, so that a leading empty line
        // does not shrink the arc to nothing.
        double w = m.lineWidths.empty() ? m.blockW : m.lineWidths.front();
        if (const auto i = firstNonEmptyLine(m))
            w = widthAt(m, *i);
        // A width of at least 1 keeps the radius below from becoming zero.
        w = std::max(w, 1.0);
        // A curvature that is not finite is treated as none, which gives a straight baseline.
        const double g = std::isfinite(a.textPathCurvature) ? std::abs(a.textPathCurvature) : 0;
        const double y0 = origin.y() + ascender(m.font);
        // The radius is w / g and would grow without bound as g nears 0, so a nearly flat arc
        // becomes two points.
        if (g < arcStraightThreshold)
            return TextBaselinePath({QPointF(origin.x(), y0), QPointF(origin.x() + w, y0)});
        const int n = arcSegmentCount(g);
        // Arc length is radius times angle, so the arc is as long as the text: w = 100 and g = 2
        // give radius 50.
        const double radius = w / g;
        // The sign chooses the side of the centre. With y down, a positive curvature puts it below
        // the baseline and the ends drop; a negative one puts it above and the ends rise. The
        // middle of the arc stays at y0 either way.
        const double r = a.textPathCurvature >= 0 ? radius : -radius;
        const double cy = y0 + r;
        std::vector<QPointF> pts;
        pts.reserve(std::size_t(n) + 1);
        for (int i = 0; i <= n; ++i) {
            // Angles run from -g/2 to g/2, so the arc is symmetric about the middle of the line.
            const double angle = g * i / n - g / 2;
            pts.emplace_back(origin.x() + w / 2 + radius * std::sin(angle),
                             cy - r * std::cos(angle));
        }
        return TextBaselinePath(std::move(pts));
    }
    // Any other mode runs a curve through the annotation's own points, which are used as they are,
    // without the origin.
    const std::vector<QPointF> &p = a.points;
    if (p.size() < 2)
        return std::nullopt;
    // Stored tangents count only when there is one for each point; otherwise all of them are
    // worked out afresh.
    const std::vector<QPointF> t =
        a.curveTangents.size() == p.size() ? a.curveTangents : autoCurveTangents(p);
    // The first point is added once and each segment samples from k = 1, so joints are not
    // repeated.
    std::vector<QPointF> pts{p.front()};
    pts.reserve(1 + (p.size() - 1) * curveSamplesPerSegment);
    for (std::size_t s = 0; s + 1 < p.size(); ++s) {
        // The same tangent is added on leaving a point and subtracted on reaching it, so the curve
        // passes through without a kink.
        const QPointF p0 = p[s], p1 = p[s + 1], c0 = p0 + t[s], c1 = p1 - t[s + 1];
        for (int k = 1; k <= curveSamplesPerSegment; ++k) {
            const double u = double(k) / curveSamplesPerSegment, v = 1 - u;
            pts.push_back(v * v * v * p0 + 3 * v * v * u * c0 + 3 * v * u * u * c1 +
                          u * u * u * p1);
        }
    }
    return TextBaselinePath(std::move(pts));
}

QPainterPath textGlyphPathOnPath(const Annotation &a, const TextBaselinePath &baseline,
                                 const TextMetrics &m) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    // Only the first line with text is set along the path.
    const auto index = firstNonEmptyLine(m);
    if (!index)
        return out;
    const double total = baseline.total;
    const double w1 = widthAt(m, *index);
    // Alignment works within the length of the path, not the width of the block.
    const double s = textAlignOffset(a.textAlign, total, w1);
    const SetLine set =
        TextLineSetting::setLine(m.lines[*index], TextLayout::textAttrs(m.font, m.kern));
    for (const SetGlyphRun &run : set.runs) {
        const double shear = plainShear(a, run);
        for (std::size_t j = 0; j < run.glyphs.size(); ++j) {
            // Glyphs are placed by the middle of their advance, so each one turns about its centre
            // on the curve.
            const double h = run.advances[j] / 2;
            const double d = s + run.positions[j].x() + h;
            // A centre may pass an end by up to half an advance, and frame() then holds it at that
            // end. With total 100 and an advance of 10, a centre at 104 is set at 100 and one at
            // 106 is left out.
            if (d < -h || d > total + h)
                continue;
            // Inside text runs from the far end with its direction reversed, which puts it on the
            // other side of the path: on a length of 100, distance 10 is looked up at 90.
            TextBaselinePath::Frame f = baseline.frame(a.textPathInside ? total - d : d);
            if (a.textPathInside)
                f.t = -f.t;
            const double tx = f.t.x(), ty = f.t.y();
            // The advance runs along the tangent and the glyph's up points to the left of the
            // travel direction; its centre sits on the path.
            const QTransform place(tx, ty, -ty, tx, f.p.x() - h * tx, f.p.y() - h * ty);
            addGlyph(out, run, j, shear, place);
        }
    }
    return out;
}

} // namespace pictavo::TextGlyphOutlines
