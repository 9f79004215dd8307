/*
 * Checks a framing preset on its two paths: to and from JSON, and captured from a framing state
 * and applied back to one. A preset holds just part of a state, so applying it sets some fields,
 * resets others and leaves the rest alone. Values equal to a default are stored as absent
 * optionals, and applying turns absence back into that default. The tests rely on this pairing: a
 * change to what capture leaves out needs the matching change in apply.
 */
#include "document/presets/FramingPreset.h"

#include "document/payload/CanvasFraming.h"
#include "document/payload/FramingState.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

TEST(FramingPreset, EmptyObjectReadsAsThePresetDefaultsNotAnEmptyFramingState) {
    const FramingPreset p = FramingPreset::fromJson(json::object());
    EXPECT_EQ(p, FramingPreset{});
    EXPECT_EQ(p.name, "");
    EXPECT_EQ(p.padding, 64);
    EXPECT_EQ(p.corner, 12);
    EXPECT_EQ(p.shadow, 0.45);
    EXPECT_EQ(p.bgColor, (std::vector<double>{1, 1, 1, 1}));
    EXPECT_EQ(p.shadowOpacity, 0.5);
    EXPECT_EQ(p.panX, 0.5);
    EXPECT_TRUE(p.insetColor.empty());
    // These are optionals, so the line tests presence and not value: a shadowsOn holding false
    // would count as present and fail.
    EXPECT_FALSE(p.shadowsOn || p.cornerStyle || p.frameColor || p.halftone || p.cornerRadii ||
                 p.shadowSpecs);

    // The same empty object gives a state padding 0 and shadow 0 where a preset gets 64 and 0.45,
    // so the two readers can't share their fallbacks.
    const FramingState empty = FramingState::fromJson(json::object());
    EXPECT_EQ(empty.padding, 0);
    EXPECT_EQ(empty.shadow, 0);
    EXPECT_EQ(empty.color, (std::vector<double>{0.96, 0.96, 0.96, 1}));
}

TEST(FramingPreset, WritesThe39KeysInOrderWithOptionalsOnlyWhenPresent) {
    FramingPreset p;
    p.name = "グラデ";
    auto j = p.toJson();
    const std::vector<std::string> required{
        "name",        "bgKind",        "bgGradient", "bgColor",    "padding",  "inset",
        "corner",      "shadow",        "alignX",     "alignY",     "ratio",    "wallpaper",
        "autoBalance", "frame",         "edgeMargin", "blur",       "panX",     "panY",
        "insetColor",  "brightness",    "cropTop",    "cropBottom", "cropLeft", "cropRight",
        "rotation",    "shadowOpacity", "yaw",        "pitch",      "depth",    "lightBrightness",
        "glossiness",  "offsetX",       "offsetY"};
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // These are the 33 keys that are always written; the six optionals bring the total to 39. The
    // order isn't alphabetical, so toJson has to return a JSON type that keeps insertion order.
    EXPECT_EQ(keys, required);
    EXPECT_EQ(j["name"], "グラデ");

    p.cornerRadii = std::vector<double>{1, 2, 3, 4};
    p.shadowSpecs = std::vector<ShadowSpec>{ShadowSpec{}};
    p.halftone = HalftoneSpec{};
    // A present false is still written, because it differs from an absent value, which applies as
    // true.
    p.shadowsOn = false;
    p.cornerStyle = 3;
    p.frameColor = 2;
    j = p.toJson();
    EXPECT_EQ(j.size(), 39u);
    keys.clear();
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // Index 30 is the last key before the optionals, which take 31 to 36, so offsetX and offsetY
    // move to 37 and 38.
    EXPECT_EQ(keys[30], "glossiness");
    EXPECT_EQ((std::vector<std::string>(keys.begin() + 31, keys.begin() + 37)),
              (std::vector<std::string>{"cornerRadii", "shadowSpecs", "halftone", "shadowsOn",
                                        "cornerStyle", "frameColor"}));
    // Plain json sorts its keys, so this round trip also shows that reading doesn't depend on
    // their order.
    EXPECT_EQ(FramingPreset::fromJson(json::parse(j.dump())), p);

    // The JSON library would print NaN as null, and null reads back as the default, so the value
    // would change without notice. Writing throws instead.
    p.yaw = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(p.toJson(), EncodeError);
}

