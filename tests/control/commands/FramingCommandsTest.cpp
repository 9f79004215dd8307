/*
 * Sends framing commands as JSON through the dispatcher, then compares the reply and the
 * document's framing with the expected values. Tests also write framing fields directly, which
 * gives a command a known state to reset or to keep. The main difference to watch is what a
 * command does with keys it is not given: some go back to defaults, others leave the stored value
 * alone.
 */
#include "DispatcherFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

using json = nlohmann::json;

// One rectangle behind a real dispatcher.
class FramingCommandsTest : public test::DispatcherFixture {
protected:
    FramingCommandsTest() : DispatcherFixture(1) {}
    // A reference into the live document: writes through it set up the next command, and reading
    // it after send() shows what that command stored.
    CanvasFraming &framing() { return doc().framing; }
};

TEST_F(FramingCommandsTest, SetBgResetsEveryKeyItIsNotGiven) {
    send({{"cmd", "setBg"},
          {"kind", 2},
          {"padding", 10},
          {"corner", 3},
          {"alignX", 0},
          {"color", {1, 0, 0}}});
    // Neither field is a key of the request above, so both are set by hand to give the next setBg
    // something to reset.
    framing().bgCropTop = 0.2;
    framing().bgScale = 2;
    // Two numbers do not make a colour, so bgColor falls back to the 0.96 grey instead of keeping
    // the red set before.
    EXPECT_EQ(send({{"cmd", "setBg"}, {"kind", 2}, {"color", {1, 0}}}), (json{{"ok", true}}));
    const CanvasFraming &f = framing();
    EXPECT_EQ(f.bgKind, BGKind::solid);
    EXPECT_EQ(f.bgPadding, 64);
    EXPECT_EQ(f.bgCorner, 12);
    EXPECT_EQ(f.bgShadow, 0.45);
    EXPECT_EQ(f.bgAlignX, 0.5);
    EXPECT_EQ(f.bgCropTop, 0);
    EXPECT_EQ(f.bgScale, 1);
    EXPECT_EQ(f.bgColor, Color::rgba(0.96, 0.96, 0.96));
    // A kind outside the known range turns the background off; it does not keep the previous solid
    // one.
    send({{"cmd", "setBg"}, {"kind", 99}});
    EXPECT_EQ(framing().bgKind, BGKind::none);
}

