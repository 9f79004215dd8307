/*
 * Checks the paths that text turns into, by bounding boxes, subpath counts and element
 * coordinates, for plain, rich, vertical and path-bound text. An Annotation is first measured by
 * TextLayout::computeTextMetrics, and the annotation, an origin and those metrics then go to
 * TextGlyphOutlines. Expected values come from a second layout of simpler text, from arithmetic on
 * the metrics, from the font's own outlines, or from an outside shaper. The numbers depend on the
 * installed fonts, since the cases name families by whether they have an italic face or hold CJK
 * or colour glyphs.
 */
#include "document/text/TextGlyphOutlines.h"
#include "TextTestSupport.h"
#include "document/text/GlyphFace.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QProcess>
#include <QTransform>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using test::run;
using test::textAnnotation;

namespace {
// Measures the annotation as it stands at the call, so a field changed between two calls is laid
// out anew. Tests that alter the metrics by hand call textGlyphPath themselves instead.
QPainterPath glyphs(const Annotation &a, QPointF origin = {0, 0}) {
    return TextGlyphOutlines::textGlyphPath(a, origin, TextLayout::computeTextMetrics(a));
}

// The ink of a single character set alone at the origin (its own baseline at the ascender).
QRectF inkOf(const QString &ch, const QString &family) {
    return glyphs(textAnnotation(ch, family)).boundingRect();
}
} // namespace

TEST(TextGlyphOutlines, PlainLinesAndAlignment) {
    Annotation a = textAnnotation("ab\n\nab");
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QRectF left = TextGlyphOutlines::textGlyphPath(a, {0, 0}, m).boundingRect();
    TextMetrics wide = m;
    // Widens the block past its text to leave 20 units of slack. Centring then moves the ink by
    // half of that, 10, and right alignment by all 20. In the block's own width the alignments
    // would hardly differ.
    wide.blockW = m.lineWidths[0] + 20;
    a.textAlign = 1;
    const QRectF centred = TextGlyphOutlines::textGlyphPath(a, {0, 0}, wide).boundingRect();
    EXPECT_NEAR(centred.left() - left.left(), 10, 1e-6);
    a.textAlign = 2;
    EXPECT_NEAR(TextGlyphOutlines::textGlyphPath(a, {0, 0}, wide).boundingRect().left() -
                    left.left(),
                20, 1e-6);
    // Two rows of ink with an empty row between them: the last line starts two pitches down.
    EXPECT_GT(left.height(), 2 * m.lineH);
    EXPECT_LT(left.height(), 3 * m.lineH);
    EXPECT_TRUE(glyphs(textAnnotation("")).isEmpty());
    // The origin moves everything.
    EXPECT_EQ(glyphs(textAnnotation("ab"), {30, 40}).boundingRect(),
              glyphs(textAnnotation("ab")).boundingRect().translated(30, 40));
}

// DejaVu Sans has an Oblique face (fonts-dejavu-extra); Noto Sans CJK JP has none (fonts-noto-cjk).
TEST(TextGlyphOutlines, SyntheticItalicOnlyWithoutAnItalicFace) {
    struct Case {
        const char *family;
        bool sheared;
    } cases[] = {{"Noto Sans CJK JP", true}, {"DejaVu Sans", false}};
    for (const Case &c : cases) {
        Annotation a = textAnnotation("I", c.family, 100);
        const QRectF upright = glyphs(a).boundingRect();
        a.isItalic = true;
        const QPainterPath slanted = glyphs(a);
        const QRectF italic = slanted.boundingRect();
        if (c.sheared) {
            // Same face, slanted by 0.212 about the baseline: the top moves right.
            EXPECT_NEAR(italic.width() - upright.width(), 0.212 * upright.height(), 0.5)
                << c.family;
        } else {
            // A real oblique face: no added shear (its own slant is about 0.2).
            EXPECT_LT(italic.width() - upright.width(), 0.212 * upright.height()) << c.family;
        }
    }
}