// One wrong value rejects the whole preset and is not replaced by its default. That includes near
// misses such as 1.5 for a whole number, "64" for a number and true for an offset.
TEST(FramingPreset, WrongTypesFailTheWholePreset) {
    struct Case {
        const char *key;
        json value;
    } cases[] = {{"name", 5},          {"bgKind", 1.5},        {"padding", "64"},
                 {"offsetX", true},    {"bgColor", {"white"}}, {"shadowsOn", "yes"},
                 {"halftone", {1, 2}}, {"shadowSpecs", {7}}};
    // The inner braces form a key and value pair, giving an object with a single key, so nothing
    // else can cause the error.
    for (const auto &c : cases)
        EXPECT_THROW(FramingPreset::fromJson(json{{c.key, c.value}}), DecodeError)
            << c.key << " = " << c.value.dump();
    // Nulls and unknown keys are harmless.
    EXPECT_EQ(FramingPreset::fromJson(json{{"padding", nullptr}, {"extra", {1}}}).padding, 64);
}

TEST(FramingPreset, AbsurdNumbersReadAndAreBroughtIntoRangeWhenApplied) {
    const FramingPreset p =
        FramingPreset::fromJson(json{{"padding", 1e12}, {"offsetX", -1e12}, {"ratio", 1e300}});
    // Reading keeps the number as it is. The limit shows only after the values have passed through
    // the state into the canvas framing, where 1e12 becomes 1e7 and -1e12 becomes -1e7.
    EXPECT_EQ(p.padding, 1e12);
    FramingState s;
    p.apply(s, false);
    CanvasFraming c;
    c.applyFramingState(s);
    EXPECT_EQ(c.bgPadding, 1e7);
    EXPECT_EQ(c.bgOffsetX, -1e7);
    EXPECT_EQ(c.bgRatio, 1e7);
}

namespace {
// A framing as a canvas gives it, of the kind a preset can hold whole: the halftone on, the
// first outline's kind following its colour, no second outline.
FramingState richState() {
    FramingState s;
    s.kind = 6;
    s.gradient = 3;
    s.color = {0.1, 0.2, 0.3, 1};
    s.padding = 40;
    s.inset = 6;
    s.corner = 20;
    s.shadow = 0.7;
    s.alignX = 0.2;
    s.alignY = 0.9;
    s.ratio = 1.5;
    s.edgeMargin = 12;
    s.wallpaper = -1;
    s.autoBalance = true;
    s.frame = 5;
    s.blur = 3;
    s.panX = 0.3;
    s.panY = 0.6;
    // The scale, the canvas size and the size mode have no key in a preset. They are set here so
    // that a test notices when applying one disturbs them.
    s.scale = 0.8;
    s.canvasW = 1200;
    s.canvasH = 800;
    s.sizeMode = true;
    s.cropT = 0.1;
    s.cropR = 0.2;
    s.insetColor = {1, 1, 0, 1};
    s.insKind = 1; // solid, as the colour says
    s.brightness = -0.3;
    s.rotation = 0.1;
    s.yaw = 0.2;
    s.pitch = -0.1;
    s.depth = 30;
    s.shadowOpacity = 0.8;
    s.opacity = 0.5;
    s.cardLayerIndex = 2;
    s.linStops = {GradientStop{{1, 0, 0, 1}, 0}};
    s.cornerRadii = std::vector<double>{1, 2, 3, 4};
    s.shadowSpecs = std::vector<ShadowSpec>{ShadowSpec{}};
    HalftoneSpec h;
    // Has to be on: capture drops a halftone that is off, and the state would then not come back
    // unchanged.
    h.on = true;
    h.dotSize = 5;
    s.halftone = h;
    s.shadowsOn = false;
    // Not 1, which is the default and would be captured as absent.
    s.cornerStyle = 2;
    s.frameColor = 1;
    s.offsetX = 7;
    s.offsetY = -9;
    return s;
}
} // namespace

