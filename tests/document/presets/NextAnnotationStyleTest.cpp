/*
 * Checks the style given to the next annotation drawn, first as constructed and then as loaded
 * from the stored defaults. The shared field list pairs each style member with its annotation
 * member, so the two sets of defaults are compared in one pass and the deliberate differences are
 * pinned by value. The loading test writes raw values under the two line head keys and calls
 * initial() to see which are accepted.
 */
#include "document/presets/NextAnnotationStyle.h"

#include "PresetTestSupport.h"
#include "document/presets/NextAnnotationStyleFields.h"

#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace pictavo;

namespace {
// Needed by the test that writes to the shared store; the default-value test reads none of it and
// runs without a fixture.
class NextAnnotationStyleTest : public test::PresetStoreTestBase {};
} // namespace

TEST(NextAnnotationStyle, EveryFieldStartsAtItsAnnotationDefaultExceptTheListedOnes) {
    const Annotation record(Tool::rect, {}, {}, Color::systemRed());
    const NextAnnotationStyle style;
    // These six are left out of the comparison and checked by value further down. A field whose
    // default is meant to differ from the annotation's belongs in both places.
    const std::set<std::string_view> exceptions{"styleCornerRadius", "styleLineJump",
                                                "styleWidthEnd",     "styleBlurScale",
                                                "styleHeadStart",    "styleHeadEnd"};
    int fields = 0;
    next_annotation_style_fields::forEach(
        [&](std::string_view name, auto styleMember, auto annotationMember) {
            ++fields;
            if (!exceptions.count(name)) {
                EXPECT_TRUE(style.*styleMember == record.*annotationMember) << name;
            }
        });
    // Guards against a field list that lost an entry, which the loop alone would not notice. The
    // count includes the six exceptions, so 116 fields are really compared; it must change
    // whenever a field is added or removed.
    EXPECT_EQ(fields, 122);

    EXPECT_EQ(style.styleCornerRadius, 8);
    EXPECT_EQ(record.cornerRadius, 3);
    EXPECT_TRUE(style.styleLineJump);
    EXPECT_EQ(style.styleWidthEnd, 12);
    EXPECT_EQ(style.styleBlurScale, 35);
    EXPECT_EQ(style.styleHeadStart, 0);
    EXPECT_EQ(style.styleHeadEnd, 2);

    // A few of the record's defaults the style inherits, spelled out.
    EXPECT_EQ(style.styleShadowOpacity, 0.5);
    EXPECT_TRUE(style.styleStrokeEnabled && style.styleShadowsOn && style.styleHasTail);
    EXPECT_EQ(style.styleStarInnerRatio, 0.42);
    EXPECT_EQ(style.styleTextBoxPadX, -1);
    EXPECT_EQ(style.styleOutline2Gradient, -1);
    EXPECT_EQ(style.styleSmartInvert.invertStyle, 3);
    EXPECT_FALSE(style.styleFillColor);
    EXPECT_FALSE(style.styleTextBox);
}

// Codes 0 to 4 are kept, and anything else falls back to the default of its own end: a stored 7
// gives 0 at the start but 2 at the end.
TEST_F(NextAnnotationStyleTest, StoredLineHeadsAreTakenWhenTheyAreLineEndCodes) {
    Defaults &d = Defaults::standard();
    struct Case {
        const char *name;
        std::function<void()> store;
        std::int64_t start;
        std::int64_t end;
    } cases[] = {
        {"nothing stored", [] {}, 0, 2},
        {"both in range",
         [&] {
             d.setInt("style.headStart", 3);
             d.setInt("style.headEnd", 0);
         },
         3, 0},
        {"7 is out of range",
         [&] {
             d.setInt("style.headStart", 7);
             d.setInt("style.headEnd", 7);
         },
         0, 2},
        {"negative",
         [&] {
             d.setInt("style.headStart", -1);
             d.setInt("style.headEnd", -1);
         },
         0, 2},
        {"the last code",
         [&] {
             d.setInt("style.headStart", 4);
             d.setInt("style.headEnd", 4);
         },
         4, 4},
        {"not integers",
         [&] {
             // The text "1" is not converted, although as a number it would be a valid code, and
             // 1.5 is not cut down to 1.
             d.setString("style.headStart", "1");
             d.setDouble("style.headEnd", 1.5);
         },
         0, 2},
    };
    for (const auto &c : cases) {
        // Keeps the rows independent of their order; without it, values left by an earlier row
        // would reach one that stores nothing.
        test::clearPresetKeys();
        c.store();
        const auto s = NextAnnotationStyle::initial();
        EXPECT_EQ(s.styleHeadStart, c.start) << c.name;
        EXPECT_EQ(s.styleHeadEnd, c.end) << c.name;
        EXPECT_EQ(s.styleCornerRadius, 8) << "the heads are the only stored style";
    }
}
