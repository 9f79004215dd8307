/*
 * Pins the exact HTML written for annotations, down to rounding, fallbacks and escaping, together
 * with the reply's bounds, notes and errors. Small helpers build a plain box, export a list and
 * cut the markup down to the part under test; tables of cases then each edit a fresh annotation
 * and compare text. These tests need no canvas. The round trip at the end goes through a
 * CanvasView: it applies a scene along with its origin HTML, gets that origin back while the group
 * is unchanged, and gets generated markup once a member has moved or the stored record is
 * unusable.
 */
#include "canvas/automation/NativeToHTML.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/SceneStateHash.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pictavo {
namespace native_to_html_test {

using json = nlohmann::json;

// A box that paints nothing: its red stroke is switched off and its corners are square. A case
// that enables the stroke therefore gets #FF0000 borders, and whatever else appears in the style
// comes from the case's own edit.
Annotation rect(QPointF a, QPointF b) {
    Annotation r(Tool::rect, a, b, Color::rgba(1, 0, 0));
    r.strokeEnabled = false;
    r.cornerRadius = 0;
    return r;
}

// Exports the whole list as one group. Member numbers equal list positions, which is what the
// keyframe names and the "member 0" style of notes in the replies refer to.
json exported(const std::vector<Annotation> &list, std::int64_t groupID = 0) {
    std::vector<std::int64_t> members;
    for (std::size_t i = 0; i < list.size(); ++i)
        members.push_back(std::int64_t(i));
    return NativeToHTML::nativeToHTML(list, members, groupID);
}

// Records a refused export as a failure and then returns an empty string instead of throwing, so
// the caller's own comparison fails with a readable message.
std::string html(const std::vector<Annotation> &list) {
    const json reply = exported(list);
    EXPECT_EQ(reply.value("ok", false), true) << reply.dump();
    return reply.value("html", "");
}

// The container is positioned relative and the members absolute, so the first match is the first
// member. The cut runs to the end of the text and so includes the container's closing tag. Without
// a match the whole text is returned, to be shown by the failing assertion.
std::string innerStyle(const std::vector<Annotation> &list) {
    const std::string text = html(list);
    const auto from = text.find("<div style=\"position:absolute;");
    if (from == std::string::npos)
        return text;
    return text.substr(from);
}

// The border lies wholly outside the native rectangle. For 10 to 110 by 20 to 70 with a line width
// of 2, the box grows by 2 on each side to 104 x 54, its corner moves to (8, 18) and the radius 6
// becomes 8.
TEST(NativeToHTML, BoxesWriteTheirBorderBoxPaintAndCorners) {
    Annotation bordered = rect({10, 20}, {110, 70});
    bordered.strokeEnabled = true;
    bordered.lineWidth = 2;
    bordered.cornerRadius = 6;
    bordered.filled = true;
    bordered.fillColor = Color::rgba(0, 1, 0);
    const json reply = exported({bordered}, 9);
    // With border-box sizing the written width includes the border, so 104 is the outer size. The
    // member sits at 0, 0 because the container starts at the corner of the group's bounds.
    EXPECT_EQ(reply.at("html"),
              "<div style=\"position:relative;width:104.0px;height:54.0px\"><div "
              "style=\"position:absolute;box-sizing:border-box;left:0.0px;top:0.0px;width:104.0px;"
              "height:54.0px;background:#00FF00;border:2.0px solid #FF0000;border-radius:8.0px;\">"
              "</div></div>");
    EXPECT_EQ(reply.at("mode"), "regenerated");
    EXPECT_EQ(reply.at("lossy"), false);
    EXPECT_EQ(reply.at("groupID"), 9);
    EXPECT_EQ(reply.at("bboxX"), 8);
    EXPECT_EQ(reply.at("bboxY"), 18);
    EXPECT_EQ(reply.at("bboxW"), 104);
    EXPECT_EQ(reply.at("bboxH"), 54);
    // A lossless export leaves these keys out altogether rather than sending empty lists.
    EXPECT_FALSE(reply.contains("unsupported"));
    EXPECT_FALSE(reply.contains("warnings"));

    struct Case {
        const char *name;
        std::function<void(Annotation &)> edit;
        std::string style; // after the box's position and size
    };
    const Case cases[] = {
        {"top edge only",
         [](Annotation &a) {
             // One edge grows the box on one side only: 50 + 2 = 52, where four edges gave 54. The
             // square corner still gains the line width, hence a radius of 2.
             a.strokeEnabled = true;
             a.lineWidth = 2;
             a.strokeEdges = 1;
         },
         "height:52.0px;border-top:2.0px solid #FF0000;border-radius:2.0px;"},
        {"left and bottom",
         [](Annotation &a) {
             // Lengths have one decimal, and an exact tie goes to the even digit: 51.25 is written
             // 51.2 and 1.25 is written 1.2. The edge mask 12 selects bottom and left, as 1
             // selected the top.
             a.strokeEnabled = true;
             a.lineWidth = 1.25;
             a.strokeEdges = 12;
         },
         "height:51.2px;border-bottom:1.2px solid #FF0000;border-left:1.2px solid "
         "#FF0000;border-radius:1.2px;"},
        {"half-transparent fill",
         [](Annotation &a) {
             // An alpha below 1 switches from the hex form to rgba() with three decimals.
             a.filled = true;
             a.fillColor = Color::rgba(1, 0, 0, 0.5);
         },
         "height:50.0px;background:rgba(255,0,0,0.500);"},
        {"unfilled fill colour", [](Annotation &a) { a.fillColor = Color::rgba(1, 0, 0, 0.5); },
         "height:50.0px;"},
        {"rounding half away from zero",
         [](Annotation &a) {
             // Both 0.5 and 127.5 / 255 come to 127.5 of 255 and round up to 128, hex 80; 0.2
             // comes to 51, hex 33.
             a.filled = true;
             a.fillColor = Color::rgba(0.5, 127.5 / 255, 0.2);
         },
         "height:50.0px;background:#808033;"},
        {"channels outside 0...1 stay valid CSS",
         [](Annotation &a) {
             // Channels are clamped before formatting: 1.5 gives FF and -0.2 gives 00. The alpha
             // of 1.2 counts as 1, so the opaque hex form is used.
             a.filled = true;
             a.fillColor = Color::rgba(1.5, -0.2, 0.5, 1.2);
         },
         "height:50.0px;background:#FF0080;"},
        {"gradient",
         [](Annotation &a) {
             // The native angle 90 is written as 180deg, which in CSS runs from top to bottom.
             // Stop positions become whole percentages, so 0.755 is written 76%.
             a.filled = true;
             a.fillKind = 1;
             a.gradientAngle = 90;
             a.fillGradientStops = {GradientStop{{1, 0, 0, 1}, 0}, GradientStop{{0, 0, 1}, 0.755}};
         },
         "height:50.0px;background:linear-gradient(180deg, #FF0000 0%, #0000FF 76%);"},
        {"one-stop gradient falls back to the fill colour",
         [](Annotation &a) {
             // A gradient with a single stop has nothing to blend towards, so the export writes
             // the black fill colour and not the red stop.
             a.filled = true;
             a.fillKind = 1;
             a.fillColor = Color::rgba(0, 0, 0);
             a.fillGradientStops = {GradientStop{{1, 0, 0, 1}, 0}};
         },
         "height:50.0px;background:#000000;"},
        {"four radii even when equal",
         [](Annotation &a) {
             // Separate corner radii are written as four values and are not folded into one, even
             // when they match.
             a.cornerRadii = {4, 4, 4, 4};
         },
         "height:50.0px;border-radius:4.0px 4.0px 4.0px 4.0px;"},
        {"radius", [](Annotation &a) { a.cornerRadius = 0.6; },
         "height:50.0px;border-radius:0.6px;"},
        {"shadows and opacity",
         [](Annotation &a) {
             // Shadow offsets are rounded to whole pixels, 1.4 to 1 and -2.6 to -3. The colour
             // holds two components only; the absent blue counts as 0.
             ShadowSpec s;
             s.offsetX = 1.4;
             s.offsetY = -2.6;
             s.color = {1, 0};
             s.opacity = 0.25;
             // Everything but the opacity keeps its default here, which shows as 0px 6px 8px in
             // black. Shadows are written in list order, and each picks hex or rgba() by its own
             // opacity.
             ShadowSpec opaque;
             opaque.opacity = 1;
             a.shadows = {s, opaque};
             a.opacity = 0.5;
         },
         "height:50.0px;box-shadow:1px -3px 8px 0px rgba(255,0,0,0.250), 0px 6px 8px 0px "
         "#000000;opacity:0.500;"},
        {"not finite",
         [](Annotation &a) {
             // NaN and infinity have no CSS number, and either would spoil the whole declaration,
             // so each is written as 0 while the finite values beside it stay.
             a.shadows = {ShadowSpec()};
             a.shadows[0].offsetX = std::nan("");
             a.shadows[0].blur = INFINITY;
         },
         "height:50.0px;box-shadow:0px 6px 0px 0px rgba(0,0,0,0.500);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for every case, so no edit leaks into the next.
        Annotation a = rect({10, 20}, {110, 70});
        c.edit(a);
        const std::string style = innerStyle({a});
        // Position and width come before the first "height:" and are left out of the comparison;
        // the tail is compared up to the last closing tag, so an extra property at the end would
        // fail too.
        const auto at = style.find("height:");
        ASSERT_NE(at, std::string::npos) << style;
        EXPECT_EQ(style.substr(at), c.style + "\"></div></div>");
    }
}

TEST(NativeToHTML, TextsWriteTheirStyleRunsAndEscapes) {
    struct Case {
        const char *name;
        std::function<void(Annotation &)> edit;
        std::string element;
    };
    // A lone text starts at the corner of its own bounds, so its offset is zero wherever it stands
    // on the canvas.
    const std::string head = "<div style=\"position:absolute;left:0.0px;top:0.0px;";
    const Case cases[] = {
        {"plain", [](Annotation &a) { a.fontWeight = 0; },
         head + "white-space:nowrap;font-size:20.0px;color:#0000FF;font-weight:400;font-family:-"
                "apple-system,'Hiragino Sans',sans-serif;\">a &lt;b&gt; &amp; c</div>"},
        {"wrapped at a width", [](Annotation &a) { a.textWrapWidth = 120; },
         head + "width:120.0px;font-size:20.0px;color:#0000FF;font-weight:700;font-family:-"
                "apple-system,'Hiragino Sans',sans-serif;\">a &lt;b&gt; &amp; c</div>"},
        {"bold italic, spaced, centred, faded, a line feed",
         [](Annotation &a) {
             // The line feed becomes <br> and the nowrap rule disappears. Weight 0.4 maps to 700,
             // letter spacing is given in em with three decimals, and the family marker __mono__
             // is replaced by a list of monospace fonts.
             a.text = "one\ntwo";
             a.fontWeight = 0.4;
             a.isItalic = true;
             a.letterSpacing = 0.05;
             a.textAlign = 1;
             a.opacity = 0.25;
             a.fontFamily = QStringLiteral("__mono__");
         },
         head + "font-size:20.0px;color:#0000FF;font-weight:700;font-style:italic;font-family:ui-"
                "monospace,'SF Mono',Menlo,monospace;letter-spacing:0.050em;text-align:center;"
                "opacity:0.250;\">one<br>two</div>"},
        {"a family is a CSS string inside an escaped attribute",
         [](Annotation &a) {
             // Two layers of escaping, in this order: the CSS string puts a backslash before the
             // apostrophe and the backslash, then the attribute turns the double quote and < into
             // entities. A browser undoes them in reverse. The > needs no escape inside a quoted
             // attribute.
             a.fontFamily = QStringLiteral("Evil\"<b>';x\\");
             a.textAlign = 2;
         },
         head + "white-space:nowrap;font-size:20.0px;color:#0000FF;font-weight:700;font-family:'"
                "Evil&quot;&lt;b>\\';x\\\\',sans-serif;text-align:right;\">a &lt;b&gt; &amp; "
                "c</div>"},
        {"runs",
         [](Annotation &a) {
             // Run lengths count characters of the text before escaping. The first run takes "ab";
             // the second takes "<" and overrides nothing, so it gets no span; the third asks for
             // 9 but only "cd" is left, so it is cut to 2. An explicit false for italic writes
             // font-style:normal, while an absent value writes nothing.
             a.text = "ab<cd";
             a.textRuns = {TextStyleRun{2, 30.0, std::vector<double>{1, 0, 0}, -0.8, false},
                           TextStyleRun{1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                           TextStyleRun{9, std::nullopt, std::vector<double>{0, 1, 0, 0.5},
                                        std::nullopt, true}};
         },
         head + "white-space:nowrap;font-size:20.0px;color:#0000FF;font-weight:700;font-family:-"
                "apple-system,'Hiragino Sans',sans-serif;\"><span style=\"font-size:30.0px;"
                "color:#FF0000;font-weight:100;font-style:normal;\">ab</span>&lt;<span "
                "style=\"color:rgba(0,255,0,0.500);font-style:italic;\">cd</span></div>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a(Tool::text, QPointF(5, 6), QPointF(5, 6), Color::rgba(0, 0, 1));
        a.text = "a <b> & c";
        a.fontSize = 20;
        // The edit runs after the defaults, so a case may replace the text or the size as well.
        c.edit(a);
        const std::string text = html({a});
        const auto at = text.find(head);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.substr(at), c.element + "</div>");
    }
    // The CSS weights of the native weights.
    const std::pair<double, int> weights[] = {{-0.8, 100}, {-0.6, 200}, {-0.4, 300}, {0, 400},
                                              {0.23, 500}, {0.3, 600},  {0.4, 700},  {0.56, 800},
                                              {0.62, 900}, {1, 900}};
    // Each native weight listed has its CSS step; 1 lies above the 0.62 that already gives 900 and
    // stays there.
    for (const auto &[native, css] : weights) {
        Annotation a(Tool::text, QPointF(5, 6), QPointF(5, 6), Color());
        a.text = "x";
        a.fontWeight = native;
        EXPECT_NE(html({a}).find("font-weight:" + std::to_string(css) + ";"), std::string::npos)
            << native;
    }
}

// Five members together cover a loop with easing, a text that changes size, keys without a loop,
// an endless loop and a tool with no HTML form. The reply must contain what can be written and
// name what cannot.
TEST(NativeToHTML, LoopsBecomeKeyframesAndWhatCannotBeWrittenIsNamed) {
    Annotation box = rect({0, 0}, {100, 50});
    // The loop starts at 1 and lasts 2, so it covers times 1 to 3. A key's percentage is its place
    // in that span: k1 at 2 is (2 - 1) / 2, or 50%.
    box.animTIn = 1;
    AnimKeyframe k0 = box.makeKeyframe(1, 1);
    k0.easeCP = std::vector<double>{0.42, 0, 0.58, 1};
    AnimKeyframe close = box.makeKeyframe(1.0002, 1); // within 0.0005 of the first: one line
    AnimKeyframe k1 = box.makeKeyframe(2, 1.5);
    // Position changes become a translate, 10.25 being written as 10.2px, and the quarter turn
    // becomes 90.00deg. A key without rotation gets no rotate() at all.
    k1.cx += 10.25;
    k1.cy -= 4;
    k1.opacity = 0.25;
    k1.rotation = M_PI / 2;
    k1.easeCP = std::vector<double>{0.1, 0.2}; // incomplete: no timing function
    AnimKeyframe late = box.makeKeyframe(7, 1);
    late.yaw = 0.3; // outside the loop: neither written nor reported as yaw
    box.animKeys = {k0, close, k1, late};
    // In order: the period, the repeat count, whether it runs back and forth, and the delay. A
    // count of 0 is written as infinite.
    box.animLoop = AnimLoopSpec{2, 0, true, 0};

    Annotation text(Tool::text, QPointF(0, 60), QPointF(0, 60), Color());
    text.text = "T";
    text.fontSize = 20;
    // The keys at 0.25 and 1.25 span the one-second period exactly, so they land on 0% and 100%.
    AnimKeyframe t0 = text.makeKeyframe(0.25, 1);
    AnimKeyframe t1 = text.makeKeyframe(1.25, 1);
    // A change of font size is written as a scale, 30 / 20 = 1.5. The element gets its transform
    // origin at the left top, so the text grows from its starting corner and not around its
    // middle.
    t1.params["fontSize"] = 30;
    // However small, the pitch cannot be expressed and is reported with the member's number.
    t1.pitch = 0.01;
    text.animKeys = {t0, t1};
    text.animLoop = AnimLoopSpec{1, 2, false, 0.25};

    // Without a loop these keys are not written and only reported, as is the fixed rotation. The
    // element itself is still exported.
    Annotation once = rect({0, 0}, {10, 10});
    once.animKeys = {once.makeKeyframe(0, 1), once.makeKeyframe(1, 2)};
    once.rotation = 0.1;
    Annotation endless = rect({0, 0}, {10, 10});
    endless.animKeys = {endless.makeKeyframe(0, 1), endless.makeKeyframe(1, 2)};
    endless.animLoop = AnimLoopSpec{1, -1, false, 0};
    // An arrow is skipped but reported by name, and its extent still enters the group's bounds.
    Annotation arrow(Tool::arrow, QPointF(0, 0), QPointF(300, 200), Color());
    arrow.lineWidth = 2;

    // The order fixes the names: a rule is called pvk plus the member's position, so the last one
    // is pvk4 although only three rules are written.
    const json reply = exported({box, text, once, arrow, endless});
    const std::string out = reply.at("html");
    EXPECT_NE(out.find("<style>@keyframes pvk0 { 0.0% { transform: translate(0.0px, 0.0px) "
                       "scale(1.0000); opacity: 1.000; animation-timing-function: "
                       "cubic-bezier(0.420,0.000,0.580,1.000); } 50.0% { transform: "
                       "translate(10.2px, -4.0px) rotate(90.00deg) scale(1.5000); opacity: "
                       "0.250; } }\n@keyframes pvk1 { 0.0% { transform: translate(0.0px, 0.0px) "
                       "scale(1.0000); opacity: 1.000; } 100.0% { transform: translate(0.0px, "
                       "0.0px) scale(1.5000); opacity: 1.000; } }\n@keyframes pvk4 {"),
              std::string::npos)
        << out;
    // The timing between keys is linear unless a key brings its own curve, and running back and
    // forth is written as alternate.
    EXPECT_NE(out.find(";animation:pvk0 2s linear infinite alternate;animation-fill-mode:"
                       "both;\"></div>"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find(";animation:pvk1 1s linear 2 0.25s;animation-fill-mode:both;transform-origin:"
                 "left top;\">T</div>"),
        std::string::npos)
        << out;
    EXPECT_EQ(out.find("pvk2"), std::string::npos);
    // A negative count is endless natively; CSS would drop the whole declaration.
    EXPECT_NE(out.find(";animation:pvk4 1s linear infinite;"), std::string::npos) << out;
    EXPECT_EQ(reply.at("lossy"), true);
    // Whole arrays are compared, so the order of the notes counts as well; the one on member 1
    // comes after those on later members.
    EXPECT_EQ(reply.at("unsupported"),
              json({"non-looping keyframes (only looped cycles export)", "rotation/yaw/pitch",
                    "tool arrow has no HTML mapping (skipped)", "yaw/pitch keyframes (member 1)"}));
    // Only the key at 7 is counted. The one merged into its neighbour at 1.0002 causes no warning.
    EXPECT_EQ(reply.at("warnings"),
              json({"member 0: 1 keyframe(s) at t=7.00 lie outside the loop period [1.00..3.00] "
                    "— the native loop never reaches them either, so they were omitted; move "
                    "them inside the period or widen it with setAnimLoop"}));
    // The arrow has no element, yet its bounds count.
    EXPECT_GE(reply.at("bboxW").get<double>(), 300);
    EXPECT_GE(reply.at("bboxH").get<double>(), 200);
    // The markup starts with the container itself, so the style block lies inside it and moves
    // with the fragment when it is embedded.
    EXPECT_EQ(out.find("<div style=\"position:relative;width:"), 0u);
}

// Refusals come back as a reply with ok false and an error text, not as an exception, and carry no
// other keys.
TEST(NativeToHTML, RefusalsAndGroupLookup) {
    const std::vector<Annotation> list = {rect({0, 0}, {10, 10}), rect({0, 0}, {1, 50})};
    // Both indices lie outside the two-element list and are dropped, which leaves nothing to
    // export.
    EXPECT_EQ(NativeToHTML::nativeToHTML(list, {-1, 2}, 3),
              json({{"ok", false}, {"error", "no members"}}));
    // Bounds just 1 point wide count as empty, even at a height of 50.
    EXPECT_EQ(NativeToHTML::nativeToHTML(list, {1}, 0),
              json({{"ok", false}, {"error", "empty group bounds"}}));
    EXPECT_EQ(NativeToHTML::debugNativeToHTML(list, -1),
              json({{"ok", false}, {"error", "bad index"}}));
    EXPECT_EQ(NativeToHTML::debugNativeToHTML(list, 2),
              json({{"ok", false}, {"error", "bad index"}}));
    // A grouped annotation exports its whole group, in list order.
    std::vector<Annotation> grouped = {rect({0, 0}, {10, 10}), rect({50, 0}, {60, 10}),
                                       rect({20, 0}, {30, 40})};
    // Members 0 and 2 form the group, so the bounds run from 0 to 30 by 0 to 40. The box at 50
    // lies between them in the list but not in the group; had it been included, the width would be
    // 60.
    grouped[0].groupID = grouped[2].groupID = 4;
    const json reply = NativeToHTML::debugNativeToHTML(grouped, 2);
    EXPECT_EQ(reply.at("groupID"), 4);
    EXPECT_EQ(reply.at("bboxW"), 30);
    EXPECT_EQ(reply.at("bboxH"), 40);
    // An annotation outside any group is exported alone, at its own bounds.
    EXPECT_EQ(NativeToHTML::debugNativeToHTML(grouped, 1).at("bboxX"), 50);
}

class NativeToHTMLRoundTrip : public ::testing::Test {
protected:
    CanvasView view{CapturedImage::solidColor(Qt::white, QSizeF(400, 300))};
};

TEST_F(NativeToHTMLRoundTrip, AnUnchangedGroupAnswersItsOriginByteForByte) {
    // The accented letter and the check mark take several bytes in UTF-8, so a detour through a
    // narrower encoding would show in the comparison.
    const QString origin = QString::fromUtf8("<div class=\"card\">Hé<b>llo</b> ✓</div>");
    // The animation also serves as a marker: regenerated markup contains @keyframes, which the
    // origin does not.
    const json scene = {
        {"parts",
         {{{"x", 0},
           {"y", 0},
           {"w", 80},
           {"h", 40},
           {"bg", {0.2, 0.3, 0.4}},
           {"kind", "text"},
           {"text", {{"content", "Hi"}, {"size", 12}}}},
          {{"x", 10}, {"y", 50}, {"w", 30}, {"h", 10}, {"bg", {1, 0, 0}}}}},
        {"anim",
         {{"period", 1},
          {"offsets", {0, 1}},
          {"samples",
           {{{0, 0, 0, 1, 1}, {0, 10, 50, 1, 1}}, {{1, 40, 0, 1, 0.5}, {1, 10, 50, 1, 1}}}}}}};
    const auto r = view.debugApplyHTMLScene(scene, QPointF(5, 5), 2, 0, 2, std::nullopt, origin,
                                            true, true, std::nullopt);
    ASSERT_TRUE(r.applied()) << *r.error;
    // Asking by one member's index answers for its whole group. The reply is compared whole, which
    // also pins that a patched answer brings no bounds.
    json reply = view.debugNativeToHTML(r.indices[1]);
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    EXPECT_EQ(reply, json({{"ok", true},
                           {"html", origin.toStdString()},
                           {"mode", "patched"},
                           {"lossy", false},
                           {"groupID", r.groupID}}));
    // A member moved by a whole point.
    Annotation moved = view.document().annotations()[2];
    // Both ends move together, so the size stays the same and the position alone has to count as a
    // change.
    moved.start += QPointF(1, 0);
    moved.end += QPointF(1, 0);
    view.document().replaceAnnotation(2, moved);
    reply = view.nativeToHTML(r.indices, r.groupID);
    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
    EXPECT_EQ(reply.at("mode"), "regenerated");
    EXPECT_NE(reply.at("html"), origin.toStdString());
    EXPECT_NE(reply.at("html").get<std::string>().find("@keyframes pvk0"), std::string::npos);
    // Back where it was: patched again.
    moved.start -= QPointF(1, 0);
    // Undoing the move brings the origin back, so the answer depends on the group's present state
    // and not on whether it was ever edited.
    moved.end -= QPointF(1, 0);
    view.document().replaceAnnotation(2, moved);
    EXPECT_EQ(view.nativeToHTML(r.indices, r.groupID).at("mode"), "patched");
    // A record without its hash, or not a record at all, regenerates.
    for (const char *record : {"{\"origin\":\"<p>x</p>\",\"profileVersion\":1}",
                               "{\"origin\":\"<p>x</p>\",\"hash\":7}", "[1]", "not json"}) {
        // Each round overwrites the first member's record while the geometry stays as it was
        // applied, so the record alone causes the change. A missing hash, a hash of the wrong
        // type, an array and plain text must all lead to generated markup and not to an error.
        Annotation first = view.document().annotations()[0];
        first.htmlProvenanceData = QByteArray(record);
        view.document().replaceAnnotation(0, first);
        EXPECT_EQ(view.nativeToHTML(r.indices, r.groupID).at("mode"), "regenerated") << record;
    }
}

} // namespace native_to_html_test
} // namespace pictavo