TEST(TextGlyphOutlines, ColourPathsGroupRunsByColour) {
    Annotation a = textAnnotation("abcdef");
    // The run lengths 1, 1, 1, 1, 2 cover the six characters: a and c are red, b and d have no
    // colour, and e and f are blue.
    TextStyleRun red = run(1), none = run(1), red2 = run(1), none2 = run(1), blue = run(2);
    red.color = red2.color = std::vector<double>{1, 0, 0, 1};
    // Three components are enough for a colour: the alpha left out becomes 1, as the third group's
    // expected colour shows.
    blue.color = std::vector<double>{0, 0, 1};
    a.textRuns = {red, none, red2, none2, blue};
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const auto groups = TextGlyphOutlines::textGlyphColorPaths(a, {0, 0}, m);
    // Five runs fall into three groups, listed in the order their colours first occur: red, none,
    // blue. Asserted, because the lines below index the groups.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].color, Color::rgba(1, 0, 0, 1));
    EXPECT_FALSE(groups[1].color);
    EXPECT_EQ(groups[2].color, Color::rgba(0, 0, 1, 1));
    // The red group must hold both separated runs, so it has as many subpaths as "ac" set as plain
    // text.
    EXPECT_EQ(test::subpathCount(groups[0].path), test::subpathCount(glyphs(textAnnotation("ac"))));
    // Text without runs yields no groups at all, rather than one group without a colour; callers
    // have to take the plain path for it.
    EXPECT_TRUE(TextGlyphOutlines::textGlyphColorPaths(textAnnotation("x"), {0, 0}, m).empty());
    // The plain path of rich text is the union of the colour paths.
    EXPECT_EQ(glyphs(a).boundingRect(),
              groups[0].path.united(groups[1].path).united(groups[2].path).boundingRect());
}

TEST(TextGlyphOutlines, VerticalPlacement) {
    const QString family = "Noto Sans CJK JP";
    // Returns the metrics with the path, because the expected offsets are fractions of the column
    // width and line pitch found for that same text.
    auto column = [&](const QString &text) {
        Annotation a = textAnnotation(text, family);
        a.vertical = true;
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        return std::make_pair(TextGlyphOutlines::textGlyphPath(a, {0, 0}, m), m);
    };
    // The full stop is moved by (0.42 colW, -0.6 lineH) from where a centred glyph would sit.
    const auto [plain, m] = column(QString::fromUtf8("。"));
    // A single line makes a single column, so the block width is the column width here.
    const double colW = m.blockW;
    const QRectF stop = plain.boundingRect();
    const QRectF reference = inkOf(QString::fromUtf8("。"), family);
    // The pen position that centres the glyph's advance in the column. The ink starts
    // reference.left() further right, since a glyph has a side bearing, so that is added before
    // comparing.
    const double centredLeft =
        colW / 2 - TextLineSetting::setLine(QString::fromUtf8("。"), {m.font, 0, 0}).width / 2;
    EXPECT_NEAR(stop.left() - (centredLeft + reference.left()), 0.42 * colW, 0.02);
    // No centring term is needed vertically: the horizontal reference and the first character of a
    // column both have their baseline one ascender below the origin.
    EXPECT_NEAR(stop.top() - reference.top(), -0.6 * m.lineH, 1e-6);
    // Small kana: 0.1 of each.
    const QRectF kana = column(QString::fromUtf8("ぁ")).first.boundingRect();
    const QRectF kanaRef = inkOf(QString::fromUtf8("ぁ"), family);
    EXPECT_NEAR(kana.top() - kanaRef.top(), -0.1 * m.lineH, 1e-6);
    // The long vowel mark turns a quarter: a horizontal bar becomes a vertical one.
    const QRectF bar = inkOf(QString::fromUtf8("ー"), family);
    const QRectF turned = column(QString::fromUtf8("ー")).first.boundingRect();
    EXPECT_GT(bar.width(), 3 * bar.height());
    EXPECT_GT(turned.height(), 3 * turned.width());
    // The second character sits one pitch lower; columns run right to left.
    const auto [two, m2] = column(QString::fromUtf8("あ\nい"));
    // The second line's column is the leftmost one, so its ink begins where it would if that line
    // were the whole text. The first line stands one column width to the right.
    EXPECT_NEAR(two.boundingRect().left(),
                column(QString::fromUtf8("い")).first.boundingRect().left(), 1e-6);
    EXPECT_EQ(m2.blockW, 2 * colW);
}

