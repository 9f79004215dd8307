/*
 * Checks the framing state as plain data: its defaults, its JSON form, its equality and the errors
 * of its reader. The state stores odd but well-typed values unchanged, since bringing them into
 * range is the job of applying them to a canvas. Only wrong types and numbers that are not finite
 * are refused, the first on reading and the second on writing. The last test covers the codes for
 * backgrounds and frames and the choice of a device frame's colour.
 */
#include "PayloadTestSupport.h"

#include "document/payload/BGKind.h"
#include "document/payload/DeviceFrameColor.h"
#include "document/payload/FrameStyle.h"
#include "document/payload/FramingState.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

namespace {
// Keys come out in the order they were written, which ordered_json keeps; a plain json object
// would sort them and hide a change of order.
std::vector<std::string> keysOf(const nlohmann::ordered_json &j) {
    std::vector<std::string> keys;
    for (const auto &[k, v] : j.items())
        keys.push_back(k);
    return keys;
}
} // namespace

TEST(FramingState, EmptyObjectReadsAsTheDefaults) {
    const FramingState s = FramingState::fromJson(json::object());
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.color, (std::vector<double>{0.96, 0.96, 0.96, 1}));
    EXPECT_EQ(s.corner, 12);
    EXPECT_EQ(s.alignX, 0.5);
    EXPECT_EQ(s.alignY, 0.5);
    EXPECT_EQ(s.panX, 0.5);
    EXPECT_EQ(s.panY, 0.5);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.shadowOpacity, 0.5);
    EXPECT_EQ(s.opacity, 1);
    EXPECT_EQ(s.insGrad, -1);
    EXPECT_EQ(s.ins2Grad, -1);
    EXPECT_EQ(s.insOpacity, 1);
    EXPECT_EQ(s.ins2Opacity, 1);
    EXPECT_EQ(s.globalLight, (GlobalLight{false, 90, 8}));
    EXPECT_TRUE(s.shadowsOn);
    EXPECT_EQ(s.cornerStyle, 1);
    // Padding and shadow default to 0 here, whereas a new canvas starts with 64 and 0.45. Applying
    // an empty state is therefore not the same as starting afresh.
    EXPECT_EQ(s.padding, 0);
    EXPECT_EQ(s.shadow, 0);
    EXPECT_TRUE(s.insetColor.empty());
    EXPECT_FALSE(s.shadowSpecs);
    EXPECT_FALSE(s.meshSpec);
    EXPECT_FALSE(s.halftone);
    // Covers the fields not listed above and ties the reader's defaults to those of the members.
    EXPECT_EQ(s, FramingState{});
}

TEST(FramingState, NullReadsAsTheDefault) {
    const FramingState s =
        FramingState::fromJson(json{{"shadowsOn", nullptr}, {"halftone", nullptr}});
    EXPECT_TRUE(s.shadowsOn);
    EXPECT_FALSE(s.halftone);
}

TEST(FramingState, WritesEveryKeyInOrderAndOptionalsOnlyWhenPresent) {
    const auto plain = FramingState{}.toJson();
    const auto keys = keysOf(plain);
    ASSERT_EQ(keys.size(), 64u); // 71 fields, 7 of them optional and absent
    EXPECT_EQ(keys.front(), "kind");
    EXPECT_EQ(keys[2], "color");
    EXPECT_EQ(keys.back(), "offsetY");
    for (const char *optional : {"meshSpec", "insMeshSpec", "ins2MeshSpec", "cornerRadii",
                                 "shadowSpecs", "imageColor", "halftone"})
        EXPECT_FALSE(plain.contains(optional)) << optional;

    const auto full = test::distinctFramingState().toJson();
    const auto fullKeys = keysOf(full);
    ASSERT_EQ(fullKeys.size(), 71u);
    // Positions count from 0 and hold only with all seven optionals present; without "meshSpec"
    // the keys after it move up by one. They pin where optional keys are slotted in among the
    // others.
    EXPECT_EQ(fullKeys[33], "meshSpec");
    EXPECT_EQ(fullKeys[49], "globalLight");
    EXPECT_EQ(fullKeys[66], "shadowsOn");
}

TEST(FramingState, WriteThenReadGivesTheSameState) {
    for (const FramingState &s : {FramingState{}, test::distinctFramingState()}) {
        const FramingState back = FramingState::fromJson(json::parse(s.toJson().dump()));
        EXPECT_EQ(back, s);
    }
    // A colour of three components is kept as it is; only applying it replaces it.
    FramingState odd;
    odd.color = {1, 0, 0};
    // Neither an unknown kind nor a negative colour index is corrected by writing or reading.
    odd.kind = 9;
    odd.frameColor = -4;
    EXPECT_EQ(FramingState::fromJson(json::parse(odd.toJson().dump())), odd);
}

// One change of each sort: a plain number, an optional that is removed, and a value deep inside a
// list. The copy is restored before each change, so each one has to be noticed by itself.
TEST(FramingState, EqualityLooksAtEveryField) {
    const FramingState base = test::distinctFramingState();
    FramingState other = base;
    other.offsetY += 1;
    EXPECT_NE(other, base);
    other = base;
    other.shadowSpecs.reset();
    EXPECT_NE(other, base);
    other = base;
    // The list keeps its length and only one stop's position differs, so comparing sizes would not
    // be enough.
    other.ins2Stops.back().loc = 0.99;
    EXPECT_NE(other, base);
}

