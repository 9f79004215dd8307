/*
 * Tests the small helpers behind the framing panel and the checks on video objects, mostly as
 * tables of an input and the expected result. The fill helpers give a bare card room and work out
 * what colour or gradient a swatch shows; LinkedCrop moves paired crop edges and writes them to
 * the canvas. The summary chips turn a framing into short Japanese labels, so their fixture
 * switches the shared language and puts it back. The remaining tests cover hex colour text, the
 * reasons that rule out a video object, image transparency and the decoding of a saved video
 * state.
 */
#include "EditorTestSupport.h"

#include "document/Annotation.h"
#include "document/paint/LinearGradients.h"
#include "editor/document/VideoObjectChecks.h"
#include "editor/framing/FramingFills.h"
#include "editor/framing/FramingSummaryChips.h"
#include "editor/framing/LinkedCrop.h"
#include "foundation/Localization.h"
#include "kit/color/swatches/ColorControl.h"

#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

// A new canvas for each use keeps the framing changes of one case out of the next.
std::unique_ptr<CanvasView> bareCanvas() {
    return test::openCanvas(test::plainCapture());
}

TEST(FramingFills, ABareCardGetsPaddingBeforeAFill) {
    struct Case {
        double padding, inset;
        bool fixedMode;
        double paddingAfter;
    };
    // Padding and outline both have to be near zero for the card to count as bare: 0.3 with 0.2
    // becomes 64, but 0.3 with an outline of 8 stays. In a fixed canvas the padding stays 0 and
    // the card's scale makes the room.
    for (const Case &c : {Case{0.3, 0.2, false, 64}, Case{0.3, 8, false, 0.3},
                          Case{12, 0, false, 12}, Case{0, 0, true, 0}}) {
        auto canvas = bareCanvas();
        CanvasFraming &f = canvas->document().framing;
        f.bgPadding = c.padding;
        f.bgInset = c.inset;
        f.bgSizeMode = c.fixedMode;
        if (c.fixedMode)
            f.bgCanvasSize = QSizeF(400, 300);
        FramingFills::bumpFramingIfBare(*canvas);
        EXPECT_EQ(f.bgPadding, c.paddingAfter) << c.padding << " " << c.inset;
        if (c.fixedMode) {
            EXPECT_LT(f.bgScale, 1) << "a tight fixed canvas without background shrinks the card";
        }
    }
    // A fixed canvas that already has a background is left alone.
    auto canvas = bareCanvas();
    CanvasFraming &f = canvas->document().framing;
    f.bgSizeMode = true;
    f.bgCanvasSize = QSizeF(400, 300);
    f.bgKind = BGKind::solid;
    FramingFills::bumpFramingIfBare(*canvas);
    EXPECT_EQ(f.bgScale, 1);
}

TEST(FramingFills, InsetBlurGoesToTheEditedOutline) {
    auto canvas = bareCanvas();
    CanvasFraming &f = canvas->document().framing;
    // The number after the canvas names the outline being edited. The second call shows that a
    // negative blur is stored as 0 and that outline 2 keeps its 7.
    FramingFills::tgSetInsetBlur(*canvas, 2, 7);
    FramingFills::tgSetInsetBlur(*canvas, 1, -2);
    EXPECT_EQ(f.bgInset2Blur, 7);
    EXPECT_EQ(f.bgInsetBlur, 0);
    FramingFills::tgSetInsetBlur(*canvas, 0, 3); // any value but 2 edits outline 1
    EXPECT_EQ(f.bgInsetBlur, 3);
}