TEST(TextGlyphOutlines, ArcSegmentCounts) {
    // The count is held between 48 and 720: a sweep of 0.1 is raised to 48, while 100, 1e300 and
    // infinity all stop at 720. NaN takes the lower bound, so a broken sweep still gives a usable
    // number of segments.
    struct Case {
        double sweep;
        int segments;
    } cases[] = {{2 * M_PI, 504}, {100, 720}, {1e300, 720}, {INFINITY, 720}, {NAN, 48}, {0.1, 48}};
    for (const Case &c : cases)
        EXPECT_EQ(TextGlyphOutlines::arcSegmentCount(c.sweep), c.segments) << c.sweep;
}

TEST(TextGlyphOutlines, ArcBaselines) {
    Annotation a = textAnnotation("Hello");
    a.textPathMode = 2;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const double w = m.lineWidths[0];
    // A polyline has one point more than it has segments, so a curvature of 2 pi gives 504 + 1 and
    // a huge one 720 + 1. Nearly flat and NaN curvatures skip the arc and give a single segment of
    // two points.
    struct Case {
        double curvature;
        std::size_t points;
    } cases[] = {{0.00005, 2}, {2 * M_PI, 505}, {-1, 101}, {NAN, 2}, {1e18, 721}};
    for (const Case &c : cases) {
        a.textPathCurvature = c.curvature;
        const auto b = TextGlyphOutlines::textBaselinePath(a, {0, 0}, m);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->points.size(), c.points) << c.curvature;
        // The arc is as long as the text is wide, whichever way it bends. The 0.1 % tolerance is
        // for the chords, which run slightly shorter than the true curve.
        if (c.curvature == 2 * M_PI || c.curvature == -1) {
            EXPECT_NEAR(b->total, w, w * 0.001);
        }
    }
    // Positive curvature bows the middle up, negative down.
    a.textPathCurvature = 1;
    // frame takes a distance along the baseline, so w / 2 is its middle. Y grows downwards, so a
    // middle that is bowed up has the smaller y.
    const double mid = TextGlyphOutlines::textBaselinePath(a, {0, 0}, m)->frame(w / 2).p.y();
    const double end = TextGlyphOutlines::textBaselinePath(a, {0, 0}, m)->points.front().y();
    EXPECT_LT(mid, end);
    a.textPathMode = 0;
    EXPECT_FALSE(TextGlyphOutlines::textBaselinePath(a, {0, 0}, m));
}

TEST(TextGlyphOutlines, ArcWithAnEmptyFirstLineKeepsItsGlyphs) {
    Annotation a = textAnnotation("\nHello");
    a.textPathMode = 2;
    a.textPathCurvature = 1;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    // The first line has no width, so a baseline sized by lineWidths[0] would leave no room for
    // the word. Its length has to follow the second line instead.
    const auto baseline = TextGlyphOutlines::textBaselinePath(a, {0, 0}, m);
    ASSERT_TRUE(baseline);
    EXPECT_NEAR(baseline->total, m.lineWidths[1], 0.01 * m.lineWidths[1]);
    EXPECT_EQ(test::subpathCount(glyphs(a)), test::subpathCount(glyphs(textAnnotation("Hello"))));
}