TEST(FramingState, WrongValuesFailTheWholeRead) {
    struct Case {
        const char *key;
        json value;
        const char *failingKey;
    };
    // Wrong types are refused at any depth: 1 is no boolean, 1.5 is no whole number, and a mesh
    // without points is incomplete. The error names the innermost place, such as "color[1]" for
    // the second component.
    const Case cases[] = {
        {"padding", "64", "padding"},
        {"autoBalance", 1, "autoBalance"},
        {"kind", 1.5, "kind"},
        {"color", json{1, "0", 0, 1}, "color[1]"},
        {"meshSpec", json::object(), "meshSpec.points"},
        {"halftone", json{{"on", true}}, "halftone.style"},
        {"shadowSpecs", json{json{{"blur", "x"}}}, "shadowSpecs[0].blur"},
        {"linStops", json{json{{"loc", 0}}}, "linStops[0].rgba"},
    };
    for (const auto &c : cases) {
        try {
            // No key is required in a state, so an object with the bad key alone fails for that
            // key and nothing else.
            FramingState::fromJson(json{{c.key, c.value}});
            ADD_FAILURE() << c.key << " was accepted";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.key(), c.failingKey) << c.key;
        }
    }
    EXPECT_THROW(FramingState::fromJson(json::array()), DecodeError);
}

TEST(FramingState, HugeFiniteNumbersAreTakenAsTheyAre) {
    const FramingState s =
        FramingState::fromJson(json{{"canvasW", 1e9}, {"offsetY", -1e300}, {"insBlur", 1e21}});
    // 1e9 is beyond the 1e7 that a canvas allows, yet the state keeps it; the limit comes in when
    // the state is applied.
    EXPECT_EQ(s.canvasW, 1e9);
    EXPECT_EQ(s.offsetY, -1e300);
    EXPECT_EQ(s.insBlur, 1e21);
}

TEST(FramingState, NonFiniteNumbersCannotBeWritten) {
    FramingState s;
    s.ins2Blur = std::nan("");
    // JSON cannot express a NaN, so the whole write fails rather than leaving the field out or
    // writing a null, which would read back as the default.
    EXPECT_THROW(s.toJson(), EncodeError);
}

TEST(FramingEnums, CodesTitlesAndFrameColours) {
    // Codes outside the known range give no value instead of a nearby one, so the caller decides
    // on the fallback. Valid background kinds end at 6 and frame styles at 7.
    EXPECT_FALSE(BGKindInfo::fromRaw(7));
    EXPECT_FALSE(BGKindInfo::fromRaw(-1));
    EXPECT_EQ(BGKindInfo::fromRaw(6), BGKind::linearGradient);
    EXPECT_FALSE(FrameStyleInfo::fromRaw(8));
    EXPECT_EQ(FrameStyleInfo::fromRaw(5), FrameStyle::iphone);
    ASSERT_EQ(FrameStyleInfo::allCases().size(), 8u);
    EXPECT_EQ(FrameStyleInfo::allCases().back(), FrameStyle::ipad);
    EXPECT_EQ(FrameStyleInfo::title(FrameStyle::none), QStringLiteral("なし"));
    EXPECT_EQ(FrameStyleInfo::title(FrameStyle::imac), QStringLiteral("iMac"));

    EXPECT_EQ(DeviceFrameColors::imac().size(), 7u);
    EXPECT_EQ(DeviceFrameColors::iphone()[1].name, QStringLiteral("コズミックオレンジ"));
    EXPECT_FALSE(DeviceFrameColors::macbook()[0].accent);

    struct Case {
        FrameStyle frame;
        // An index outside a frame's colours still finds one: 12 and -3 both give a macbook
        // colour. The android and macWindow frames have none to give.
        std::int64_t index;
        const char *name; // nullptr: no colour
    };
    const Case cases[] = {
        {FrameStyle::macbook, 12, "スペースブラック"},
        {FrameStyle::macbook, -3, "シルバー"},
        {FrameStyle::imac, 2, "パープル"},
        {FrameStyle::iphone, 2, "ディープブルー"},
        {FrameStyle::android, 0, nullptr},
        {FrameStyle::macWindow, 1, nullptr},
    };
    for (const auto &c : cases) {
        const auto colour = DeviceFrameColors::resolve(std::nullopt, c.frame, c.index);
        if (!c.name)
            EXPECT_FALSE(colour) << FrameStyleInfo::rawValue(c.frame);
        else
            EXPECT_EQ(colour.value().name, QString::fromUtf8(c.name));
    }
    // A custom colour wins over the frame's own, even for android, which resolves to nothing
    // without it.
    const DeviceFrameColor custom{QStringLiteral("x"), Color::rgba(1, 0, 0), std::nullopt};
    EXPECT_EQ(DeviceFrameColors::resolve(custom, FrameStyle::android, 0), custom);
}