TEST_F(FramingCommandsTest, TiltRotationAndCrop) {
    framing().bgYaw = 0.1;
    framing().bgPitch = 0.2;
    // Roll arrives in degrees and is stored in radians, so 90 becomes pi / 2. Unlike setBg, the
    // absent yaw and pitch keep their values.
    send({{"cmd", "setFrameYaw"}, {"roll", 90}});
    EXPECT_NEAR(framing().bgRotation, std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(framing().bgYaw, 0.1);
    EXPECT_EQ(framing().bgPitch, 0.2);
    // Without an angle the rotation returns to 0.
    const json rotated = send({{"cmd", "setBgRotation"}});
    EXPECT_EQ(framing().bgRotation, 0);
    EXPECT_TRUE(rotated.contains("canvasW"));

    // Crop fractions are clamped to 0 to 0.9: top 0.95 becomes 0.9, left -1 becomes 0, and right
    // 0.3 passes unchanged.
    send({{"cmd", "bgCrop"}, {"top", 0.95}, {"left", -1}, {"right", 0.3}});
    EXPECT_EQ(framing().bgCropTop, 0.9);
    EXPECT_EQ(framing().bgCropLeft, 0);
    EXPECT_EQ(framing().bgCropRight, 0.3);
    // Sides this request leaves out drop to 0, so the earlier top 0.9 and right 0.3 are gone.
    send({{"cmd", "bgCrop"}, {"tool", true}, {"left", 0.25}});
    EXPECT_EQ(framing().bgCropTop, 0);
    EXPECT_EQ(framing().bgCropRight, 0);
    EXPECT_EQ(framing().bgCropLeft, 0.25);
}

TEST_F(FramingCommandsTest, HalftoneColoursNeedThreeOrFourNumbers) {
    // Three numbers get an alpha of 1 appended, and a style that is not a number reads as 0.
    send({{"cmd", "setBgHalftone"}, {"enabled", true}, {"fgColor", {1, 0, 0}}, {"style", "dot"}});
    EXPECT_TRUE(framing().bgHalftone.on);
    EXPECT_EQ(framing().bgHalftone.fg, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(framing().bgHalftone.style, 0);
    // Colours of two or five numbers are skipped: fg keeps its earlier value and bg stays unset.
    // Style 3.6 is truncated to 3, not rounded to 4.
    send({{"cmd", "setBgHalftone"},
          {"fgColor", {1, 0}},
          {"bgColor", {0, 0, 1, 0.5, 9}},
          {"style", 3.6}});
    EXPECT_EQ(framing().bgHalftone.fg, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_FALSE(framing().bgHalftone.bg.has_value());
    EXPECT_EQ(framing().bgHalftone.style, 3);
}

TEST_F(FramingCommandsTest, SkLiveFlipsAndReports) {
    const bool was = editor->view.document().useSceneKitIPhone;
    // Without "on" the flag flips; with it the value is taken as given, and the number 1 counts as
    // true.
    EXPECT_EQ(send({{"cmd", "skLive"}}), (json{{"ok", true}, {"on", !was}}));
    EXPECT_EQ(send({{"cmd", "skLive"}, {"on", false}}), (json{{"ok", true}, {"on", false}}));
    EXPECT_EQ(send({{"cmd", "skLive"}, {"on", 1}}), (json{{"ok", true}, {"on", true}}));
}

TEST_F(FramingCommandsTest, UnknownPresetKeepsTheCard) {
    framing().bgCropLeft = 0.1;
    framing().bgPadding = 30;
    // An unknown name still answers ok and reports the card as it stands; only a missing name is
    // an error.
    const json reply = send({{"cmd", "applyPreset"}, {"name", "no such preset"}});
    EXPECT_EQ(reply, (json{{"ok", true},
                           {"cropL", 0.1},
                           {"cropT", 0},
                           {"padding", 30},
                           {"inset", framing().bgInset}}));
    EXPECT_EQ(send({{"cmd", "applyPreset"}}),
              (json{{"ok", false}, {"error", "no editor or missing name"}}));
}

// A rectangle that keeps no pixel of the capture is refused before the cut; a good one goes to
// the editor's crop release, whose new capture the reply counts.
TEST_F(FramingCommandsTest, CropRefusesARectangleThatKeepsNothing) {
    std::vector<QRectF> cuts;
    const json refused{{"ok", false}, {"error", "bad args"}};
    // The rectangle is valid, but no applyCrop callback is set yet, so the reply blames the
    // editor.
    EXPECT_EQ(send({{"cmd", "crop"}, {"x", 10}, {"y", 10}, {"w", 50}, {"h", 20}}),
              (json{{"ok", false}, {"error", "no editor"}}));
    editor->view.pointer().applyCrop = [&](const QRectF &rect) { cuts.push_back(rect); };
    // In order: no numbers, no width, a start beyond the right edge, an end at -60 + 50 = -10 left
    // of the capture, and a width too large to use.
    const json cases[] = {
        {{"cmd", "crop"}},
        {{"cmd", "crop"}, {"x", 10}, {"y", 10}, {"w", 0}, {"h", 20}},
        {{"cmd", "crop"}, {"x", 200}, {"y", 0}, {"w", 50}, {"h", 50}},
        {{"cmd", "crop"}, {"x", -60}, {"y", 0}, {"w", 50}, {"h", 50}},
        {{"cmd", "crop"}, {"x", 0}, {"y", 0}, {"w", 1e308}, {"h", 50}},
    };
    for (const json &request : cases)
        EXPECT_EQ(send(request), refused) << request.dump();
    EXPECT_TRUE(cuts.empty());

    EXPECT_EQ(send({{"cmd", "crop"}, {"x", 150}, {"y", 90}, {"w", 100}, {"h", 100}}),
              (json{{"ok", true}, {"count", 1}}));
    // A rectangle drawn backwards is the same rectangle.
    send({{"cmd", "crop"}, {"x", 60}, {"y", 30}, {"w", -50}, {"h", -20}});
    // The first rectangle reaches the callback unclipped although it overhangs the capture. The
    // backwards one is normalized: 60 - 50 = 10 and 30 - 20 = 10 give its corner.
    EXPECT_EQ(cuts, (std::vector<QRectF>{QRectF(150, 90, 100, 100), QRectF(10, 10, 50, 20)}));
}

// Without an editor's framing inspector the dump has the canvas size only, and no picture tags.
TEST_F(FramingCommandsTest, FramingDumpAndImageTagsOfABareCanvas) {
    const json dump = send({{"cmd", "framingDump"}});
    EXPECT_EQ(dump["ok"], true);
    EXPECT_EQ(dump["canvasW"], doc().layout().canvas.width());
    EXPECT_EQ(dump["canvasH"], doc().layout().canvas.height());
    EXPECT_EQ(send({{"cmd", "bgImageTags"}}),
              (json{{"ok", true}, {"tags", json::array()}, {"blank", false}}));
}

} // namespace
} // namespace pictavo