TEST(FramingFills, BackgroundSwatch) {
    auto canvas = bareCanvas();
    CanvasFraming &f = canvas->document().framing;
    // A card without a background has no swatch colour, so callers have to test the result before
    // they read it.
    EXPECT_FALSE(FramingFills::framingBgSwatch(*canvas).color);

    // Only red differs between the points, from 0 to 0.5, so each colour in the result tells which
    // point it came from.
    MeshSpec six;
    for (int i = 0; i < 6; ++i)
        six.points.push_back(MeshPoint{0, 0, i / 10.0, 0.5, 1});
    canvas->setBgMesh(six);
    auto s = FramingFills::framingBgSwatch(*canvas);
    ASSERT_TRUE(s.gradient);
    // The swatch takes the first four of the six points, which makes the last entry the one with
    // red 0.3. The single colour beside the gradient is that of the first point.
    EXPECT_EQ(s.gradient->size(), 4u);
    EXPECT_EQ((*s.gradient)[3], Color::rgba(0.3, 0.5, 1, 1));
    EXPECT_EQ(*s.color, Color::rgba(0, 0.5, 1, 1));

    MeshSpec one;
    one.points = {MeshPoint{0, 0, 1, 0, 0}};
    canvas->setBgMesh(one);
    s = FramingFills::framingBgSwatch(*canvas);
    EXPECT_EQ(*s.color, Color::rgba(1, 0, 0, 1));
    // One point cannot make a gradient, so the swatch gets its colour alone.
    EXPECT_FALSE(s.gradient);

    // Stops with missing components: red, green, blue 0 and alpha 1.
    canvas->setBgLinearGradientStops({GradientStop{{1}, 0}, GradientStop{{0, 1, 0, 0.5}, 1}});
    s = FramingFills::framingBgSwatch(*canvas);
    ASSERT_TRUE(s.gradient);
    EXPECT_EQ((*s.gradient)[0], Color::rgba(1, 0, 0, 1));
    EXPECT_EQ((*s.gradient)[1], Color::rgba(0, 1, 0, 0.5));
    // Fewer than two own stops: the saved gradient.
    canvas->setBgLinearGradientStops({GradientStop{{1, 1, 1, 1}, 0}});
    s = FramingFills::framingBgSwatch(*canvas);
    ASSERT_TRUE(s.gradient);
    // The expected count is looked up through the gradient number stored in the framing, so the
    // test does not depend on what that saved gradient contains.
    EXPECT_EQ(s.gradient->size(), LinearGradients::spec(f.bgLinearGradient).stops.size());

    canvas->setBgColor(Color::rgba(0.2, 0.3, 0.4));
    EXPECT_EQ(*FramingFills::framingBgSwatch(*canvas).color, Color::rgba(0.2, 0.3, 0.4));
    // The kind is set directly and the solid colour from the line above remains in the framing.
    // The swatch must still go by the kind and show grey for a picture.
    f.bgKind = BGKind::wallpaper;
    EXPECT_EQ(*FramingFills::framingBgSwatch(*canvas).color, Color::rgba(0.5, 0.5, 0.5, 1));
}

TEST(FramingFills, InsetWellColour) {
    auto canvas = bareCanvas();
    // An outline without a colour of its own shows white.
    EXPECT_EQ(*FramingFills::framingInsetColor(*canvas, 1), Color::rgba(1, 1, 1, 1));
    canvas->setBgInset2Color(Color::rgba(0, 0, 1));
    EXPECT_EQ(*FramingFills::framingInsetColor(*canvas, 2), Color::rgba(0, 0, 1));
    EXPECT_EQ(*FramingFills::framingInsetColor(*canvas, 1), Color::rgba(1, 1, 1, 1));
    canvas->setBgInsetMesh(CanvasView::Outline::first, 2);
    // A mesh has no single colour, so the result is empty and the well has nothing to show.
    EXPECT_FALSE(FramingFills::framingInsetColor(*canvas, 1));
}

