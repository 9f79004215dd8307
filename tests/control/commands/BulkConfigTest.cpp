/*
 * Applies JSON options to an annotation on a real canvas view and checks two results: the audit,
 * which sorts the keys into applied, invalid with a reason, and ignored, and the annotation's own
 * fields afterwards. A test first puts one annotation into the document, because apply()
 * configures index 0 and a() reads that same place. The audit is also followed one step further,
 * into the reply that ReplyDecorations builds from it.
 */
#include "canvas/automation/BulkConfig.h"
#include "FakeCommandHost.h"
#include "control/commands/ReplyDecorations.h"
#include "document/AnimKeyframe.h"
#include "document/ValueRanges.h"
#include "foundation/Localization.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo {
namespace {

using json = nlohmann::json;

// One annotation of the given tool from (10, 10) to (60, 40) on a real canvas.
class BulkConfigTest : public ::testing::Test {
protected:
    // Replaces the whole list, so fields set by an earlier case are gone. The reference points
    // into the document's own list, which lets a test set a starting value without going through
    // the configuration; do not keep it past the next make().
    Annotation &make(Tool tool) {
        Annotation a(tool, QPointF(10, 10), QPointF(60, 40), Color::rgba(0, 0, 1));
        editor.view.document().setAnnotations({a});
        return const_cast<Annotation &>(editor.view.document().annotations()[0]);
    }
    // If no result comes back, the test is marked as failed but goes on with an empty one, so the
    // remaining cases are still reported.
    ConfigApplyResult apply(const json &opts) {
        const auto r = BulkConfig::debugConfigAnnoAudited(editor.view, 0, opts);
        EXPECT_TRUE(r.has_value());
        return r.value_or(ConfigApplyResult{});
    }
    // Looks the annotation up anew on each call, so it stays right after the list has been
    // replaced.
    const Annotation &a() { return editor.view.document().annotations()[0]; }

