/*
 * Checks the halftone effect at three levels: which tools offer it, how its settings are read from
 * an annotation or a card spec, and what the flattened render looks like. The first two compare
 * plain values. The last renders one ellipse with the effect off and on and counts pixels.
 */
#include "canvas/painters/HalftoneStylize.h"

#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/paint/GradientSpecOps.h"

#include "CanvasTestSupport.h"

#include "document/Annotation.h"
#include "document/HalftoneSpec.h"

#include <gtest/gtest.h>

#include <set>

using namespace pictavo;

TEST(HalftoneStylize, ToolsThatOfferTheEffect) {
    const std::set<Tool> offered{Tool::rect,    Tool::ellipse, Tool::triangle, Tool::star,
                                 Tool::polygon, Tool::heart,   Tool::arrow,    Tool::line,
                                 Tool::leader,  Tool::curve,   Tool::pencil,   Tool::text,
                                 Tool::callout, Tool::object};
    // Going through all tools, not just the set, also fails a tool that offers the effect without
    // being listed here.
    for (Tool t : ToolInfo::allCases())
        EXPECT_EQ(HalftoneStylize::usesHalftoneStylize(t), offered.count(t) == 1)
            << ToolInfo::rawValue(t);
}

TEST(HalftoneStylize, SettingsFromAnAnnotationAndTheCardSpec) {
    Annotation a(Tool::rect, {0, 0}, {10, 10}, Color::rgba(0, 0, 0));
    a.halftoneStyle = 3;
    a.halftoneDotSize = 11;
    a.halftoneAngle = 15;
    a.halftoneSharpness = 0.2;
    a.halftoneColorMode = 1;
    a.halftoneFg = Color::rgba(1, 0, 0);
    a.halftoneFade = 2;
    a.halftoneFadeAngle = 45;
    a.halftoneFadeInvert = true;
    const HalftoneSettings s = HalftoneStylize::settings(a);
    EXPECT_EQ(s.style, 3);
    EXPECT_EQ(s.dotSize, 11);
    EXPECT_EQ(s.angle, 15);
    EXPECT_EQ(s.sharpness, 0.2);
    EXPECT_EQ(s.colorMode, 1);
    EXPECT_EQ(s.fg, QColor(Qt::red));
    // The annotation was given no background colour, so the setting stays empty instead of turning
    // into some default colour.
    EXPECT_FALSE(s.bg.has_value());
    EXPECT_EQ(s.fade, 2);
    EXPECT_EQ(s.fadeAngle, 45);
    EXPECT_TRUE(s.fadeInvert);

    HalftoneSpec spec;
    spec.style = 1;
    spec.dotSize = 5;
    // The spec holds a colour as red, green, blue and alpha from 0 to 1, so this is opaque blue.
    spec.bg = std::vector<double>{0, 0, 1, 1};
    spec.fadeAngle = 10;
    const HalftoneSettings c = HalftoneStylize::settings(spec);
    EXPECT_EQ(c.style, 1);
    EXPECT_EQ(c.dotSize, 5);
    EXPECT_FALSE(c.fg.has_value());
    EXPECT_EQ(c.bg, QColor(Qt::blue));
    EXPECT_EQ(c.fadeAngle, 10);
}

TEST(HalftoneStylize, StylizedShapeKeepsItsColourInTheDotsAndItsShape) {
    QImage white(200, 120, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    Annotation a(Tool::ellipse, {20, 20}, {180, 100}, Color::rgba(0.2, 0.2, 0.6));
    a.filled = true;
    a.fillColor = a.color;
    a.strokeEnabled = false;
    const QRgb colour = toQColor(a.color).rgb();
    // Both renders share one annotation and differ in halftoneOn alone. The scale is 1 and the
    // capture has one pixel per point, so document coordinates serve as pixel positions below.
    const auto render = [&](bool on) {
        a.halftoneOn = on;
        a.halftoneDotSize = 8;
        a.halftoneSharpness = 1;
        CanvasDocument doc(CapturedImage{white, QSizeF(white.size()), false});
        doc.framing = test::bareFraming();
        doc.setAnnotations({a});
        const CanvasViewState view;
        return FlattenedRender::renderFlattenedImage(doc, view, PainterSet::builtIn(), 1)
            .value_or(QImage());
    };
    const QImage plain = render(false), dots = render(true);
    ASSERT_FALSE(dots.isNull());
    int inked = 0, paper = 0, edge = 0;
    // The window is 80 x 20, or 1600 pixels, and lies wholly inside the ellipse: its corner (60,
    // 50) gives 0.25 + 0.06, well under 1. The edge limit of 800 is half of it.
    for (int y = 50; y < 70; ++y)
        for (int x = 60; x < 140; ++x) {
            ASSERT_EQ(plain.pixel(x, y), colour);
            const QRgb px = dots.pixel(x, y);
            (px == colour ? inked : px == 0xffffffff ? paper : edge)++;
        }
    // A dark colour: mostly ink, some paper between the dots, and the dots' edges.
    EXPECT_GT(inked, 600);
    EXPECT_GT(paper, 30);
    EXPECT_LT(edge, 800);
    // Outside the ellipse the capture shows untouched.
    EXPECT_EQ(dots.pixel(22, 22), 0xffffffffu);
    EXPECT_EQ(dots.pixel(190, 60), 0xffffffffu);
}