TEST(LinkedCrop, LinkedEdgesKeepTheirDifference) {
    // The framing holds crops as fractions while the sliders hold percentages in the order top,
    // bottom, left, right. The stored 0.10 and 0.2 match the 10 and 20 that the sliders start
    // from.
    CanvasFraming stored;
    stored.bgCropTop = 0.10;
    stored.bgCropLeft = 0.2;
    using LinkedCrop::Edge;
    struct Case {
        LinkedCrop::Sliders before;
        Edge edge;
        double value;
        bool tb, lr;
        LinkedCrop::Sliders after;
    };
    // A linked partner moves by the same amount as its edge. Top from 10 to 25 is +15, so bottom
    // goes from 5 to 20; left from 20 to 10 takes right from 30 to 20. The partner stops at 90 and
    // at 0, and linking one pair has no effect on the other.
    for (const Case &c : {
             Case{{10, 5, 20, 0}, Edge::top, 25, true, false, {25, 20, 20, 0}},
             Case{{10, 90, 20, 0}, Edge::top, 25, true, false, {25, 90, 20, 0}},
             Case{{10, 5, 20, 0}, Edge::top, 25, false, true, {25, 5, 20, 0}},
             Case{{10, 5, 20, 30}, Edge::left, 10, false, true, {10, 5, 10, 20}},
             Case{{10, 5, 20, 3}, Edge::left, 10, false, true, {10, 5, 10, 0}},
         }) {
        EXPECT_EQ(LinkedCrop::step(c.before, c.edge, c.value, stored, c.tb, c.lr), c.after)
            << int(c.edge) << " to " << c.value;
    }

    // Every slider value reaches the canvas within 0...0.9.
    auto canvas = bareCanvas();
    // The values go in as percentages and arrive as fractions: -10 becomes 0, 95 becomes 0.9 and
    // 30 becomes 0.3.
    LinkedCrop::apply(*canvas, {-10, 95, 30, 0});
    const CanvasFraming &f = canvas->document().framing;
    EXPECT_EQ(f.bgCropTop, 0);
    EXPECT_EQ(f.bgCropBottom, 0.9);
    EXPECT_DOUBLE_EQ(f.bgCropLeft, 0.3);
    EXPECT_TRUE(f.bgCanvasSize) << "the size is frozen until the drag ends";
}

// The chip texts depend on the application's language, which is shared by the whole process. It is
// set to Japanese for each test and restored afterwards, also when a test fails.
class SummaryChips : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = L10n::shared().language();
        L10n::shared().setLanguage(AppLanguage::ja);
    }
    void TearDown() override { L10n::shared().setLanguage(saved_); }
    AppLanguage saved_ = AppLanguage::ja;
};

TEST_F(SummaryChips, PlainFramingAndEachChip) {
    auto canvas = bareCanvas();
    CanvasFraming &f = canvas->document().framing;
    f.bgCorner = 0;
    // These three chips are present even when there is nothing to report, and the full list is
    // compared so that an extra chip would be noticed.
    EXPECT_EQ(framingSummaryChips(*canvas), (QStringList{"背景 なし", "余白 0", "角丸 0"}));

    struct Case {
        const char *name;
        std::function<void(CanvasFraming &)> set;
        QString chip;
    };
    // Lengths are cut, so 24.9 reads 24 and 7.9 reads 7, while the roll is rounded: 0.5 radians is
    // about 28.6 degrees and reads 29. Brightness is shown as a share of 0.6, so 0.03 reads +5,
    // and a share that rounds to 0 carries no sign.
    const std::vector<Case> cases{
        {"padding", [](CanvasFraming &f) { f.bgPadding = 24.9; }, "余白 24"},
        {"roll", [](CanvasFraming &f) { f.bgRotation = 0.5; }, "ロール 29°"},
        {"brighter", [](CanvasFraming &f) { f.bgBrightness = 0.03; }, "明度 +5"},
        {"darker", [](CanvasFraming &f) { f.bgBrightness = -0.03; }, "明度 -5"},
        {"faint", [](CanvasFraming &f) { f.bgBrightness = 0.002; }, "明度 0"},
        {"ratio", [](CanvasFraming &f) { f.bgRatio = 16.0 / 9; }, "比率 16:9"},
        {"linear", [](CanvasFraming &f) { f.bgKind = BGKind::linearGradient; }, "背景 線形グラデ"},
        {"radii",
         [](CanvasFraming &f) {
             f.bgCornerRadii = std::vector<double>{1, 2, 3, 4};
         },
         "角丸 ミックス"},
        {"frame", [](CanvasFraming &f) { f.bgFrame = FrameStyle::iphone; }, "フレーム iPhone"},
        {"outline 2", [](CanvasFraming &f) { f.bgInset2 = 7.9; }, "アウトライン2 7"},
        {"left",
         [](CanvasFraming &f) {
             f.bgPadding = 100;
             f.bgAlignX = 0.2;
         },
         "配置 中左"},
        {"bottom",
         [](CanvasFraming &f) {
             f.bgPadding = 100;
             f.bgAlignY = 0.9;
         },
         "配置 下中央"},
    };
    for (const Case &c : cases) {
        // Each case works on its own canvas. The parameter f in the case functions is that
        // canvas's framing, so the outer f stays plain for the check at the end.
        auto one = bareCanvas();
        one->document().framing.bgCorner = 0;
        c.set(one->document().framing);
        EXPECT_TRUE(framingSummaryChips(*one).contains(c.chip))
            << c.name << ": " << framingSummaryChips(*one).join(" | ").toStdString();
    }

    // No ratio chip for automatic or an unknown ratio; no placement chip when centred.
    f.bgRatio = 1.7;
    f.bgPadding = 100;
    // The ratio 1.7 is too far from 16:9, about 1.78, to be given that name.
    for (const QString &chip : framingSummaryChips(*canvas)) {
        EXPECT_FALSE(chip.startsWith("比率"));
        EXPECT_FALSE(chip.startsWith("配置"));
    }
}