    test::FakeEditor editor{"/doc.png", 0};
};

const char *const onlyCounters = "only applies to counter badges";
const char *const stopsReason = "expected [[loc,r,g,b(,a)], ...] with 2+ stops";
const char *const edgesReason =
    "expected an int bitmask (1=top 2=right 4=bottom 8=left) or [\"top\",...]";

// Each row: the tool, the options, the key expected invalid with its reason (or applied when
// the reason is empty).
TEST_F(BulkConfigTest, AuditOfTypedAndToolBoundKeys) {
    struct Case {
        Tool tool;
        json opts;
        std::string key;
        std::string reason;
    };
    // The tool is checked as well as the type: a counterValue of 5 is well formed but refused on a
    // text. Null is accepted for it, while 2.5 and true are not. One unknown edge name refuses the
    // whole list, and so does an empty one. 1e308 is finite but far outside the allowed range. For
    // monX and monY the reason is the missing width and height, not the numbers.
    const Case cases[] = {
        {Tool::text, {{"counterValue", 5}}, "counterValue", onlyCounters},
        {Tool::counter, {{"counterValue", 2.5}}, "counterValue", "expected an integer"},
        {Tool::counter, {{"counterValue", true}}, "counterValue", "expected an integer"},
        {Tool::counter, {{"counterValue", nullptr}}, "counterValue", ""},
        {Tool::counter, {{"counterSuffix", 7}}, "counterSuffix", "expected a string"},
        {Tool::text, {{"counterSuffix", "."}}, "counterSuffix", onlyCounters},
        {Tool::rect, {{"strokeEdges", json::array()}}, "strokeEdges", edgesReason},
        {Tool::rect, {{"strokeEdges", {"top", "middle"}}}, "strokeEdges", edgesReason},
        {Tool::rect, {{"strokeEdges", "top"}}, "strokeEdges", edgesReason},
        {Tool::rect, {{"fillGradientStops", {{0, 1, 0, 0}}}}, "fillGradientStops", stopsReason},
        {Tool::rect,
         {{"fillGradientStops", {{0, 1.5, 0, 0}, {1, 0, 0, 1}}}},
         "fillGradientStops",
         stopsReason},
        {Tool::rect,
         {{"fillColor", "nocolor"}},
         "fillColor",
         "expected [r,g,b(,a)] (0..1), \"#rrggbb\"/\"#rrggbbaa\", a CSS color name, or "
         "\"auto\"/null to reset"},
        {Tool::rect, {{"x", 1e308}}, "x", "expected a number within \u00b11e9"},
        {Tool::rect,
         {{"iconStrokeWidth", 2}},
         "iconStrokeWidth",
         "only applies to icon/image objects"},
        {Tool::rect,
         {{"monX", 10}, {"monY", 10}},
         "monY",
         "monX/monY/monW/monH must all be given together"},
    };
    for (const Case &c : cases) {
        make(c.tool);
        const ConfigApplyResult r = apply(c.opts);
        if (c.reason.empty()) {
            EXPECT_TRUE(r.applied.count(c.key)) << c.opts.dump();
            EXPECT_FALSE(r.invalid.count(c.key)) << c.opts.dump();
        } else {
            // at() throws for an absent key, so a key that was not refused is turned into an empty
            // text and fails with the request printed.
            EXPECT_EQ(r.invalid.count(c.key) ? r.invalid.at(c.key) : "", c.reason) << c.opts.dump();
            EXPECT_FALSE(r.applied.count(c.key)) << c.opts.dump();
        }
    }
}

TEST_F(BulkConfigTest, ValuesTakeTheirClampsAndForms) {
    struct Case {
        Tool tool;
        json opts;
        std::function<double(const Annotation &)> field;
        double expected;
    };
    // The getters return double so that integer fields such as the edge mask fit the same table.
    const auto edges = [](const Annotation &x) { return double(x.strokeEdges); };
    const auto iconWidth = [](const Annotation &x) { return x.iconStrokeWidth; };
    // Edge names ignore case and add up, top 1 + left 8 = 9; in 31 only the lower four bits count,
    // giving 15. A font weight of 700 is read as a CSS weight and becomes 0.4, while 0.2 is kept
    // as it is. An icon stroke of 0.1 is raised to 0.25, but -1 becomes 0. The annotation spans 10
    // to 60, so x 100 alone keeps the width of 50 and ends at 150; with w 20 it ends at 120.
    const Case cases[] = {
        {Tool::rect, {{"strokeEdges", {"Top", "left"}}}, edges, 9},
        {Tool::rect, {{"strokeEdges", 31}}, edges, 15},
        {Tool::text, {{"fontWeight", 700}}, [](const Annotation &x) { return x.fontWeight; }, 0.4},
        {Tool::text, {{"fontWeight", 0.2}}, [](const Annotation &x) { return x.fontWeight; }, 0.2},
        {Tool::text,
         {{"letterSpacing", 5}},
         [](const Annotation &x) { return x.letterSpacing; },
         2},
        {Tool::object, {{"iconStrokeWidth", 10}}, iconWidth, 6},
        {Tool::object, {{"iconStrokeWidth", 0.1}}, iconWidth, 0.25},
        {Tool::object, {{"iconStrokeWidth", -1}}, iconWidth, 0},
        {Tool::rect, {{"x", 100}}, [](const Annotation &x) { return x.end.x(); }, 150},
        {Tool::rect, {{"x", 100}, {"w", 20}}, [](const Annotation &x) { return x.end.x(); }, 120},
        // Sizes beyond what can be drawn are held to their ranges.
        {Tool::text,
         {{"outlineWidth", 1e9}},
         [](const Annotation &x) { return x.outlineWidth; },
         ValueRanges::outline.ceiling()},
        {Tool::text,
         {{"outline2Width", 10000}},
         [](const Annotation &x) { return x.outline2Width; },
         ValueRanges::outline.ceiling()},
        {Tool::rect,
         {{"lineWidth", 1e9}},
         [](const Annotation &x) { return x.lineWidth; },
         ValueRanges::stroke.ceiling()},
        {Tool::text,
         {{"fontSize", 1e9}},
         [](const Annotation &x) { return x.fontSize; },
         ValueRanges::fontSize.ceiling()},
        {Tool::counter,
         {{"counterScale", 5e5}},
         [](const Annotation &x) { return x.counterScale; },
         ValueRanges::counterSize.ceiling()},
        {Tool::text,
         {{"boxPadX", 1e8}},
         [](const Annotation &x) { return x.textBoxPadX; },
         ValueRanges::boxPad.ceiling()},
    };
    for (const Case &c : cases) {
        // A new annotation for each case, so that no value is left over from the one before.
        make(c.tool);
        apply(c.opts);
        EXPECT_DOUBLE_EQ(c.field(a()), c.expected) << c.opts.dump();
    }
}

TEST_F(BulkConfigTest, FillResetsAndStopForms) {
    make(Tool::rect);
    // "auto" removes the fill's own colour but leaves the shape filled; only an explicit filled:
    // false, as in the next request, turns the fill off.
    apply({{"fillColor", "auto"}});
    EXPECT_FALSE(a().fillColor.has_value());
    EXPECT_TRUE(a().filled);
    make(Tool::rect);
    apply({{"fillColor", "auto"}, {"filled", false}});
    EXPECT_FALSE(a().filled);

    make(Tool::rect);
    // Stops may also be objects, with p and c or with loc and rgba as keys. They are sent here
    // with position 1 first and stored in order of position, so the stop with alpha 0.5 comes out
    // first.
    apply({{"fillGradientStops",
            {{{"p", 1}, {"c", {0, 0, 1}}}, {{"loc", 0}, {"rgba", {1, 0, 0, 0.5}}}}}});
    ASSERT_EQ(a().fillGradientStops.size(), 2u);
    EXPECT_EQ(a().fillGradientStops[0].loc, 0);
    EXPECT_EQ(a().fillGradientStops[0].rgba, (std::vector<double>{1, 0, 0, 0.5}));
    // Giving stops sets fillGradient and fillKind too, although the request names neither.
    EXPECT_EQ(a().fillGradient, 1000000);
    EXPECT_EQ(a().fillKind, 1);
}

TEST_F(BulkConfigTest, MonitorKeysAloneLeaveTheScope) {
    make(Tool::magnifier);
    // With two of the four monitor keys missing, both given keys are refused and the start point
    // stays, so the area is never moved halfway.
    const QPointF before = a().magMonitorStart;
    const ConfigApplyResult r = apply({{"monX", 10}, {"monY", 10}});
    EXPECT_EQ(r.invalid.size(), 2u);
    EXPECT_EQ(a().magMonitorStart, before);
}

TEST_F(BulkConfigTest, KeyframesFollowGeometryAndUnanimatedProperties) {
    Annotation rect(Tool::rect, QPointF(0, 0), QPointF(20, 20), Color::rgba(0, 0, 1));
    // Both keys lie on the rectangle's centre, x = 10, and have equal rotations: neither property
    // is animated.
    AnimKeyframe k1, k2;
    k1.t = 0;
    k2.t = 1;
    k1.cx = k2.cx = 10;
    rect.animKeys = {k1, k2};
    editor.view.document().setAnnotations({rect});
    // Width 40 moves the centre from 10 to 20, and the keys follow by the same 10. The rotation is
    // the same in both keys, so it takes the new angle there as well, stored in radians.
    apply({{"w", 40}, {"rotationDeg", 90}});
    EXPECT_DOUBLE_EQ(a().animKeys[0].cx, 20);
    EXPECT_DOUBLE_EQ(a().animKeys[1].cx, 20);
    EXPECT_NEAR(a().animKeys[1].rotation, M_PI / 2, 1e-12);

    // Now the two keys differ in rotation, which makes it an animated property: the annotation
    // itself turns, but the key keeps its 1. The local rect was not touched by apply(), so the
    // document has to be given it again.
    rect.animKeys[1].rotation = 1;
    editor.view.document().setAnnotations({rect});
    apply({{"rotationDeg", 90}});
    EXPECT_NEAR(a().rotation, M_PI / 2, 1e-12);
    EXPECT_DOUBLE_EQ(a().animKeys[1].rotation, 1);
}

TEST_F(BulkConfigTest, IgnoredKeysSortedAndAttachedWithoutTheCommandsOwn) {
    make(Tool::rect);
    // The configuration knows none of the three keys and lists them all. It is attachAudit that
    // leaves out the command's own keys passed to it, and also cmd, which is not in that list.
    const ConfigApplyResult r = apply({{"index", 0}, {"cmd", "configAnno"}, {"zzz", 1}});
    EXPECT_TRUE(r.applied.empty());
    EXPECT_TRUE(r.invalid.empty());
    EXPECT_EQ(r.ignored, (std::vector<std::string>{"cmd", "index", "zzz"}));
    const json reply = ReplyDecorations::attachAudit({{"ok", true}}, r, {"index", "indices", "id"});
    EXPECT_EQ(reply, (json{{"ok", true}, {"ignoredKeys", {"zzz"}}}));
    // A 1 is not taken as true; the reply maps the refused key to its reason.
    const ConfigApplyResult bad = apply({{"filled", 1}});
    EXPECT_EQ(ReplyDecorations::attachAudit({{"ok", true}}, bad, {})["invalidKeys"],
              (json{{"filled", "expected a boolean"}}));
}

// A number that is not finite is refused with a reason in the user's language that names the
// key; the annotation keeps its value.
TEST_F(BulkConfigTest, NonFiniteNumbersAreRefusedNamingTheKey) {
    // Switches the shared language for one scope. The destructor puts the old one back however the
    // scope is left, so a failing case cannot leave later tests in another language.
    struct Language {
        explicit Language(AppLanguage l) : saved(L10n::shared().language()) {
            L10n::shared().setLanguage(l);
        }
        ~Language() { L10n::shared().setLanguage(saved); }
        AppLanguage saved;
    };
    // The wire's parser refuses 1e400; a request made in the program can still hold one.
    const json opts = {{"outlineWidth", std::numeric_limits<double>::infinity()}};
    // Makes sure that the JSON value really holds infinity; otherwise the refusals below would
    // prove nothing about it.
    ASSERT_TRUE(std::isinf(opts["outlineWidth"].get<double>()));
    struct Case {
        AppLanguage language;
        const char *outlineReason;
    } cases[] = {
        {AppLanguage::en, "\u201CoutlineWidth\u201D needs a finite number"},
        {AppLanguage::ja, "\u300CoutlineWidth\u300D\u306B\u306F\u6709\u9650\u306E\u6570\u5024"
                          "\u3092\u6307\u5B9A\u3057\u3066\u304F\u3060\u3055\u3044"},
    };
    for (const Case &c : cases) {
        const Language language(c.language);
        // A known starting value, which the refused infinity must not replace.
        make(Tool::text).outlineWidth = 3;
        json config = opts;
        config["textAlign"] = std::numeric_limits<double>::quiet_NaN();
        const ConfigApplyResult r = apply(config);
        EXPECT_EQ(r.invalid.at("outlineWidth"), c.outlineReason);
        // For the second key only its name is looked for, as the wording around it changes with
        // the language.
        EXPECT_NE(r.invalid.at("textAlign").find("textAlign"), std::string::npos);
        EXPECT_FALSE(r.applied.count("outlineWidth"));
        EXPECT_EQ(a().outlineWidth, 3);
    }
}

TEST_F(BulkConfigTest, BadIndexChangesNothing) {
    make(Tool::rect);
    // Read after make(), which changes the document itself. The indices -1 and 1 lie on either
    // side of the only valid one, 0.
    const auto revision = editor.view.document().editRevision();
    EXPECT_FALSE(BulkConfig::debugConfigAnnoAudited(editor.view, -1, {{"x", 1}}));
    EXPECT_FALSE(BulkConfig::debugConfigAnno(editor.view, 1, {{"x", 1}}));
    EXPECT_EQ(editor.view.document().editRevision(), revision);
}

} // namespace
} // namespace pictavo