TEST(FramingPreset, CaptureThenApplyLeavesTheFramingUnchanged) {
    // The flag decides whether alignment and offset are applied. As they were captured from this
    // same state, both settings must leave it unchanged.
    for (bool video : {false, true}) {
        FramingState s = richState();
        const FramingState before = s;
        const FramingPreset p = FramingPreset::from(s, "Mine", 0.4, 0.6);
        p.apply(s, video);
        EXPECT_EQ(s, before) << (video ? "video" : "still");
        // These two have no place in the state, so they come from the arguments of the capture.
        EXPECT_EQ(p.lightBrightness, 0.4);
        EXPECT_EQ(p.glossiness, 0.6);
    }
    FramingState plain; // the defaults, outline colourless, halftone absent
    const FramingState before = plain;
    FramingPreset::from(plain, "Plain", 0, 0).apply(plain, false);
    EXPECT_EQ(plain, before);
}

TEST(FramingPreset, CaptureLeavesOutCropsAndTheOptionalsAtTheirDefaults) {
    FramingState s = richState();
    FramingPreset p = FramingPreset::from(s, "x", 0, 0);
    // The state is cropped by 0.1 at the top and 0.2 at the right, but a crop belongs to one image
    // and is not captured.
    EXPECT_EQ(p.cropTop + p.cropBottom + p.cropLeft + p.cropRight, 0);
    EXPECT_EQ(p.cornerStyle, 2);
    EXPECT_EQ(p.frameColor, 1);
    EXPECT_EQ(p.shadowsOn, false);
    ASSERT_TRUE(p.halftone);

    // Each of these is now what an absent value means when applied, so capture leaves all three
    // out.
    s.halftone->on = false;
    s.cornerStyle = 1;
    s.frameColor = 0;
    p = FramingPreset::from(s, "x", 0, 0);
    EXPECT_FALSE(p.halftone);
    EXPECT_FALSE(p.cornerStyle);
    EXPECT_FALSE(p.frameColor);
}

TEST(FramingPreset, ApplyResetsTheSecondOutlineAndKeepsWhatAPresetDoesNotHold) {
    FramingState s = richState();
    // A preset has no keys for a second outline, so applying one must clear what is set here;
    // otherwise it would remain from the earlier look.
    s.ins2W = 4;
    s.ins2Color = {0, 0, 0, 1};
    s.ins2Kind = 1;
    s.ins2Opacity = 0.3;

    FramingPreset p; // the defaults: no outline colour, optionals absent
    // Apply ignores the crop a preset carries: the state keeps its own 0.1.
    p.cropTop = 0.5;
    p.alignX = 0.1;
    p.offsetY = 30;
    p.apply(s, /*keepVideoLayout=*/true);
    EXPECT_EQ(s.ins2W, 0);
    EXPECT_TRUE(s.ins2Color.empty());
    EXPECT_EQ(s.ins2Kind, 0);
    EXPECT_EQ(s.ins2Opacity, 1);
    EXPECT_EQ(s.insKind, 0) << "no outline colour: auto";
    EXPECT_EQ(s.cropT, 0.1) << "the crop stays";
    EXPECT_EQ(s.scale, 0.8);
    EXPECT_EQ(s.canvasW, 1200);
    EXPECT_EQ(s.opacity, 0.5);
    EXPECT_EQ(s.linStops.size(), 1u);
    EXPECT_EQ(s.alignX, 0.2) << "video keeps its layout";
    EXPECT_EQ(s.offsetY, -9);
    // Absent optionals are not skipped. They overwrite the state with their defaults, here true, 1
    // and 0, and remove the halftone and the shadow list.
    EXPECT_TRUE(s.shadowsOn);
    EXPECT_EQ(s.cornerStyle, 1);
    EXPECT_EQ(s.frameColor, 0);
    EXPECT_FALSE(s.halftone);
    EXPECT_FALSE(s.shadowSpecs);
    EXPECT_EQ(s.padding, 64);

    // The same preset on the same state, now with its layout: alignX goes from 0.2 to 0.1 and
    // offsetY from -9 to 30, while the crop still stays.
    p.apply(s, /*keepVideoLayout=*/false);
    EXPECT_EQ(s.alignX, 0.1);
    EXPECT_EQ(s.offsetY, 30);
    EXPECT_EQ(s.cropT, 0.1);
}
