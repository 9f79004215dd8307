/*
 * Creates annotations in two ways, by sending JSON commands through a real dispatcher and by
 * calling CreationOps directly, and checks the annotation that arrives in the document. Tests on
 * the direct calls look at defaults and clamps, those on the commands at replies, refusals and
 * text editing. The editor starts without annotations, which is why the first one made has index 0
 * and id 1. The longest test goes on to the exported picture and checks that each kind leaves
 * pixels where it was placed.
 */
#include "FakeCommandHost.h"
#include "LookGrab.h"
#include "canvas/automation/BulkConfig.h"
#include "canvas/automation/CreationOps.h"
#include "canvas/layout/CardLayout.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/ReplyDecorations.h"
#include "control/commands/SessionCommandDates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// One editor on a 200 x 100 white capture with no annotations, behind a real dispatcher.
class CreationCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editor = &host.open("/work/docs/shot.png", 0);
        dispatcher.emplace(host, log, dates, [](const json &, const std::string &) {
            return json{{"ok", true}};
        });
    }

    // The request is turned into text first, so it passes through the dispatcher's JSON parsing
    // like one that comes from outside.
    json send(const json &request) { return dispatcher->handle(request.dump()); }
    const std::vector<Annotation> &list() { return editor->view.document().annotations(); }
    // Needs a list that is not empty. The reference holds only until the next annotation is added.
    const Annotation &last() { return list().back(); }
    CanvasView &view() { return editor->view; }

    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    std::optional<Dispatcher> dispatcher;
};

TEST_F(CreationCommandsTest, BareAddTextIsAnEmptyTextOfSize24AtTheOrigin) {
    const json reply = send({{"cmd", "addText"}});
    EXPECT_EQ(reply, (json{{"ok", true}, {"index", 0}, {"id", 1}}));
    EXPECT_EQ(last().tool, Tool::text);
    EXPECT_EQ(last().fontSize, 24);
    EXPECT_EQ(last().start, QPointF(0, 0));
    // The new text is in the document, yet nothing has been put on the undo stack.
    EXPECT_TRUE(view().document().undoStack.empty());
}

TEST_F(CreationCommandsTest, TextStylesAreExpressedThroughFamilyBoxAndOutline) {
    struct Case {
        std::int64_t style;
        double size;
        std::optional<QString> family;
        bool filled;
        double outline;
    };
    // Styles 7 and -1 give plain text without family, box or outline. For style 2 the outline
    // depends on the font size: 2 at size 10 and 8.5 at size 100. Styles 5 and 6 set a font family
    // and a filled box instead.
    const Case cases[] = {
        {7, 24, std::nullopt, false, 0},          {-1, 24, std::nullopt, false, 0},
        {2, 10, std::nullopt, false, 2},          {2, 100, std::nullopt, false, 8.5},
        {6, 24, QString("__rounded__"), true, 0}, {5, 24, QString("__mono__"), true, 0},
    };
    for (const Case &c : cases) {
        const auto i = CreationOps::debugAddText(view(), {}, "a", c.style, c.size, std::nullopt);
        const Annotation &a = list()[std::size_t(i)];
        EXPECT_EQ(a.fontFamily, c.family) << c.style;
        EXPECT_EQ(a.filled, c.filled) << c.style;
        EXPECT_DOUBLE_EQ(a.outlineWidth, c.outline) << c.style;
        // The textStyle field stays standard for each style; the look is carried by the fields
        // checked above.
        EXPECT_EQ(a.textStyle, TextStyle::standard);
    }
}