TEST(TextGlyphOutlines, CurvesAndTheirTangents) {
    EXPECT_TRUE(TextGlyphOutlines::autoCurveTangents({}).empty());
    EXPECT_EQ(TextGlyphOutlines::autoCurveTangents({{3, 3}}), std::vector<QPointF>{QPointF(0, 0)});
    // An end tangent is a third of the step to its neighbour: (6, 0) / 3 = (2, 0) and (6, 6) / 3 =
    // (2, 2). The middle one is a sixth of the span between both neighbours: (12, 6) / 6 = (2, 1).
    EXPECT_EQ(TextGlyphOutlines::autoCurveTangents({{0, 0}, {6, 0}, {12, 6}}),
              (std::vector<QPointF>{{2, 0}, {2, 1}, {2, 2}}));

    Annotation a = textAnnotation("Hi");
    a.textPathMode = 1;
    a.points = {{0, 100}};
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    EXPECT_FALSE(TextGlyphOutlines::textBaselinePath(a, {0, 0}, m));
    // Fewer than two points: laid out as a plain line instead.
    EXPECT_EQ(glyphs(a).boundingRect(), glyphs(textAnnotation("Hi")).boundingRect());
    a.points = {{0, 100}, {100, 100}, {200, 100}};
    a.curveTangents = {{1, 1}}; // mismatched: automatic tangents
    const auto b = TextGlyphOutlines::textBaselinePath(a, {0, 0}, m);
    ASSERT_TRUE(b);
    // The start point, then 24 samples for each of the two spans between the three points.
    EXPECT_EQ(b->points.size(), 1u + 2 * 24);
    EXPECT_NEAR(b->total, 200, 1e-9);
    // Along a straight horizontal curve the glyphs sit centred on y = 100 (their up is up).
    const QRectF ink = glyphs(a).boundingRect();
    // "Hi" has no descenders, so at 24 pt its ink ends at the line and rises by less than the font
    // size.
    EXPECT_LT(ink.bottom(), 101);
    EXPECT_GT(ink.top(), 100 - 24);
    a.textPathInside = true;
    EXPECT_GT(glyphs(a).boundingRect().top(), 99); // upside down, below the line
}

TEST(TextGlyphOutlines, TextLongerThanItsPathLosesTheOverflow) {
    Annotation a = textAnnotation("iiiiiiiiii");
    a.textPathMode = 1;
    // The path is 20 units long, too short for ten letters at this size. Counting subpaths shows
    // that glyphs are left out, which a bounding box alone could not tell from glyphs squeezed
    // together.
    a.points = {{0, 50}, {20, 50}};
    const int all = test::subpathCount(glyphs(textAnnotation("iiiiiiiiii")));
    const int kept = test::subpathCount(glyphs(a));
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, all);
}

TEST(TextGlyphOutlines, ColourGlyphsHaveNoOutline) {
    EXPECT_TRUE(glyphs(textAnnotation(QString::fromUtf8("😀"), "Noto Color Emoji")).isEmpty());
}

// Advances agree with HarfBuzz's own shaping of the same font file.
TEST(TextGlyphOutlines, AdvancesAgreeWithHarfBuzz) {
    struct Case {
        // upem is the font's units per em, needed because hb-shape reports advances in font units
        // when it is given no size.
        const char *file;
        const char *family;
        const char *text;
        int upem;
    } cases[] = {
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans", "Wave AVATAR office 123",
         2048},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "Noto Sans CJK JP",
         "日本語のテキスト、カタカナ。", 1000},
    };
    const double size = 29.5;
    for (const Case &c : cases) {
        QProcess hb;
        // Without glyph names the "g" field is a numeric glyph index that can be compared with
        // ours. The face index matters for the .ttc file, which holds several faces.
        hb.start("hb-shape", {c.file, QString::fromUtf8(c.text), "--output-format=json",
                              "--no-glyph-names", "--face-index=0"});
        // waitForFinished also returns false when the program could not be started, so a machine
        // without hb-shape skips the test instead of failing it.
        if (!hb.waitForFinished(20000) || hb.exitCode() != 0)
            GTEST_SKIP() << "hb-shape not available";
        const auto shaped = nlohmann::json::parse(hb.readAllStandardOutput().toStdString());
        const Annotation a = textAnnotation(QString::fromUtf8(c.text), c.family, size);
        const TextMetrics m = TextLayout::computeTextMetrics(a);
        const SetLine line = TextLineSetting::setLine(m.lines[0], {m.font, 0, 0});
        // Font fallback or a change of script may split a line into several runs. They are
        // flattened to (glyph, x) pairs in run order to match the shaper's single list.
        std::vector<std::pair<quint32, double>> ours;
        for (const SetGlyphRun &r : line.runs)
            for (std::size_t j = 0; j < r.glyphs.size(); ++j)
                ours.emplace_back(r.glyphs[j], r.positions[j].x());
        ASSERT_EQ(ours.size(), shaped.size()) << c.family;
        double pen = 0;
        for (std::size_t j = 0; j < ours.size(); ++j) {
            EXPECT_EQ(ours[j].first, shaped[j]["g"].get<quint32>()) << c.family << " " << j;
            // The pen is compared before this glyph's advance is added, as a position is where the
            // glyph starts. The 0.5 allowed is for the whole distance so far, so small differences
            // in advance must not pile up along the line.
            EXPECT_NEAR(ours[j].second, pen, 0.5) << c.family << " glyph " << j;
            // Font units to text size: an advance of 1000 in a font of 1000 units per em is 1000 *
            // 29.5 / 1000 = 29.5.
            pen += shaped[j]["ax"].get<double>() * size / c.upem;
        }
        EXPECT_NEAR(line.width, pen, 0.5) << c.family;
    }
}

