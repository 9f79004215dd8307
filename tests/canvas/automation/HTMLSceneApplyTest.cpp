/*
 * Feeds JSON scenes of page boxes and text blocks to a CanvasView and checks the annotations that
 * come out. The fixture's apply runs a whole scene, and convert runs a single part on an emptied
 * document. The early tests cover the look of plates and texts, the middle ones keyframes and the
 * check of in-between samples, and the last ones refusals and the commit into a document that
 * already has content. The view belongs to the fixture, so within one test its document carries
 * over from one apply to the next unless the list is reset.
 */
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/CLocaleFormat.h"
#include "canvas/automation/SceneStateHash.h"
#include "canvas/layout/FrameHelpers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pictavo {
namespace html_scene_apply_test {

using json = nlohmann::json;

// A canvas and the conversion of scenes into it with the common arguments.
class HTMLSceneApplyTest : public ::testing::Test {
protected:
    // Puts the arguments in the order debugApplyHTMLScene takes, where the origin comes before the
    // scale. The fixed markup string turns up again in the provenance record that the commit test
    // parses.
    SceneApplyResult apply(const json &scene, double scale = 1, QPointF origin = {},
                           std::optional<std::int64_t> replacing = std::nullopt,
                           std::optional<std::int64_t> insertBelow = std::nullopt,
                           bool grouped = false, double tIn = 0, double tOut = -1) {
        return view.debugApplyHTMLScene(scene, origin, scale, tIn, tOut, replacing,
                                        QStringLiteral("<div>origin</div>"), grouped, true,
                                        insertBelow);
    }
    // The annotations one part gives on an empty canvas.
    std::vector<Annotation> convert(const json &part, double scale = 1) {
        // Emptying the list first means that whatever is returned came from this part alone.
        view.document().setAnnotations({});
        const SceneApplyResult r = apply({{"parts", {part}}}, scale);
        // ASSERT macros need a function returning void, so a refusal is only recorded here. The
        // callers then stop on their own size check, before they index the list.
        EXPECT_TRUE(r.applied()) << r.error.value_or("");
        return view.document().annotations();
    }
    // The reference points into the document's own list, so don't hold it across another apply or
    // an undo.
    const Annotation &at(std::size_t i) const { return view.document().annotations().at(i); }