TEST_F(CreationCommandsTest, ShapeKindsAndTheirDefaults) {
    struct Case {
        std::string kind;
        json opts;
        Tool tool;
        std::int64_t headEnd;
        bool filled;
        double opacity;
    };
    // Names must match exactly: "Oval" is not "oval" and ends up as a rectangle. A fill colour
    // switches the fill on unless filled: false comes with it, and a line stays unfilled either
    // way. A spotlight starts at opacity 0.55, and an opacity of 1e308 is held to 1.
    const Case cases[] = {
        {"oval", json::object(), Tool::ellipse, 0, false, 1},
        {"Oval", json::object(), Tool::rect, 0, false, 1},
        {"arrow", json::object(), Tool::arrow, 2, false, 1},
        {"line", json::object(), Tool::line, 0, false, 1},
        {"rect", {{"fillColor", "blue"}}, Tool::rect, 0, true, 1},
        {"rect", {{"fillColor", "blue"}, {"filled", false}}, Tool::rect, 0, false, 1},
        {"line", {{"fillColor", "blue"}}, Tool::line, 0, false, 1},
        {"spotlight", json::object(), Tool::spotlight, 0, false, 0.55},
        {"rect", {{"opacity", 1e308}}, Tool::rect, 0, false, 1},
    };
    for (const Case &c : cases) {
        const auto i = CreationOps::debugAddShape(view(), c.kind, QRectF(0, 0, 10, 10), c.opts);
        const Annotation &a = list()[std::size_t(i)];
        EXPECT_EQ(a.tool, c.tool) << c.kind;
        EXPECT_EQ(a.headEnd, c.headEnd) << c.kind;
        EXPECT_EQ(a.filled, c.filled) << c.kind << c.opts.dump();
        EXPECT_DOUBLE_EQ(a.opacity, c.opacity) << c.kind;
    }
}