TEST_F(SummaryChips, ShadowChipsDescribeTheFirstVisibleShadow) {
    auto canvas = bareCanvas();
    CanvasFraming &f = canvas->document().framing;
    ShadowSpec hidden, shown;
    // The invisible layer comes first and has a blur of 99, so a chip made from the wrong layer
    // would show that number.
    hidden.opacity = 0;
    hidden.blur = 99;
    shown.opacity = 0.4;
    shown.blur = 30.7;
    f.bgShadowSpecs = {hidden, shown};
    f.bgShadowsOn = false; // the chips describe the list, not the switch
    const QStringList chips = framingSummaryChips(*canvas);
    // The opacity and the count are read relative to the blur chip, which fixes their order
    // without depending on the chips before them.
    const auto at = chips.indexOf("ぼかし 30");
    ASSERT_GE(at, 0) << chips.join(" | ").toStdString();
    EXPECT_EQ(chips.value(at + 1), "濃さ 40");
    // The count takes in both layers, including the invisible one.
    EXPECT_EQ(chips.value(at + 2), QString::fromUtf8("×2"));

    f.bgShadowSpecs = {shown};
    // The character is the multiplication sign of the count chip, which a single layer does not
    // get.
    EXPECT_FALSE(framingSummaryChips(*canvas).join("").contains(QChar(0x00D7)));
    // With no visible layer there is nothing to describe, so the shadow chips disappear though the
    // list is not empty.
    f.bgShadowSpecs = {hidden};
    EXPECT_FALSE(framingSummaryChips(*canvas).join("").contains("濃さ"));
}

TEST(ColourText, HexBothWays) {
    EXPECT_EQ(ColorControl::hex(QColor::fromRgbF(1, 1, 1)), "#FFFFFF");
    // Half of 255 is 127.5, and the component is cut to 7F and not rounded up to 80.
    EXPECT_EQ(ColorControl::hex(QColor::fromRgbF(0.5, 0.5, 0.5)), "#7F7F7F");
    // Surrounding spaces and the case of the digits do not matter: 1a, 2B and 3c are 26, 43 and
    // 60.
    const QColor parsed = ColorControl::color(" #1a2B3c ");
    EXPECT_EQ(parsed.rgb(), QColor(26, 43, 60).rgb());
    const QColor red = QColor(0xFF, 0x3B, 0x30);
    // Eight digits, five digits, letters beyond F and an empty text are all refused, and each
    // gives the same fallback red instead of an invalid colour.
    for (const char *text : {"#1a2b3c4d", "#1a2b3", "GGGGGG", ""})
        EXPECT_EQ(ColorControl::color(text).rgb(), red.rgb()) << text;
}