    CanvasView view{CapturedImage::solidColor(Qt::white, QSizeF(400, 300))};
};

json box(double x, double y, double w, double h) {
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// The update is shallow: a nested object such as "text" is replaced whole, not merged. The object
// is taken by value, so a shared part can be extended for one case without changing the others.
json with(json object, const json &more) {
    object.update(more);
    return object;
}

// Each part must give exactly one rectangle. The edge numbers are bits: 8 is the left edge, 5 is
// top and bottom together, and 15 is all four.
TEST_F(HTMLSceneApplyTest, PlatesCarryTheBoxPaintBorderCornersAndShadows) {
    const json red = {1, 0, 0}, blue = {0, 0, 1, 0.5};
    struct Case {
        const char *name;
        json part;
        double scale;
        std::function<void(const Annotation &)> check;
    };
    const Case cases[] = {
        {"background only", with(box(10, 20, 100, 50), {{"bg", red}}), 1,
         [](const Annotation &a) {
             EXPECT_EQ(a.tool, Tool::rect);
             EXPECT_EQ(a.start, QPointF(10, 20));
             EXPECT_EQ(a.end, QPointF(110, 70));
             EXPECT_TRUE(a.filled);
             EXPECT_FALSE(a.strokeEnabled);
             // Without a border the stroke colour takes the background colour. A border that names
             // no colour gets black instead, as the top and bottom case shows.
             EXPECT_EQ(a.color, Color::rgba(1, 0, 0));
             EXPECT_EQ(a.fillColor, Color::rgba(1, 0, 0));
             // A line width and a corner radius of 3 are what a plate carries when the scene gives
             // neither.
             EXPECT_EQ(a.lineWidth, 3);
             EXPECT_EQ(a.cornerRadius, 3);
             EXPECT_EQ(a.strokeEdges, 15);
             EXPECT_EQ(a.fillGradient, -1);
         }},
        {"left border only", with(box(10, 20, 100, 50),
                                  {{"bg", red}, {"borderW", 4}, {"borderEdges", 8},
                                   {"borderColor", blue}}),
         1,
         [](const Annotation &a) {
             // Only the side that has the border moves, by the full border width: the left edge
             // goes from 10 to 14 while the right edge stays at 110.
             EXPECT_EQ(a.start, QPointF(14, 20)); // R to the right
             EXPECT_EQ(a.end, QPointF(110, 70));  // R narrower
             EXPECT_TRUE(a.strokeEnabled);
             EXPECT_EQ(a.strokeEdges, 8);
             EXPECT_EQ(a.lineWidth, 4);
             EXPECT_EQ(a.color, Color::rgba(0, 0, 1, 0.5));
         }},
        {"top and bottom border at scale 2", with(box(0, 0, 50, 30),
                                                  {{"bg", red}, {"borderW", 2}, {"borderEdges", 5}}),
         2,
         [](const Annotation &a) {
             // Both borders are scaled before they inset the box: 2 x 2 = 4, so the top goes from
             // 0 to 4 and the bottom from 60 to 56.
             EXPECT_EQ(a.start, QPointF(0, 4));
             EXPECT_EQ(a.end, QPointF(100, 56)); // 8 shorter than 60
             EXPECT_EQ(a.lineWidth, 4);
             EXPECT_EQ(a.strokeEdges, 5);
             EXPECT_EQ(a.color, Color::rgba(0, 0, 0)); // no border colour: black
         }},
        {"hairline border is none", with(box(0, 0, 50, 30), {{"bg", red}, {"borderW", 0.004}}), 2,
         [](const Annotation &a) {
             // A width of 0.004 counts as no border, even though the scale doubles it. The plate
             // then keeps the default width of 3, which is not scaled.
             EXPECT_FALSE(a.strokeEnabled);
             EXPECT_EQ(a.lineWidth, 3);
             EXPECT_EQ(a.color, Color::rgba(1, 0, 0));
         }},
        {"near-uniform radii", with(box(0, 0, 50, 30),
                                    {{"bg", red}, {"borderW", 2}, {"radii", {8, 8, 8, 8.3}}}),
         1,
         [](const Annotation &a) {
             // Radii of 8 and 8.3 are close enough to count as one. The border width comes off the
             // radius: 8 - 2 = 6.
             EXPECT_EQ(a.cornerRadius, 6);
             EXPECT_TRUE(a.cornerRadii.empty());
             EXPECT_TRUE(a.cornerStyles.empty());
             EXPECT_EQ(a.start, QPointF(0, 0)); // no edges given: the box is not inset
         }},
        {"per-corner radii", with(box(0, 0, 50, 30),
                                  {{"bg", red}, {"borderW", 2}, {"radii", {10, 0, 10, 0}}}),
         1,
         [](const Annotation &a) {
             // With clearly different corners, each loses the border width on its own: 10 becomes
             // 8, and 0 stays 0 instead of going negative. The single cornerRadius is then left at
             // its default.
             EXPECT_EQ(a.cornerRadii, (std::vector<double>{8, 0, 8, 0}));
             EXPECT_EQ(a.cornerStyles, (std::vector<std::int64_t>{1, 1, 1, 1}));
             EXPECT_EQ(a.cornerRadius, 3);
         }},
        {"radii scale", with(box(0, 0, 50, 30), {{"bg", red}, {"radii", {4, 4, 4, 4}}}), 2,
         [](const Annotation &a) { EXPECT_EQ(a.cornerRadius, 8); }},
        {"one-stop gradient", with(box(0, 0, 50, 30),
                                   {{"grad", {{"angle", 180}, {"stops", {{{"color", red}}}}}}}),
         1,
         [](const Annotation &a) {
             // One stop is not enough for a gradient. The plate is still made, but unfilled and
             // with the gradient fields at their defaults.
             EXPECT_EQ(a.fillKind, 0);
             EXPECT_EQ(a.fillGradient, -1);
             EXPECT_EQ(a.gradientAngle, 0);
             EXPECT_TRUE(a.fillGradientStops.empty());
             EXPECT_FALSE(a.filled);
         }},
        {"gradient", with(box(0, 0, 50, 30),
                          {{"grad",
                            {{"angle", 180},
                             {"stops",
                              {{{"color", red}, {"loc", -0.5}},
                               {{"loc", 0.5}},
                               {{"color", blue}, {"loc", 1.4}}}}}}}),
         1,
         [](const Annotation &a) {
             EXPECT_EQ(a.fillKind, 1);
             EXPECT_EQ(a.fillGradient, 1000000);
             // CSS 180 degrees, which runs from top to bottom, becomes 90 here. The next case
             // shows that a missing angle gives the same result, in line with the CSS default
             // direction.
             EXPECT_EQ(a.gradientAngle, 90);
             EXPECT_TRUE(a.filled);
             // The middle stop has no colour and is dropped. The other two have their positions
             // clamped to the range 0 to 1, so -0.5 becomes 0 and 1.4 becomes 1.
             ASSERT_EQ(a.fillGradientStops.size(), 2u);
             EXPECT_EQ(a.fillGradientStops[0], (GradientStop{{1, 0, 0, 1}, 0}));
             EXPECT_EQ(a.fillGradientStops[1], (GradientStop{{0, 0, 1, 0.5}, 1}));
         }},
        {"gradient without angle", with(box(0, 0, 50, 30),
                                        {{"grad", {{"stops", {{{"color", red}}, {{"color", blue}}}}}}}),
         1, [](const Annotation &a) { EXPECT_EQ(a.gradientAngle, 90); }},
        {"shadows", with(box(0, 0, 50, 30),
                         {{"shadows",
                           {{{"inset", true}, {"color", red}, {"ox", 9}},
                            {{"color", blue}, {"ox", 2}, {"blur", 3}, {"spread", -1}},
                            {{"oy", 5}}}}}),
         2,
         [](const Annotation &a) {
             // A shadow alone makes a plate, unfilled and unstroked.
             EXPECT_FALSE(a.filled);
             EXPECT_FALSE(a.strokeEnabled);
             EXPECT_FALSE(a.fillColor);
             ASSERT_EQ(a.shadows.size(), 2u); // the inset one is dropped
             // The alpha of the colour moves into the shadow's opacity, which leaves three
             // components here. Offsets, blur and spread are all multiplied by the scale of 2, so
             // a spread of -1 becomes -2.
             EXPECT_EQ(a.shadows[0].color, (std::vector<double>{0, 0, 1}));
             EXPECT_EQ(a.shadows[0].opacity, 0.5);
             EXPECT_EQ(a.shadows[0].offsetX, 4);
             EXPECT_EQ(a.shadows[0].offsetY, 0); // missing oy is 0, not the default 6
             EXPECT_EQ(a.shadows[0].blur, 6);
             EXPECT_EQ(a.shadows[0].spread, -2);
             EXPECT_EQ(a.shadows[1].color, (std::vector<double>{0, 0, 0}));
             EXPECT_EQ(a.shadows[1].offsetY, 10);
             EXPECT_EQ(a.shadows[1].blur, 0);
             EXPECT_EQ(a.shadows[1].type, ShadowSpec::Kind::drop);
         }},
        {"opacity and Booleans as numbers", with(box(0, 0, 50, 30),
                                                 {{"bg", {true, 0, false}}, {"opacity", 7}}),
         1,
         [](const Annotation &a) {
             // The Booleans read as 1 and 0, so this is plain red. The opacity of 7 below is
             // clamped to 1.
             EXPECT_EQ(a.fillColor, Color::rgba(1, 0, 0));
             EXPECT_EQ(a.opacity, 1);
         }},
        {"non-finite numbers count as missing",
         {{"x", std::nan("")}, {"y", INFINITY}, {"w", 40}, {"h", std::nan("")},
          {"bg", {1, std::nan(""), 0, 0.5, 1}}, {"borderW", 2}, {"borderEdges", std::nan("")}},
         1,
         [](const Annotation &a) {
             // An unreadable x or y falls back to 0, and the unreadable height becomes 1, so the
             // plate does not collapse to a line.
             EXPECT_EQ(a.start, QPointF(0, 0));
             EXPECT_EQ(a.end, QPointF(40, 1));
             // The NaN inside the colour array is left out and the later numbers move up: {1, NaN,
             // 0, 0.5, 1} reads as {1, 0, 0.5, 1}.
             EXPECT_EQ(a.fillColor, Color::rgba(1, 0, 0.5, 1));
             EXPECT_EQ(a.strokeEdges, 15);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = convert(c.part, c.scale);
        // Stops the test before list[0] is read from an empty list. It also ends the loop, so the
        // cases after a failing one do not run.
        ASSERT_EQ(list.size(), 1u);
        c.check(list[0]);
        // A converted annotation must carry an identity, since this reads through it. A scene
        // without "anim" must give neither keyframes nor a loop.
        EXPECT_EQ(list[0].mcpIdentity->uid, 0);
        EXPECT_TRUE(list[0].animKeys.empty());
        EXPECT_FALSE(list[0].animLoop);
    }
}

TEST_F(HTMLSceneApplyTest, TextBlocksCarryTheirStyleAndRuns) {
    // The part has no width, height or paint, so it gives a text annotation and no plate. All the
    // blocks below are converted at scale 2, which puts the corner (10, 20) at (20, 40).
    const auto text = [](const json &block) {
        return json{{"x", 10}, {"y", 20}, {"kind", "text"}, {"text", block}};
    };
    struct Case {
        const char *name;
        json block;
        std::function<void(const Annotation &)> check;
    };
    const Case cases[] = {
        {"defaults",
         {{"content", "Hi"}},
         [](const Annotation &a) {
             EXPECT_EQ(a.tool, Tool::text);
             EXPECT_EQ(a.start, QPointF(20, 40));
             EXPECT_EQ(a.end, a.start);
             // A missing size counts as 16 and is then scaled to 32.
             EXPECT_EQ(a.fontSize, 32);
             EXPECT_EQ(a.fontWeight, 0);
             EXPECT_EQ(a.color, Color::rgba(0, 0, 0));
             EXPECT_FALSE(a.fontFamily);
             EXPECT_FALSE(a.filled);
             EXPECT_TRUE(a.textRuns.empty());
         }},
        {"offset, size and spacing",
         {{"content", "Hi"}, {"tx", 3}, {"ty", 4}, {"size", 0.5}, {"letter", 0.1}, {"align", 2}},
         [](const Annotation &a) {
             // The text offset is added to the box corner before scaling: (10 + 3) x 2 = 26 and
             // (20 + 4) x 2 = 48.
             EXPECT_EQ(a.start, QPointF(26, 48));
             EXPECT_EQ(a.fontSize, 2); // 0.5 becomes 1 before scaling
             // Letter spacing is stored relative to the font size, so the scale does not touch it.
             // It is divided by the size after that was raised to 1; dividing by 0.5 would give
             // 0.2. In the next case 1.6 / 16 gives 0.1 again.
             EXPECT_DOUBLE_EQ(a.letterSpacing, 0.1);
             EXPECT_EQ(a.textAlign, 2);
         }},
        {"letter spacing in ems",
         {{"content", "Hi"}, {"size", 16}, {"letter", 1.6}},
         [](const Annotation &a) { EXPECT_DOUBLE_EQ(a.letterSpacing, 0.1); }},
        {"quoted family then a generic",
         {{"content", "Hi"},
          {"family", "\"Noto Serif\", sans-serif"},
          {"italic", true},
          {"weight", 700}},
         [](const Annotation &a) {
             // The first family in the list wins, and its enclosing quotes go. The single-quoted
             // case shows that just the outer pair and the surrounding spaces are removed; a
             // double quote or angle bracket inside the name is kept.
             EXPECT_EQ(a.fontFamily, QStringLiteral("Noto Serif"));
             EXPECT_TRUE(a.isItalic);
             EXPECT_EQ(a.fontWeight, FrameHelpers::nsWeight(700));
         }},
        {"single-quoted family",
         {{"content", "Hi"}, {"family", " 'Evil\"<b>;x' ,serif"}},
         [](const Annotation &a) { EXPECT_EQ(a.fontFamily, QStringLiteral("Evil\"<b>;x")); }},
        {"system family",
         {{"content", "Hi"}, {"family", "system-ui, Arial"}},
         [](const Annotation &a) { EXPECT_FALSE(a.fontFamily); }},
        {"single run ignored",
         {{"content", "Hi"}, {"runs", {{{"len", 2}, {"weight", 900}}}}},
         [](const Annotation &a) { EXPECT_TRUE(a.textRuns.empty()); }},
        {"runs equal to the base",
         {{"content", "Hello"},
          {"color", {1, 0, 0}},
          {"runs",
           {{{"len", 2}, {"weight", 400.5}, {"size", 16.005}, {"color", {1, 0, 0, 1}}},
            {{"len", 3}, {"italic", false}}}}},
         [](const Annotation &a) { EXPECT_TRUE(a.textRuns.empty()); }},
        {"runs with overrides",
         {{"content", "Hello"},
          {"runs",
           {{{"len", 2}, {"weight", 700}, {"size", 20}},
            {{"len", 3}, {"italic", true}, {"color", {0, 0, 1}}}}}},
         [](const Annotation &a) {
             // A run stores only what differs from the block's own style. The first has a size of
             // 20 x 2 = 40 and a weight, the second a colour and italics, and everything else is
             // nullopt. The case above loses its runs altogether, because a weight of 400.5 and a
             // size of 16.005 count as equal to the base.
             ASSERT_EQ(a.textRuns.size(), 2u);
             EXPECT_EQ(a.textRuns[0], (TextStyleRun{2, 40.0, std::nullopt,
                                                    FrameHelpers::nsWeight(700), std::nullopt}));
             // The three-component colour is completed with an alpha of 1.
             EXPECT_EQ(a.textRuns[1],
                       (TextStyleRun{3, std::nullopt, std::vector<double>{0, 0, 1, 1}, std::nullopt,
                                     true}));
         }},
        // Lines the page wrapped into: plain text wraps at the content box's width (scaled),
        // from its left edge; styled runs keep the page's line starts as line feeds.
        {"plain text the page wrapped",
         {{"content", "one two three"}, {"tx", 6}, {"breaks", {8}}, {"wrapW", 60}, {"wrapX", 4}},
         [](const Annotation &a) {
             EXPECT_EQ(a.text, QStringLiteral("one two three"));
             // The wrap width is 60 x 2 = 120. The start uses wrapX in place of tx: (10 + 4) x 2 =
             // 28, where tx would have given 32. The recorded break adds no line feed, because the
             // canvas wraps this text itself.
             EXPECT_DOUBLE_EQ(a.textWrapWidth, 120);
             EXPECT_EQ(a.start, QPointF(28, 40));
             EXPECT_EQ(a.end, a.start);
         }},
        {"styled runs the page wrapped at spaces and inside a word",
         {{"content", "Hello bold world"},
          {"breaks", {6, 13, 0, 99, "x"}},
          {"wrapW", 40},
          {"runs", {{{"len", 6}}, {{"len", 10}, {"weight", 700}}}}},
         [](const Annotation &a) {
             // The break at 6 follows a space, so the line feed takes the place of that space and
             // the length stays the same. The break at 13 falls inside "world", so a line feed is
             // inserted. The entries 0, 99 and "x" are ignored.
             EXPECT_EQ(a.text, QStringLiteral("Hello\nbold wo\nrld"));
             EXPECT_EQ(a.textWrapWidth, 0);
             ASSERT_EQ(a.textRuns.size(), 2u);
             EXPECT_EQ(a.textRuns[0].length, 6);
             // The inserted line feed lies in the second run, which grows from 10 to 11. The run
             // lengths must still add up to the text, 6 + 11 = 17, or the styles would slip along
             // it.
             EXPECT_EQ(a.textRuns[1].length, 11);
         }},
        {"no wrap without a width",
         {{"content", "one two"}, {"breaks", {4}}},
         [](const Annotation &a) {
             // Without wrapW the break list has no effect on plain text.
             EXPECT_EQ(a.text, QStringLiteral("one two"));
             EXPECT_EQ(a.textWrapWidth, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto list = convert(text(c.block), 2);
        ASSERT_EQ(list.size(), 1u);
        c.check(list[0]);
    }
    // Paint and text: the rectangle below the text.
    const auto both =
        convert(with(text({{"content", "Hi"}}), {{"w", 50}, {"h", 20}, {"bg", {1, 1, 1}}}), 1);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].tool, Tool::rect);
    EXPECT_EQ(both[1].tool, Tool::text);
}

// The conversion's weights are the canvas's own CSS weight mapping; both follow this table.
TEST(HTMLSceneWeights, CssWeightsMapByTheNamedWeightTable) {
    // The pairs sit on both sides of each threshold: weights go to the nearest hundred, with
    // halves going up, so 149 maps like 100 and 150 like 200. From 850 upwards the value stays at
    // 0.62.
    const std::pair<double, double> table[] = {
        {100, -0.8}, {149, -0.8}, {150, -0.6}, {249, -0.6}, {250, -0.4}, {349, -0.4},
        {350, 0},    {449, 0},    {450, 0.23}, {549, 0.23}, {550, 0.3},  {649, 0.3},
        {650, 0.4},  {749, 0.4},  {750, 0.56}, {849, 0.56}, {850, 0.62}, {1000, 0.62},
    };
    for (const auto &[css, native] : table)
        EXPECT_NEAR(FrameHelpers::nsWeight(css), native, 1e-9) << css;
}

// Builds a scene with one part that moves 100 to the right in one second. There is one row of
// samples per offset, and in each row one tuple per part: offset, left, top, scale, opacity. The
// anim argument replaces whole keys of the base, so a case that changes "offsets" alone leaves two
// sample rows behind, which is how a mismatch is made below.
json movingScene(json anim, json part = with(box(0, 0, 100, 20), {{"bg", {1, 0, 0}}})) {
    json scene = {{"parts", {part}}};
    json base = {
        {"period", 1}, {"offsets", {0, 1}}, {"samples", {{{0, 0, 0, 1, 1}}, {{1, 100, 0, 1, 1}}}}};
    base.update(anim);
    scene["anim"] = base;
    return scene;
}

TEST_F(HTMLSceneApplyTest, MovingPartsGetKeyframesAndALoop) {
    // The first part has both paint and text, so two annotations must follow the same motion. The
    // second part's middle sample is off by no more than 0.02, which must not count as motion. The
    // sample under "mids" lies halfway between the last two rows: 75 is the middle of 50 and 100,
    // and 1.25 the middle of 1.5 and 1.
    json scene = {{"parts",
                   {with(box(0, 0, 100, 20),
                         {{"bg", {1, 0, 0}},
                          {"borderW", 4},
                          {"borderEdges", 8},
                          {"kind", "text"},
                          {"text", {{"content", "Go"}, {"tx", 5}, {"ty", 6}, {"size", 10}}}}),
                    with(box(0, 50, 10, 10), {{"bg", {0, 1, 0}}})}},
                  {"anim",
                   {{"period", 2},
                    {"delay", -3},
                    {"count", 3},
                    {"alternate", true},
                    {"offsets", {0, 0.5, 1}},
                    {"easings", {"ease-in", "linear", 7}},
                    {"samples",
                     {{{0, 0, 0, 1, 1}, {0, 0, 50, 1, 1}},
                      {{0.5, 50, 10, 1.5, 0.5}, {0.5, 0.01, 50.02, 1.001, 0.997}},
                      {{1, 100, 0, 1, 1}, {1, 0, 50, 1, 1}}}},
                    {"mids", {{{"t", 0.75}, {"vals", {{75, 5, 1.25, 0.75, 0}, {0, 50, 1, 1}}}}}}}}};
    const SceneApplyResult r =
        apply(scene, 2, QPointF(10, 20), std::nullopt, std::nullopt, false, 1, 5);
    ASSERT_TRUE(r.applied()) << *r.error;
    // Two parts give three annotations: the first part's plate and its text, then the second
    // part's plate.
    ASSERT_EQ(r.indices, (std::vector<std::int64_t>{0, 1, 2}));
    const Annotation &plate = at(0), &text = at(1), &still = at(2);
    for (const Annotation *a : {&plate, &text, &still}) {
        EXPECT_EQ(a->animTIn, 1);
        EXPECT_EQ(a->animTOut, 5);
    }
    // The part within the thresholds stays still.
    EXPECT_TRUE(still.animKeys.empty());
    EXPECT_FALSE(still.animLoop);
    ASSERT_EQ(plate.animKeys.size(), 3u);
    ASSERT_EQ(text.animKeys.size(), 3u);
    EXPECT_EQ(plate.animLoop, (AnimLoopSpec{2, 3, true, 0}));
    EXPECT_EQ(text.animLoop, plate.animLoop);
    // Times from tIn with the negative delay taken as 0.
    EXPECT_EQ(plate.animKeys[1].t, 2);
    // A key's time is tIn plus its offset times the period: 1 + 0.5 x 2 = 2 for the middle one and
    // 1 + 1 x 2 = 3 for the last.
    EXPECT_EQ(plate.animKeys[2].t, 3);
    // The plate keys its centre, with the left border's correction (R/2, 0) = (4, 0) scaled.
    const AnimKeyframe &mid = plate.animKeys[1];
    // The sample gives the top left corner of the scaled box, so half the scaled width is added to
    // reach the centre: 50 + 75 = 125, times 2, plus the origin's 10. The border correction grows
    // with the part's scale as well, 1.5 x 4 = 6, which makes 266.
    EXPECT_DOUBLE_EQ(mid.cx, 10 + 2 * (50 + 1.5 * 50) + 1.5 * 4);
    EXPECT_DOUBLE_EQ(mid.cy, 20 + 2 * (10 + 1.5 * 10));
    EXPECT_EQ(mid.scale, 1.5);
    EXPECT_EQ(mid.opacity, 0.5);
    // The text keys its origin and scales its font size instead.
    const AnimKeyframe &textMid = text.animKeys[1];
    // The text offset (5, 6) is scaled with the part, because it is measured from the part's
    // corner: 50 + 1.5 x 5 = 57.5, times 2, plus 10 gives 125.
    EXPECT_DOUBLE_EQ(textMid.cx, 10 + 2 * (50 + 1.5 * 5));
    EXPECT_DOUBLE_EQ(textMid.cy, 20 + 2 * (10 + 1.5 * 6));
    // The scale stays at 1 because the growth is already in the font size; setting both would
    // enlarge the text twice.
    EXPECT_EQ(textMid.scale, 1);
    EXPECT_EQ(textMid.params.at("fontSize"), 1.5 * 20);
    // ...and that size is shown: the text's font size follows its keyframes.
    EXPECT_DOUBLE_EQ(text.animated(2).fontSize, 30);
    // CSS ease-in becomes its four Bézier control points. "linear" and the unreadable 7 leave
    // easeCP unset, and the plain ease field then says linear.
    EXPECT_EQ(plate.animKeys[0].easeCP, (std::vector<double>{0.42, 0, 1, 1}));
    EXPECT_FALSE(plate.animKeys[1].easeCP);
    EXPECT_FALSE(plate.animKeys[2].easeCP);
    EXPECT_EQ(plate.animKeys[0].ease, KeyframeEase::linear);
}

// The in-between samples are checked against the motion as it will play: its easing and its
// loop, on a text-only part (checked at its origin) and on a plate.
TEST_F(HTMLSceneApplyTest, InBetweenSamplesAreCheckedAgainstTheEasedLoopedMotion) {
    // The box has a size but no paint, so this part gives only a text.
    const json textPart =
        with(box(0, 0, 100, 20), {{"kind", "text"}, {"text", {{"content", "Go"}, {"size", 10}}}});
    const json platePart = with(box(0, 0, 100, 20), {{"bg", {1, 0, 0}}});
    AnimKeyframe easeIn;
    easeIn.easeCP = std::vector<double>{0.42, 0, 1, 1};
    // The expected position comes from the same curve that playback uses, not from a copied
    // number. The assertion below makes sure that it differs from the linear 50 by more than the
    // check tolerates; otherwise the easing cases would prove nothing.
    const double eased = 100 * easeIn.shapedTime(0.5);
    ASSERT_LT(eased, 40); // far from the linear 50
    struct Case {
        json part;
        json anim;
        // Time t is counted in cycles, so 1.25 is in the second one; x is the left edge the page
        // reports at that moment.
        double t, x;
        std::string error; // empty: accepted
    };
    const json easing = {{"easings", {"ease-in"}}};
    const json alternate = {{"alternate", true}};
    // The offset in the message is the canvas position minus the page's. In the last row the
    // motion has started over and stands at 25 while the sample claims 75, hence -50.0.
    const Case cases[] = {
        {textPart, json::object(), 0.5, 50, ""},
        {textPart, easing, 0.5, eased, ""},
        {textPart, easing, 0.5, 50,
         cLocaleFormat("verification failed: part 0 center off (%.1f, 0.0)px at phase 0.50",
                       eased - 50)},
        {platePart, easing, 0.5, 50,
         cLocaleFormat("verification failed: part 0 center off (%.1f, 0.0)px at phase 0.50",
                       eased - 50)},
        // A quarter into the second cycle: going back when it alternates, forward otherwise.
        {textPart, alternate, 1.25, 75, ""},
        {platePart, alternate, 1.25, 75, ""},
        {textPart, json::object(), 1.25, 25, ""},
        {textPart, json::object(), 1.25, 75,
         "verification failed: part 0 center off (-50.0, 0.0)px at phase 1.25"},
    };
    for (const Case &c : cases) {
        view.document().setAnnotations({});
        json anim = c.anim;
        // One sample with a single tuple, as the scene has one part. Unlike the tuples in
        // "samples", it does not begin with the offset.
        anim["mids"] = {{{"t", c.t}, {"vals", {{c.x, 0, 1, 1}}}}};
        const SceneApplyResult r = apply(movingScene(anim, c.part));
        EXPECT_EQ(r.error.value_or(""), c.error) << c.anim.dump() << " t " << c.t << " x " << c.x;
    }
}

// Every refusal leaves the document as it was: annotations, undo, selection and card layer.
TEST_F(HTMLSceneApplyTest, RefusalsNameTheirReasonAndChangeNothing) {
    const json part = with(box(0, 0, 100, 20), {{"bg", {1, 0, 0}}});
    // Scaling is done through the font size, and runs may hold sizes of their own, so a scene that
    // scales this part is refused. The same part without its runs passes further down.
    const json runsPart =
        with(box(0, 0, 100, 20),
             {{"kind", "text"},
              {"text",
               {{"content", "Hello"}, {"runs", {{{"len", 2}, {"weight", 800}}, {{"len", 3}}}}}}});
    struct Case {
        // One bad element is enough to refuse the whole scene: in {part, 3} the first part would
        // convert well, yet nothing is added.
        json scene;
        std::string error;
    };
    // The rows for "mids" isolate one quantity each. A left edge of 47.96 against 50 is 2.04 off.
    // The tuple (25, -5, 1.5) keeps the centre right, 25 + 1.5 x 50 = 100 and -5 + 1.5 x 10 = 10,
    // so the size alone fails, by 0.5 / 1.5 = 33.3%. In the 1e308 row each number is finite, but
    // left plus width overflows to infinity, which only shows in the finished annotation.
    const Case cases[] = {
        {json::object(), "no convertible parts"},
        {{{"parts", json::array()}}, "no convertible parts"},
        {{{"parts", {part, 3}}}, "no convertible parts"},
        {{{"parts", {{{"kind", "text"}, {"text", {{"content", ""}}}}}}},
         "a part produced no annotation (empty text without paint)"},
        {{{"parts", {with(part, {{"bg", {1, 0}}, {"shadows", json::array()}})}}},
         "a part produced no annotation (empty text without paint)"},
        {movingScene({{"period", 0.01}}), "animation period out of range (0.01..30s)"},
        {movingScene({{"period", 30.5}}), "animation period out of range (0.01..30s)"},
        {movingScene({{"period", "1"}}), "animation period out of range (0.01..30s)"},
        {movingScene({{"offsets", {0, 0.5, 1}}}), "bad animation samples"},
        {movingScene({{"offsets", {0}}, {"samples", {{{0, 0, 0, 1, 1}}}}}),
         "bad animation samples"},
        {movingScene({{"samples", {{{0, 0, 0, 1, 1}}, {{1, 100, 0, 1, 1}, {1, 0, 0, 1, 1}}}}}),
         "sample/part mismatch"},
        {movingScene({{"samples", {{{0, 0, 0, 1, 1}}, 4}}}), "sample/part mismatch"},
        {movingScene({{"samples", {{{0, 0, 0, 1, 1}}, {{1, 100, 0, 1}}}}}), "bad sample tuple"},
        {movingScene({{"samples", {{{0, 0, 0, 1, 1}}, {{1, 100, 0, "1", 1}}}}}),
         "bad sample tuple"},
        {movingScene({{"samples", {{{0, 0, 0, 1, 1}}, {{1, 0, 0, 1.2, 1}}}}}, runsPart),
         "scale animation on partial-styled text (runs) is not convertible"},
        {movingScene({{"mids", {{{"t", 0.5}, {"vals", {{47.96, 0, 1, 1}}}}}}}),
         "verification failed: part 0 center off (2.0, 0.0)px at phase 0.50"},
        {movingScene({{"mids", {{{"t", 0.5}, {"vals", {{25, -5, 1.5, 1}}}}}}}),
         "verification failed: part 0 size off 33.3% at phase 0.50"},
        {{{"parts", {with(box(1e308, 0, 1e308, 10), {{"bg", {1, 0, 0}}})}}},
         "annotation 0 of the scene has a value that is not a finite number (end)"},
        {movingScene({{"mids", {{{"t", 0.5}, {"vals", {{50, 0, 1, 0.5}}}}}}}),
         "verification failed: part 0 opacity at phase 0.50 (native 1.000 vs css 0.500; tAbs "
         "0.50 keys t0.00:1.00 t1.00:1.00 tIn 0.00)"},
    };
    // A canvas with annotations behind and before the card, a selection and some history.
    std::vector<Annotation> before;
    for (int i = 0; i < 3; ++i)
        before.emplace_back(Tool::rect, QPointF(i, i), QPointF(i + 20, i + 20), Color());
    view.document().setAnnotations(before);
    // One object behind the card and two in front, so that a stray insertion or removal would show
    // up in this index.
    view.document().framing.cardLayerIndex = 1;
    view.document().recordUndo();
    view.document().setSelection({0, 2});
    const std::string text = Annotation::listToJsonText(view.document().annotations());
    const auto undoDepth = view.document().undoStack.size();
    int notified = 0;
    // Both callbacks are set after the document has been prepared, so the setup itself is not
    // counted.
    view.document().onSelectionChanged = [&] { ++notified; };
    view.pointer().onStyleLiveUpdate = [&] { ++notified; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene.dump());
        // Asks for replacement of object 0 and for grouping, so a commit that began before the
        // last check had passed would show in the list.
        const SceneApplyResult r = apply(c.scene, 1, {}, 0, std::nullopt, true);
        // Must stop here when a scene is accepted, because the next line reads through the error.
        ASSERT_FALSE(r.applied());
        EXPECT_EQ(*r.error, c.error);
        EXPECT_TRUE(r.indices.empty());
        // Comparing the JSON text covers the annotations' stored fields and their order at once.
        EXPECT_EQ(Annotation::listToJsonText(view.document().annotations()), text);
        EXPECT_EQ(view.document().undoStack.size(), undoDepth);
        EXPECT_EQ(view.document().selection(), (std::set<std::int64_t>{0, 2}));
        EXPECT_EQ(view.document().framing.cardLayerIndex, 1);
        EXPECT_EQ(notified, 0);
    }
    // The boundaries that pass: a period of 30, and the same mids within tolerance.
    json unreadMids = json::array({json::object({{"t", 0.5}}), 3});
    // These lie just inside the limits: a centre 1.5 off and an opacity 0.01 off are accepted, and
    // so is a period of exactly 30, whereas 0.01 is refused above. In the last scene the new
    // "text" object replaces the old one completely, which removes the runs and makes the scaling
    // convertible.
    const std::vector<json> passing = {
        movingScene({{"period", 30}}),
        movingScene({{"mids", {{{"t", 0.5}, {"vals", {{48.5, 0, 1, 1}}}}}}}),
        movingScene({{"mids", {{{"t", 0.5}, {"vals", {{50, 0, 1, 0.99}}}}}}}),
        movingScene({{"mids", unreadMids}}),
        movingScene({{"samples", {{{0, 0, 0, 1, 1}}, {{1, 0, 0, 1.2, 1}}}}},
                    with(runsPart, {{"text", {{"content", "Hi"}}}}))};
    for (const json &scene : passing) {
        SCOPED_TRACE(scene.dump());
        EXPECT_TRUE(apply(scene).applied());
    }
}

TEST_F(HTMLSceneApplyTest, CommitReplacesInsertsGroupsSelectsAndUndoesAsOneStep) {
    // Two parts but three annotations, because the first has both paint and text. The index
    // arithmetic below counts annotations, not parts.
    const json scene = {{"parts",
                         {with(box(0, 0, 10, 10),
                               {{"bg", {1, 0, 0}}, {"kind", "text"}, {"text", {{"content", "A"}}}}),
                          with(box(20, 0, 10, 10), {{"bg", {0, 1, 0}}})}}};
    // With grouping on an empty canvas the group id is 1.
    SceneApplyResult r = apply(scene, 1, {}, std::nullopt, std::nullopt, true);
    ASSERT_TRUE(r.applied());
    EXPECT_EQ(r.groupID, 1);
    for (const Annotation &a : view.document().annotations())
        EXPECT_EQ(a.groupID, 1);

    // Three objects, the card above the first two; a smart object at 0 is replaced.
    std::vector<Annotation> before;
    for (int i = 0; i < 3; ++i) {
        before.emplace_back(Tool::ellipse, QPointF(i, i), QPointF(i + 20, i + 20), Color());
        // Group ids 4, 5 and 6 are in use, so the next free one is 7. On the empty canvas above it
        // was 1.
        before.back().groupID = 4 + i;
    }
    view.document().setAnnotations(before);
    view.document().framing.cardLayerIndex = 2;
    view.document().setSelection({2});
    const std::string text = Annotation::listToJsonText(before);
    std::vector<std::string> calls;
    // Records the order of the calls as well as their number: one style update, then one selection
    // change.
    view.pointer().onStyleLiveUpdate = [&] { calls.push_back("style"); };
    view.document().onSelectionChanged = [&] { calls.push_back("selection"); };
    r = apply(scene, 1, {}, 0, std::nullopt, true);
    ASSERT_TRUE(r.applied());
    // The new annotations take over the slot of the replaced object, so they start at 0 and push
    // the others up.
    EXPECT_EQ(r.indices, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(r.groupID, 7);
    EXPECT_EQ(calls, (std::vector<std::string>{"style", "selection"}));
    const auto &now = view.document().annotations();
    // Three objects, less the replaced one, plus three new ones.
    ASSERT_EQ(now.size(), 5u);
    EXPECT_EQ(now[0].tool, Tool::rect);
    EXPECT_EQ(now[1].tool, Tool::text);
    EXPECT_EQ(now[3].start, QPointF(1, 1)); // the two others follow
    EXPECT_EQ(now[4].start, QPointF(2, 2));
    // The card stays above the one object that was behind it and the three new ones.
    EXPECT_EQ(view.document().framing.cardLayerIndex, 2 - 1 + 3);
    EXPECT_EQ(view.document().selection(), (std::set<std::int64_t>{0, 1, 2}));
    // Only the first new annotation records where it came from, with the hash of all three.
    ASSERT_TRUE(now[0].htmlProvenanceData);
    const json record = json::parse(now[0].htmlProvenanceData->toStdString());
    EXPECT_EQ(record.at("origin"), "<div>origin</div>");
    EXPECT_EQ(record.at("profileVersion"), 1);
    // The hash is computed here with the record already stored in now[0] and must still equal the
    // value inside that record. So the record itself must not count towards the hash.
    EXPECT_EQ(record.at("hash"), SceneStateHash::sceneStateHash({now[0], now[1], now[2]}));
    EXPECT_FALSE(now[1].htmlProvenanceData);
    EXPECT_FALSE(now[2].htmlProvenanceData);
    // One undo brings the replaced object back, the card where it was.
    view.undo();
    // The reference named now points into the list that the undo has just changed, so it is not
    // read from here on; the text saved before the apply is used instead.
    EXPECT_EQ(Annotation::listToJsonText(view.document().annotations()), text);
    EXPECT_EQ(view.document().framing.cardLayerIndex, 2);

    // Below a valid index; past the end and negative indices are ignored.
    struct Place {
        std::optional<std::int64_t> replacing, insertBelow;
        std::int64_t first;
        std::size_t count;
    };
    // No row replaces anything, so the count is 3 + 3 = 6. An index outside 0 to 2 is ignored and
    // the scene goes on top, starting at 3. An ignored replacement does not cancel insertBelow:
    // with -1 and 2 the scene starts at 2.
    const Place places[] = {{std::nullopt, 1, 1, 6},
                            {3, std::nullopt, 3, 6},
                            {std::nullopt, -1, 3, 6},
                            {-1, 2, 2, 6},
                            {std::nullopt, 3, 3, 6}};
    for (const Place &p : places) {
        // Each row starts from the same three objects, so the indices do not depend on the row
        // before.
        view.document().setAnnotations(before);
        view.document().framing.cardLayerIndex = 0;
        r = apply(scene, 1, {}, p.replacing, p.insertBelow);
        ASSERT_TRUE(r.applied());
        EXPECT_EQ(r.indices.front(), p.first);
        EXPECT_EQ(r.indices.size(), 3u);
        EXPECT_EQ(view.document().annotations().size(), p.count);
        // Nothing was behind the card and each insertion lands above index 0, so the card must
        // stay at the bottom.
        EXPECT_EQ(view.document().framing.cardLayerIndex, 0);
        // Without grouping the result reports 0, although the objects already in the list have
        // groups.
        EXPECT_EQ(r.groupID, 0);
    }
}

} // namespace html_scene_apply_test
} // namespace pictavo