TEST_F(CreationCommandsTest, CurveControlsAndStops) {
    auto controls = [&](const json &opts) {
        // Adds another curve on a flat box 100 wide and returns a copy of its control points, so
        // the result stays valid while the list grows.
        const auto i = CreationOps::debugAddShape(view(), "curve", QRectF(0, 0, 100, 0), opts);
        return list()[std::size_t(i)].points;
    };
    // Without options there is one control in the middle, 18 off the line. Three controls sit at a
    // quarter, a half and three quarters of the width and alternate between 20 and -20.
    EXPECT_EQ(controls(json::object()), (std::vector<QPointF>{{50, 18}}));
    EXPECT_EQ(controls({{"nControls", 3}}), (std::vector<QPointF>{{25, 20}, {50, -20}, {75, 20}}));
    // The first and last of the given points become the ends of the curve, (0, 0) and (30, 0), and
    // only those between them are stored as controls.
    EXPECT_EQ(controls({{"points", {{0, 0}, {10, 5}, {20, 5}, {30, 0}}}}),
              (std::vector<QPointF>{{10, 5}, {20, 5}}));
    EXPECT_EQ(last().end, QPointF(30, 0));
    // Two points leave nothing in between, so the curve gets its default control again.
    EXPECT_EQ(controls({{"points", {{0, 0}, {100, 0}}}}), (std::vector<QPointF>{{50, 18}}));

    // The stop at position 1 is sent first but stored second. Giving stops also fills the shape
    // without a filled key.
    const auto i =
        CreationOps::debugAddShape(view(), "rect", QRectF(0, 0, 10, 10),
                                   {{"fillGradientStops", {{1, 0, 0, 0}, {0, 0, 1, 1}}}});
    const Annotation &a = list()[std::size_t(i)];
    ASSERT_EQ(a.fillGradientStops.size(), 2u);
    EXPECT_EQ(a.fillGradientStops[0].loc, 0);
    EXPECT_EQ(a.fillGradientStops[1].loc, 1);
    EXPECT_EQ(a.fillGradientStops[1].rgba, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(a.fillGradient, 1000000);
    EXPECT_TRUE(a.filled);
}

TEST_F(CreationCommandsTest, HTMLTextWeightsAndCalloutText) {
    struct Case {
        double css;
        double weight;
    };
    // CSS weights are mapped to the editor's own scale, on which 400 is 0. The values 149 and 850
    // show that numbers between the hundreds are accepted too.
    for (const Case &c : {Case{400, 0}, Case{700, 0.4}, Case{149, -0.8}, Case{850, 0.62}}) {
        HTMLTextSpec spec;
        spec.content = "t";
        spec.weightCSS = c.css;
        const auto i = CreationOps::debugAddHTMLText(view(), spec, {}, 100);
        EXPECT_DOUBLE_EQ(list()[std::size_t(i)].fontWeight, c.weight) << c.css;
        // The width of 100 passed in is not stored as long as the text is not multiline; the
        // wrapped text below does keep its 120.
        EXPECT_EQ(list()[std::size_t(i)].textWrapWidth, 0);
    }
    HTMLTextSpec wrapped;
    wrapped.multiline = true;
    // Far more than the text needs, so that the line spacing factor reaches its upper bound of 2.
    wrapped.lineHeightPx = 1000;
    const auto w = CreationOps::debugAddHTMLText(view(), wrapped, {}, 120);
    EXPECT_EQ(list()[std::size_t(w)].textWrapWidth, 120);
    EXPECT_EQ(list()[std::size_t(w)].lineSpacingMul, 2.0);
    // An empty callout text is replaced by "Aa".
    const auto c = CreationOps::debugAddCallout(view(), QRectF(0, 0, 50, 30), {60, 60}, "",
                                                Color::systemRed(), 28);
    EXPECT_EQ(list()[std::size_t(c)].text, "Aa");
    EXPECT_EQ(list()[std::size_t(c)].calloutTailWidth, 26);
}

TEST_F(CreationCommandsTest, PolygonsNeedThreeUsableVertices) {
    // {10} has no y and is skipped, which leaves exactly the three vertices needed. The bounding
    // box comes from those three: (0, 0) to (10, 8).
    json reply = send({{"cmd", "addPoly"}, {"points", {{0, 0}, {10}, {10, 0}, {5, 8}}}});
    EXPECT_EQ(reply["ok"], true);
    EXPECT_EQ(last().start, QPointF(0, 0));
    EXPECT_EQ(last().end, QPointF(10, 8));
    EXPECT_EQ(last().shapeAnchors.size(), 3u);
    EXPECT_EQ(view().document().selection(), (std::set<std::int64_t>{0}));

    // Two vertices are refused with index -1, and the polygon made above stays the only
    // annotation.
    reply = send({{"cmd", "addPoly"}, {"points", {{0, 0}, {10, 0}}}});
    EXPECT_EQ(
        reply,
        (json{{"ok", false}, {"index", -1}, {"error", "points must contain 3+ [x,y] vertices"}}));
    EXPECT_EQ(list().size(), 1u);
}

// Each mistyped key refuses the whole request with the typed check's text; nothing is added.
TEST_F(CreationCommandsTest, MistypedKeysCreateNothing) {
    const json requests[] = {
        {{"cmd", "addText"}, {"style", 1.5}},
        {{"cmd", "addText"}, {"size", "big"}},
        {{"cmd", "addRect"}, {"filled", 1}},
        {{"cmd", "addCallout"}, {"text", 3}},
        {{"cmd", "addCounter"}, {"g", "x"}},
        {{"cmd", "addShape"}, {"lineWidth", "x"}},
        {{"cmd", "addShape"}, {"x", 1e308}},
        {{"cmd", "addPoly"}, {"points", {{0, 0}, {1, 0}, {0, 1}}}, {"filled", "yes"}},
        {{"cmd", "typeNew"}, {"text", 5}},
        {{"cmd", "addIcon"}, {"id", "star"}, {"kind", 0.5}},
        {{"cmd", "penAddPoint"}, {"x", "1"}},
        {{"cmd", "addPencil"}, {"points", {{0, 0}}}, {"lw", json::object()}},
    };
    // The list is checked after each request, so a command that adds something before it checks
    // its types is found at once.
    for (const json &r : requests) {
        const json reply = send(r);
        EXPECT_EQ(reply["ok"], false) << r.dump();
        EXPECT_NE(reply["error"].get<std::string>().find(": expected "), std::string::npos)
            << r.dump() << reply.dump();
        EXPECT_TRUE(list().empty()) << r.dump();
    }
    // Without points the pencil is refused before its line width is looked at, so the answer is
    // the general one and not the typed one.
    EXPECT_EQ(send({{"cmd", "addPencil"}, {"lw", "x"}}),
              (json{{"ok", false}, {"error", "bad args"}}));
    EXPECT_EQ(send({{"cmd", "addText"}, {"style", 1.5}})["error"],
              "style: expected an integer (got 1.5)");
}

TEST_F(CreationCommandsTest, UnknownShapeNamesTheSortedTable) {
    EXPECT_EQ(send({{"cmd", "addShape"}, {"shape", "hexagon"}})["error"],
              "unknown shape 'hexagon'. Valid shapes: arrow, blur, curve, ellipse, heart, "
              "highlight, leader, line, magnifier, oval, polygon, rect, spotlight, star, "
              "triangle");
    // Without a shape name a default box of 200 x 140 at (40, 40) is used. The unknown key is
    // reported but does not stop the command.
    const json reply = send({{"cmd", "addShape"}, {"foo", 1}});
    EXPECT_EQ(reply["ignoredKeys"], json::array({"foo"}));
    EXPECT_EQ(last().start, QPointF(40, 40));
    EXPECT_EQ(last().end, QPointF(240, 180));
}

TEST_F(CreationCommandsTest, BlurOnABlankCanvasWarns) {
    // The same request is sent before and after the canvas kind changes, so the warning can only
    // come from the kind. The rectangle at the end shows that a blank canvas alone does not cause
    // it.
    EXPECT_FALSE(send({{"cmd", "addShape"}, {"shape", "blur"}}).contains("warnings"));
    editor->kind = "blank";
    const json reply = send({{"cmd", "addShape"}, {"shape", "blur"}});
    ASSERT_TRUE(reply.contains("warnings"));
    EXPECT_NE(reply["warnings"][0].get<std::string>().find("blur samples the base photo"),
              std::string::npos);
    EXPECT_FALSE(send({{"cmd", "addShape"}, {"shape", "rect"}}).contains("warnings"));
}

TEST_F(CreationCommandsTest, CountersTakeTheirValueAndSuffix) {
    // The label is the value followed by the suffix, while number stays the bare 5.
    const json reply =
        send({{"cmd", "addCounter"}, {"value", 5}, {"suffix", "."}, {"x", 10}, {"y", 10}});
    EXPECT_EQ(reply["number"], 5);
    EXPECT_EQ(reply["label"], "5.");
    // A negative group is held to 0. The counter gets the label 1 although a 5 was placed before
    // it: a value given by hand does not push the automatic count on.
    const json second = send({{"cmd", "addCounter"}, {"g", -3}});
    EXPECT_EQ(list().back().counterGroup, 0);
    EXPECT_EQ(second["label"], "1");
}

TEST_F(CreationCommandsTest, PenFinishesOnlyWithThreeVertices) {
    // Two vertices only, one short of a shape, so the finish that follows has to fail.
    for (int x : {0, 10})
        send({{"cmd", "penAddPoint"}, {"x", x}, {"y", 0}});
    json reply = send({{"cmd", "penAddPoint"}, {"finish", true}});
    EXPECT_EQ(reply["finished"], false);
    EXPECT_EQ(reply["error"],
              "finish did not create a shape (need 3+ vertices; excluding this call)");
    // Three vertices are sent again, which is enough for a shape by themselves. The index 0 below
    // confirms that the failed finish added nothing.
    for (json p : {json{0, 0}, json{10, 0}, json{5, 8}})
        send({{"cmd", "penAddPoint"}, {"x", p[0]}, {"y", p[1]}});
    reply = send({{"cmd", "penAddPoint"}, {"finish", true}});
    EXPECT_EQ(reply["finished"], true) << reply.dump();
    EXPECT_EQ(reply["index"], 0);
    EXPECT_TRUE(reply.contains("id"));
    // A call with neither a vertex nor finish has nothing to do and is refused.
    EXPECT_EQ(send({{"cmd", "penAddPoint"}})["error"],
              "pass x,y to add a vertex and/or finish:true to confirm the path");
}

TEST_F(CreationCommandsTest, IconsAreSizedAndUnknownOnesRefused) {
    // No source is given, and the message shows that lucide was searched. The count of 0 says that
    // nothing was placed.
    const json bad = send({{"cmd", "addIcon"}, {"id", "no-such-icon-xyz"}});
    EXPECT_EQ(bad["ok"], false);
    EXPECT_EQ(bad["count"], 0);
    EXPECT_EQ(bad["error"], "invalid icon id 'no-such-icon-xyz' for source 'lucide' \u2014 look "
                            "ids up with objectCatalog {source:\"lucide\", query:\"\u2026\"} "
                            "(sources: lucide, sf, emoji, cursor; cursor uses kind=0.. instead "
                            "of id)");
    const json reply = send({{"cmd", "addIcon"}, {"id", "star"}, {"size", 64}});
    // Has to stop the test here, because last() must not be called on an empty list.
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    // The size is the width between start and end; fabs keeps the check independent of which of
    // the two lies further right.
    EXPECT_DOUBLE_EQ(std::fabs(last().end.x() - last().start.x()), 64);
    EXPECT_EQ(reply["rect"]["ok"], true);
}

TEST_F(CreationCommandsTest, ImageObjectsOnlyCountWhenTheListGrew) {
    const json reply = send({{"cmd", "addImageObject"}, {"path", "/nonexistent/x.png"}});
    EXPECT_EQ(reply, (json{{"ok", false},
                           {"index", -1},
                           {"error", "could not load an image from path /nonexistent/x.png"}}));
    EXPECT_EQ(send({{"cmd", "addImageObject"}})["error"],
              "could not load an image from path (missing)");
    // A taken sound adds nothing: no other object's index comes back.
    send({{"cmd", "addRect"}});
    const QTemporaryDir scratch;
    const QString wav = scratch.filePath("creation-test.wav");
    QFile f(wav);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("RIFF");
    // Closing writes the buffered bytes out, so the command finds them on disk.
    f.close();
    // The handler takes the sound and does nothing with it, so the list cannot grow and the reply
    // has to carry -1.
    view().drops().onDropAudio = [](const std::filesystem::path &) {};
    const json sound = send({{"cmd", "addImageObject"}, {"path", wav.toStdString()}});
    EXPECT_EQ(sound["index"], -1) << sound.dump();
    EXPECT_EQ(list().size(), 1u);
}

// An edited text stays in the list in place, so a save meanwhile keeps it and the commit keeps
// its layer.
TEST_F(CreationCommandsTest, EditingATextKeepsItInPlace) {
    send({{"cmd", "addText"}, {"text", "Hello"}});
    send({{"cmd", "addRect"}});
    // Index 1 exists but is the rectangle, which has no text to edit.
    EXPECT_EQ(send({{"cmd", "editText"}, {"index", 1}}),
              (json{{"ok", false},
                    {"error", "editText did not apply to index 1: no annotation there, or not "
                              "one of a kind it applies to (annoSummary lists the annotations "
                              "and their kinds)"}}));
    EXPECT_EQ(send({{"cmd", "editText"}, {"index", 0}}), (json{{"ok", true}}));
    // Checked while the edit is still open: the text has neither left the list nor been added a
    // second time.
    ASSERT_EQ(list().size(), 2u);
    EXPECT_EQ(list()[0].text, "Hello");
    // The payload is what a save would store, so the text has to be in it before the commit.
    EXPECT_EQ(view().editablePayload().annotations.at(0).text, "Hello");
    EXPECT_EQ(send({{"cmd", "commit"}}), (json{{"ok", true}}));
    ASSERT_EQ(list().size(), 2u);
    // The text is still below the rectangle. Taking it out and appending it on commit would have
    // put it on top.
    EXPECT_EQ(list()[0].tool, Tool::text);
    EXPECT_EQ(list()[0].text, "Hello");
}

TEST_F(CreationCommandsTest, TypeNewAddsOneText) {
    // typeNew adds and finishes its text in one call. beginNew leaves it open: the list keeps its
    // length until commit is sent.
    EXPECT_EQ(send({{"cmd", "typeNew"}, {"text", "Hello"}, {"x", 5}, {"y", 6}}),
              (json{{"ok", true}, {"index", 0}, {"id", 1}}));
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(last().text, "Hello");
    send({{"cmd", "beginNew"}, {"text", "two"}});
    EXPECT_EQ(list().size(), 1u);
    send({{"cmd", "commit"}});
    EXPECT_EQ(list().size(), 2u);
    EXPECT_EQ(last().text, "two");
}

// One of each kind, made by command on its own patch of a white capture, draws something there
// in the flattened export (written to PICTAVO_GRAB_DIR when set, to look at).
TEST_F(CreationCommandsTest, EveryKindDrawsWhereItWasPlaced) {
    // The patch is in document points and marks where the request's annotation is expected to
    // leave a trace.
    struct Made {
        json request;
        QRectF patch;
    };
    std::vector<Made> made;
    const char *kinds[] = {"rect",    "ellipse", "triangle", "heart", "star",
                           "polygon", "line",    "arrow",    "curve", "leader"};
    int cell = 0;
    // Hands out the next 18 x 18 cell, eight to a row. Cell 9, for instance, lies at x = 5 + 1 *
    // 24 = 29 and y = 5 + 1 * 30 = 35. The calls advance the counter, so their order decides the
    // places.
    auto patch = [&] {
        const QRectF r(5 + (cell % 8) * 24, 5 + (cell / 8) * 30, 18, 18);
        ++cell;
        return r;
    };
    for (const char *kind : kinds) {
        const QRectF r = patch();
        made.push_back({{{"cmd", "addShape"},
                         {"shape", kind},
                         {"x", r.x()},
                         {"y", r.y()},
                         {"w", r.width()},
                         {"h", r.height()},
                         {"lineWidth", 3}},
                        r});
    }
    QRectF r = patch();
    made.push_back({{{"cmd", "addText"},
                     {"text", "Hi"},
                     {"x", r.x()},
                     {"y", r.y()},
                     {"size", 14},
                     {"color", "black"}},
                    r.adjusted(0, 0, 10, 6)});
    r = patch();
    made.push_back({{{"cmd", "addCounter"}, {"x", r.center().x()}, {"y", r.center().y()}}, r});
    r = patch();
    made.push_back({{{"cmd", "addRect"}, {"x", r.x()}, {"y", r.y()}, {"w", 18}, {"h", 18}}, r});
    r = patch();
    made.push_back({{{"cmd", "addPencil"},
                     {"points", {{r.left(), r.top()}, {r.right(), r.bottom()}}},
                     {"lw", 4}},
                    r});
    r = patch();
    made.push_back(
        {{{"cmd", "addPoly"},
          {"points", {{r.left(), r.bottom()}, {r.right(), r.bottom()}, {r.center().x(), r.top()}}}},
         r});
    // The export before anything is drawn is the reference for the comparison and has to be taken
    // ahead of the requests.
    const auto blank = view().exportRep();
    for (const Made &m : made)
        ASSERT_EQ(send(m.request)["ok"], true) << m.request.dump();
    const auto image = view().exportRep();
    ASSERT_TRUE(image.has_value() && blank.has_value());
    // Pixels are compared at equal coordinates, which only makes sense if adding the annotations
    // did not change the size of the export.
    ASSERT_EQ(image->size(), blank->size());
    test::saveLookGrab(*image, QStringLiteral("CreationCommands"),
                       QStringLiteral("creation-kinds"));
    // Document points to export pixels through the framing layout (the card sits on padding).
    const CanvasDocument &doc = view().document();
    const BGLayout layout = doc.layout();
    // Export pixels for one unit of the laid-out canvas, padding included.
    const double pixels = image->width() / layout.canvas.width();
    for (const Made &m : made) {
        const QRectF canvasRect = layout.toCanvas(m.patch, doc.effectiveContentRect());
        const QRect px(QPointF(canvasRect.topLeft() * pixels).toPoint(),
                       QPointF(canvasRect.bottomRight() * pixels).toPoint());
        int changed = 0;
        // The QRect is built from two corners that both belong to it, hence <= in the loops. The
        // valid() test keeps the reads inside the image.
        for (int y = px.top(); y <= px.bottom(); ++y)
            for (int x = px.left(); x <= px.right(); ++x)
                if (image->valid(x, y) && image->pixel(x, y) != blank->pixel(x, y))
                    ++changed;
        // The limit is three square canvas units whatever the export scale: at 2 pixels per unit
        // more than 12 pixels must differ, so a stray dot is not enough.
        EXPECT_GT(changed, 3 * pixels * pixels) << m.request.dump();
    }
}

TEST_F(CreationCommandsTest, EditTextNeedsAnIntegerIndex) {
    EXPECT_EQ(send({{"cmd", "editText"}, {"index", "2"}}),
              (json{{"ok", false}, {"error", "bad args"}}));
    // Without an open editor commit still answers ok. list() and view() go through the editor
    // opened in SetUp, so they must not be used after this.
    host.editors.clear();
    EXPECT_EQ(send({{"cmd", "commit"}}), (json{{"ok", true}}));
}

} // namespace
} // namespace pictavo