// Glyphs are placed by moving a cached outline of their size and slant: the coordinates must be
// the very ones the design outline mapped through the glyph's whole transform gives, for every
// size and slant the cache keeps apart (the same glyph upright and slanted, at two sizes, one
// after another), and the placed glyphs joined are the text's glyph path.
TEST(TextGlyphOutlines, PlacedGlyphsAreTheDesignOutlinesUnderTheirWholeTransform) {
    Annotation upright = textAnnotation("Wave of\nglyphs, wave", "Noto Sans CJK JP", 23.5);
    Annotation slanted = upright;
    slanted.isItalic = true; // no italic face: sheared
    Annotation larger = upright;
    larger.fontSize = 31.25;
    Annotation spaced = textAnnotation("centred and spaced", "DejaVu Sans", 19);
    spaced.letterSpacing = 0.15;
    spaced.textAlign = 1;
    spaced.textWrapWidth = 90;
    const struct {
        const char *name;
        Annotation a;
        QPointF origin;
    } cases[] = {{"upright", upright, {10.3, 7.7}},
                 {"slanted", slanted, {10.3, 7.7}},
                 {"upright again", upright, {-3.1, 400.9}},
                 {"larger", larger, {0, 0}},
                 {"centred, spaced, wrapped", spaced, {55.55, 0.1}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMetrics m = TextLayout::computeTextMetrics(c.a);
        QPainterPath expected;
        // Winding is not QPainterPath's default, and it keeps overlapping glyphs filled where
        // odd-even would cut holes. For the joined path below the rule counts too, since path
        // equality compares it.
        expected.setFillRule(Qt::WindingFill);
        const double ascent = TextLineSetting::ascender(m.font);
        for (std::size_t i = 0; i < m.lines.size(); ++i) {
            const SetLine set =
                TextLineSetting::setLine(m.lines[i], TextLayout::textAttrs(m.font, m.kern));
            const double w = m.lineWidths[i];
            // A centred line is shifted by half the room left in the block: in a block 90 wide, a
            // line of 70 starts 10 to the right of the origin.
            const double x0 = c.origin.x() + (c.a.textAlign == 1 ? (m.blockW - w) * 0.5 : 0);
            const double y = c.origin.y() + ascent + m.lineH * double(i);
            for (const SetGlyphRun &run : set.runs) {
                const double s = run.size / run.face->unitsPerEm();
                // Holds for these cases because the one italic annotation uses a family without an
                // italic face. For a family that has one, the expected shear would have to be 0.
                const double shear = c.a.isItalic ? TextGlyphOutlines::syntheticItalicShear : 0;
                for (std::size_t j = 0; j < run.glyphs.size(); ++j) {
                    // Scales and slants about the glyph's own origin, then moves it; in the other
                    // order the offset would be scaled as well. Outline y is negative above the
                    // baseline, so -shear * s pushes the tops right: a point 1000 units up at s =
                    // 0.0235 moves by 0.212 * 23.5, about 5.
                    const QTransform whole =
                        QTransform(s, 0, -shear * s, s, 0, 0) *
                        QTransform::fromTranslate(x0 + run.positions[j].x(), y);
                    expected.addPath(whole.map(run.face->outline(run.glyphs[j])));
                }
            }
        }
        const QPainterPath path = TextGlyphOutlines::textGlyphPath(c.a, c.origin, m);
        // Guards against comparing two empty or nearly empty paths, which would agree without
        // proving anything.
        ASSERT_GT(expected.elementCount(), 100);
        ASSERT_EQ(path.elementCount(), expected.elementCount());
        // Elements are compared one by one because QPainterPath's own equality lets small
        // coordinate differences pass.
        int moved = 0;
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i), x = expected.elementAt(i);
            moved += e.x != x.x || e.y != x.y || e.type != x.type; // exactly, not nearly
        }
        EXPECT_EQ(moved, 0);

        const auto placed = TextGlyphOutlines::placedGlyphs(c.a, c.origin, m);
        ASSERT_TRUE(placed);
        QPainterPath joined;
        joined.setFillRule(Qt::WindingFill);
        for (const TextGlyphOutlines::PlacedGlyph &g : *placed) {
            // The rectangle bounds the control points, so it may be larger than the ink on curved
            // glyphs.
            EXPECT_EQ(g.controlRect, g.path.controlPointRect());
            joined.addPath(g.path);
        }
        EXPECT_TRUE(joined == path);

        // Line by line, the placements put the same outlines in the same places.
        std::size_t next = 0;
        for (std::size_t i = 0; i < m.lines.size(); ++i) {
            const auto line = TextGlyphOutlines::lineGlyphPlacements(c.a, c.origin, m, i);
            ASSERT_TRUE(line);
            EXPECT_FALSE(line->colour);
            for (const TextGlyphOutlines::GlyphPlacement &g : line->glyphs) {
                ASSERT_LT(next, placed->size());
                const TextGlyphOutlines::PlacedGlyph at = g.placed();
                EXPECT_TRUE(at.path == (*placed)[next].path) << "glyph " << next;
                EXPECT_EQ(at.controlRect, (*placed)[next].controlRect) << "glyph " << next;
                EXPECT_EQ(g.controlRect(), at.controlRect);
                ++next;
            }
        }
        // Without this, a line that returned too few placements at the end would go unnoticed.
        EXPECT_EQ(next, placed->size());
    }
}