// The first reason that applies is the one returned, and no value means that the object is
// eligible. Callers compare these short texts, so both their spelling and their order matter.
TEST(VideoObjectChecks, IneligibilityReasonsInOrder) {
    QTemporaryDir dir;
    const QString existing = dir.filePath("clip.mov");
    // The temporary object creates an empty file and closes it at once. The file only has to
    // exist, as the plain case passes with it.
    QFile(existing).open(QIODevice::WriteOnly);
    struct Case {
        const char *name;
        std::function<void(Annotation &)> set;
        bool checkFile;
        std::optional<QString> reason;
    };
    const std::vector<Case> cases{
        {"plain", [](Annotation &) {}, true, std::nullopt},
        {"rotated and flipped", [](Annotation &a) { a.yaw = 0.1, a.flipH = true; }, true,
         "rotated"},
        {"masked", [](Annotation &a) { a.clipMaskUID = 4; }, true, "masked"},
        {"fade", [](Annotation &a) { a.animFadeOut = 0.001; }, true, "fade"},
        {"shadow off",
         [](Annotation &a) {
             // Layers behind a switched-off shadow do not count. The plain case shows the reverse:
             // the switch is on, but without layers there is no shadow.
             a.shadowsOn = false;
             a.shadows = {ShadowSpec{}};
         },
         true, std::nullopt},
        {"shadow on", [](Annotation &a) { a.shadows = {ShadowSpec{}}; }, true, "shadow"},
        {"missing gif", [](Annotation &a) { a.videoObjectPath = "/nowhere/clip.GIF"; }, true,
         "gif"},
        {"missing", [](Annotation &a) { a.videoObjectPath = "/nowhere/clip.mov"; }, true,
         "missing"},
        {"unchecked", [](Annotation &a) { a.videoObjectPath = "/nowhere/clip.mov"; }, false,
         std::nullopt},
    };
    for (const Case &c : cases) {
        // The base object passes every check, so a reason can only come from the case's own
        // change. The GIF case is also a missing file and still reports "gif", so the type is
        // tested before the file, whatever the case of its extension.
        Annotation a(Tool::object, {0, 0}, {10, 10}, Color::rgba(0, 0, 0));
        a.shadowsOn = true;
        a.videoObjectPath = existing;
        c.set(a);
        EXPECT_EQ(VideoObjectChecks::gpuIneligibilityReason(a, c.checkFile), c.reason) << c.name;
    }
}

TEST(VideoObjectChecks, TransparencyAndTheDecodedState) {
    QImage opaque(64, 64, QImage::Format_ARGB32);
    opaque.fill(Qt::red);
    EXPECT_FALSE(VideoObjectChecks::imageHasTransparency(opaque));
    QImage quarter = opaque;
    {
        QPainter p(&quarter);
        // With the default composition mode, painting a transparent colour would leave the red
        // pixels as they are. Source mode replaces them, alpha included.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(0, 0, 32, 32), Qt::transparent);
    }
    EXPECT_TRUE(VideoObjectChecks::imageHasTransparency(quarter));
    QImage speck = opaque;
    // In a block of 8 by 8 pixels one clear pixel lowers the mean alpha from 255 to about 251,
    // which must still count as opaque.
    speck.setPixelColor(5, 5, QColor(0, 0, 0, 0)); // averages out at 8 x 8
    EXPECT_FALSE(VideoObjectChecks::imageHasTransparency(speck));
    // This format has no alpha channel, so there can be no transparency in it.
    QImage rgb(16, 16, QImage::Format_RGB32);
    rgb.fill(Qt::blue);
    EXPECT_FALSE(VideoObjectChecks::imageHasTransparency(rgb));

    nlohmann::json blob = {{"audioClips", nlohmann::json::array()},
                           {"trimIn", 0},
                           {"trimOut", 5},
                           {"removedRanges", {{3, 4}, {1, 2, 9}, {0.5, 1}}},
                           {"masterVolume", 1},
                           {"baseVideoLinkGroup", 0},
                           {"reversed", false}};
    const auto applied = VideoObjectChecks::normalized(VideoExternalState::fromJson(blob));
    // The entry with three numbers is dropped because a range is a pair, and the remaining ranges
    // are sorted by their start.
    EXPECT_EQ(applied.removedRanges, (std::vector<std::pair<double, double>>{{0.5, 1}, {3, 4}}));
    EXPECT_FALSE(applied.baseHidden);
    EXPECT_FALSE(applied.baseVolume) << "the volume is left as it is";
    // The key "reversed" is required: without it the decoding throws and does not assume a value.
    blob.erase("reversed");
    EXPECT_ANY_THROW(VideoExternalState::fromJson(blob));
}

} // namespace
} // namespace pictavo