// Only text in plain horizontal lines comes as placed glyphs.
TEST(TextGlyphOutlines, PlacedGlyphsOnlyForPlainLines) {
    Annotation withRuns = textAnnotation("two runs");
    withRuns.textRuns = {run(3), run(5)};
    Annotation vertical = textAnnotation("縦書き");
    vertical.vertical = true;
    Annotation onArc = textAnnotation("on an arc");
    onArc.textPathMode = 2;
    onArc.textPathCurvature = 1;
    // A path mode alone does not rule out placed glyphs: with no points there is no baseline, and
    // the text falls back to straight lines.
    Annotation pathWithoutPoints = textAnnotation("straight after all");
    pathWithoutPoints.textPathMode = 1;
    const struct {
        const char *name;
        Annotation a;
        bool placed;
    } cases[] = {{"plain", textAnnotation("plain"), true},
                 {"runs", withRuns, false},
                 {"vertical", vertical, false},
                 {"arc", onArc, false},
                 {"curve of no points", pathWithoutPoints, true},
                 {"empty", textAnnotation(""), true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TextMetrics m = TextLayout::computeTextMetrics(c.a);
        EXPECT_EQ(TextGlyphOutlines::placedGlyphs(c.a, {0, 0}, m).has_value(), c.placed);
        EXPECT_EQ(TextGlyphOutlines::lineGlyphPlacements(c.a, {0, 0}, m, 0).has_value(),
                  c.placed && !m.lines.empty());
    }
    // A line that sets a colour glyph says so; it has no outline to place.
    const Annotation emoji = textAnnotation(QString::fromUtf8("plain\nwith 😀 in it"));
    // The colour flag belongs to a line, not to the text: the plain first line stays without it
    // although the second line sets an emoji.
    const TextMetrics m = TextLayout::computeTextMetrics(emoji);
    ASSERT_EQ(m.lines.size(), 2u);
    EXPECT_FALSE(TextGlyphOutlines::lineGlyphPlacements(emoji, {0, 0}, m, 0)->colour);
    EXPECT_TRUE(TextGlyphOutlines::lineGlyphPlacements(emoji, {0, 0}, m, 1)->colour);
    // Index 2 is one past the last line, which gives no value rather than an empty line.
    EXPECT_FALSE(TextGlyphOutlines::lineGlyphPlacements(emoji, {0, 0}, m, 2));
}
