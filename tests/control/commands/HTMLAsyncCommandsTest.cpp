/*
 * Runs the HTML commands against a fake editor and a fake renderer, covering placement,
 * re-rendering and conversion to native objects. A request passes through runHTMLCommand to the
 * fake, which logs the call and answers with prepared results; the tests then compare the reply,
 * the document's annotations and the logged calls. Settings made on the fake, such as padding,
 * failures or a scene, last until they are changed, so tests that run several commands reset them
 * in between. The beforeAnswer hook runs while a render is still pending, which lets a test change
 * files or the document in the middle of a command.
 */
#include "FakeCommandHost.h"
#include "HTMLFakeRenderer.h"

#include "canvas/automation/ObjectIds.h"
#include "canvas/layout/CardLayout.h"
#include "control/commands/HTMLAnimationPlacement.h"
#include "control/commands/HTMLObjectUpdate.h"
#include "platform/Defaults.h"

#include <QDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class HTMLAsyncCommandsTest : public testing::Test {
protected:
    // Refers into the document's own list, so fetch it again after a command that may change the
    // list. An index past the end throws instead of reading stray memory.
    const Annotation &at(std::size_t i) { return editor.view.document().annotations().at(i); }
    std::size_t count() { return editor.view.document().annotations().size(); }
    // Returns the finished reply, so the document can be checked right after the call.
    json run(json request) { return runHTMLCommand(editor, request); }
    // Normalized, so the comparison does not depend on which corner the annotation started from.
    QRectF rectOf(std::size_t i) { return QRectF(at(i).start, at(i).end).normalized(); }

    FakeEditor editor{"/work/docs/shot.png", 0, QSizeF(800, 600)};
    HTMLFakeRenderer fake;
};

// --- addHTML

TEST_F(HTMLAsyncCommandsTest, AddHTMLPlacesOnePictureThatRemembersItsHTML) {
    // No position or size is given, so the defaults apply: corner (40, 40) and width 400. The
    // height 73 comes from the renderer's measurement, which is why the logged call carries no
    // height.
    const json reply = run({{"cmd", "addHTML"}, {"html", "<b>Hi</b>"}});
    EXPECT_EQ(reply, (json{{"ok", true},
                           {"index", 0},
                           {"x", 40.0},
                           {"y", 40.0},
                           {"w", 400.0},
                           {"h", 73.0},
                           {"id", 1}}));
    ASSERT_EQ(count(), 1u);
    EXPECT_EQ(rectOf(0), QRectF(40, 40, 400, 73));
    EXPECT_EQ(at(0).htmlSource, "<b>Hi</b>");
    EXPECT_EQ(at(0).htmlScale, 2);
    // A duration of 0 marks a still; an animated clip stores its length here.
    EXPECT_EQ(at(0).htmlDuration, 0);
    // A newly placed still records no render size. updateHTML fills it in later, and an animated
    // clip has it from the start.
    EXPECT_EQ(at(0).htmlRenderW, 0);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].height, std::nullopt);
    // The temporary picture went once it was placed.
    EXPECT_FALSE(QFile::exists(fake.written.at(0)));
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
}

TEST_F(HTMLAsyncCommandsTest, AddHTMLArguments) {
    struct Case {
        json extra;
        QRectF rect;
        json echoed; // keys the reply must hold
    };
    // Values of the wrong type are not all treated alike: the string "5" is ignored and x stays
    // 40, while true counts as 1. Unknown keys are reported, except those starting with an
    // underscore. The reply echoes the fade as sent, -1, though a different value is stored.
    const Case cases[] = {
        {{{"w", 200}, {"h", 120}}, QRectF(40, 40, 200, 120), {{"w", 200.0}, {"h", 120.0}}},
        {{{"x", "5"}, {"y", true}}, QRectF(40, 1, 400, 73), {{"x", 40.0}, {"y", 1.0}}},
        {{{"foo", 1}, {"_bar", 2}}, QRectF(40, 40, 400, 73), {{"ignoredKeys", {"foo"}}}},
        {{{"animTIn", 2}, {"animTOut", 5}, {"fadeIn", -1}},
         QRectF(40, 40, 400, 73),
         {{"animTIn", 2.0}, {"animTOut", 5.0}, {"fadeIn", -1.0}}},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so the new object is at index 0 and rectOf(0) reads the right
        // one.
        editor.view.document().setAnnotations({});
        json request{{"cmd", "addHTML"}, {"html", "<p>x</p>"}};
        request.update(c.extra);
        const json reply = run(request);
        ASSERT_EQ(reply["ok"], true) << c.extra;
        EXPECT_EQ(rectOf(0), c.rect) << c.extra;
        for (const auto &[key, value] : c.echoed.items())
            EXPECT_EQ(reply[key], value) << key;
        // The key must be absent, not an empty list, when there is nothing to report.
        if (!c.extra.contains("foo")) {
            EXPECT_FALSE(reply.contains("ignoredKeys")) << c.extra;
        }
    }
    // The display window was applied, a negative fade as none.
    EXPECT_EQ(at(0).animTIn, 2);
    EXPECT_EQ(at(0).animTOut, 5);
    EXPECT_EQ(at(0).animFadeIn, 0);
}

TEST_F(HTMLAsyncCommandsTest, AddHTMLScaleOnlyChangesTheResolution) {
    run({{"cmd", "addHTML"}, {"html", "<p>x</p>"}});
    // The first placement uses the default scale 2, so 4 doubles the pixels in both directions
    // while the rectangle on the canvas stays the same.
    run({{"cmd", "addHTML"}, {"html", "<p>x</p>"}, {"scale", 4}});
    EXPECT_EQ(rectOf(0), rectOf(1));
    const QImage two = QImage::fromData(*at(0).imagePNG);
    const QImage four = QImage::fromData(*at(1).imagePNG);
    EXPECT_EQ(four.size(), two.size() * 2);
    EXPECT_EQ(at(1).htmlScale, 4);
}

TEST_F(HTMLAsyncCommandsTest, HTMLSourceInlineOrFromAFile) {
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // A leading ~ in htmlPath is resolved through HOME, so pointing it at the temporary directory
    // makes the short paths below reach these files. The old value is put back at the end because
    // the environment is shared by the whole process.
    qputenv("HOME", home.path().toUtf8());
    const auto writeFile = [&](const QString &name, const QByteArray &bytes) {
        QFile f(home.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    writeFile("x.html", "<i>from the file</i>");
    writeFile("empty.html", "");
    // The lone byte e9 is not valid UTF-8, so the file counts as unreadable even though it opens
    // and has content.
    writeFile("latin1.html", "caf\xe9");
    const std::string fifo = home.filePath("fifo.html").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    struct Case {
        json args;
        json reply; // the failure, or null for a placement
        QString html = {};
    };
    // Inline HTML wins when it is not empty, and then a bad htmlPath does no harm. An empty string
    // falls through to the file. A number for html counts as no HTML at all. Error messages quote
    // the path as the request wrote it, with the ~ unexpanded.
    const Case cases[] = {
        {{{"htmlPath", "~/x.html"}}, nullptr, "<i>from the file</i>"},
        {{{"html", ""}, {"htmlPath", "~/x.html"}}, nullptr, "<i>from the file</i>"},
        {{{"html", "<b>inline</b>"}, {"htmlPath", "~/missing.html"}}, nullptr, "<b>inline</b>"},
        {{{"htmlPath", home.filePath("x.html").toStdString()}}, nullptr, "<i>from the file</i>"},
        {{{"htmlPath", "~/missing.html"}},
         {{"ok", false}, {"error", "htmlPath unreadable: ~/missing.html"}}},
        {{{"htmlPath", "~/empty.html"}},
         {{"ok", false}, {"error", "htmlPath unreadable: ~/empty.html"}}},
        {{{"htmlPath", "~/latin1.html"}},
         {{"ok", false}, {"error", "htmlPath unreadable: ~/latin1.html"}}},
        // A FIFO would hold the main thread until something wrote to it.
        {{{"htmlPath", "~/fifo.html"}},
         {{"ok", false}, {"error", "htmlPath unreadable: ~/fifo.html"}}},
        {{{"html", 5}},
         {{"ok", false}, {"error", "missing html (pass html inline or htmlPath=file)"}}},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the count below covers this request only.
        fake.calls.clear();
        json request{{"cmd", "addHTML"}};
        request.update(c.args);
        const json reply = run(request);
        if (!c.reply.is_null()) {
            EXPECT_EQ(reply, c.reply) << c.args;
            // A bad source is refused before the renderer is asked for anything.
            EXPECT_TRUE(fake.calls.empty()) << c.args;
            continue;
        }
        EXPECT_EQ(reply["ok"], true) << c.args;
        EXPECT_FALSE(reply.contains("ignoredKeys")) << c.args;
        ASSERT_EQ(fake.calls.size(), 1u);
        EXPECT_EQ(fake.calls[0].html, c.html) << c.args;
    }
    qputenv("HOME", savedHome);
}

// However a placement ends, the canvas is no longer marked as changed by the control server:
// a picture the drop refuses fails the placement after the mark was set.
TEST_F(HTMLAsyncCommandsTest, EveryWayOutClearsTheControlMark) {
    // Runs after the picture file is written and before the command gets its answer. The render
    // therefore succeeds, and the failure comes only when the placement tries to load the file.
    fake.beforeAnswer = [&] {
        for (const QString &path : fake.written) {
            QFile f(path);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write("not a picture");
        }
    };
    EXPECT_EQ(run({{"cmd", "addHTML"}, {"html", "<p>x</p>"}}),
              (json{{"ok", false}, {"error", "Placement failed"}}));
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
    EXPECT_EQ(count(), 0u);
    // Left in place, the hook would also spoil the files of the renders that follow.
    fake.beforeAnswer = nullptr;

    // The renderer's own message reaches the reply unchanged, without a prefix.
    fake.renderFail = "HTML のロードがタイムアウトしました";
    EXPECT_EQ(run({{"cmd", "addHTML"}, {"html", "<p>x</p>"}}),
              (json{{"ok", false}, {"error", "HTML のロードがタイムアウトしました"}}));
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
    fake.renderFail.reset();

    // Covers the clip path as well: here the editor turns down the video object, and the mark must
    // still be cleared.
    editor.refuseVideoObjects = true;
    EXPECT_EQ(run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}})["error"],
              "Placement failed");
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
}

// In video mode the canvas gives a new annotation a display window starting at the playhead;
// placed objects get only the request's window.
TEST_F(HTMLAsyncCommandsTest, PlacedObjectsIgnoreThePlayhead) {
    // With the playhead at 10, a window taken from it would start at 10; the values 0 and 2 below
    // show that it was not used.
    editor.view.document().videoTime = 10;
    run({{"cmd", "addHTML"}, {"html", "<p>x</p>"}});
    run({{"cmd", "addHTML"}, {"html", "<p>x</p>"}, {"animTIn", 2}, {"animTOut", 4}});
    run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}});
    ASSERT_EQ(count(), 3u);
    EXPECT_EQ(at(0).animTIn, 0);
    // An end of -1 is what an object without a requested window carries.
    EXPECT_EQ(at(0).animTOut, -1);
    EXPECT_EQ(at(1).animTIn, 2);
    EXPECT_EQ(at(1).animTOut, 4);
    EXPECT_EQ(at(2).animTIn, 0);
}

TEST_F(HTMLAsyncCommandsTest, DecomposeMakesOneObjectPerPart) {
    // Two kinds of part: the heading carries a text spec and becomes a text annotation, while the
    // image has none and is placed as a picture made from its fragment.
    HTMLRenderer::Part heading;
    heading.fragment = "<h1>Title</h1>";
    heading.x = 0, heading.y = 0, heading.w = 300, heading.h = 40;
    heading.text = HTMLTextSpec{};
    heading.text->content = "Title";
    heading.text->size = 32;
    HTMLRenderer::Part image;
    image.fragment = "<img src=x>";
    image.url = QUrl("file:///placeholder.png");
    image.x = 10, image.y = 50, image.w = 120, image.h = 80;
    fake.parts = {heading, image};

    const json reply = run({{"cmd", "addHTML"},
                            {"html", "<h1>Title</h1><img src=x>"},
                            {"decompose", true},
                            {"x", 100},
                            {"animTIn", 1},
                            {"animTOut", 3}});
    // Part offsets are added to the request's corner, whose y defaults to 40. The image lands at
    // 100 + 10 = 110 and 40 + 50 = 90. Only the text part names a kind, and the window is echoed
    // once for the whole request.
    EXPECT_EQ(
        reply,
        (json{{"ok", true},
              {"parts",
               {{{"index", 0},
                 {"kind", "text"},
                 {"x", 100.0},
                 {"y", 40.0},
                 {"w", 300.0},
                 {"h", 40.0},
                 {"id", 1}},
                {{"index", 1}, {"x", 110.0}, {"y", 90.0}, {"w", 120.0}, {"h", 80.0}, {"id", 2}}}},
              {"animTIn", 1.0},
              {"animTOut", 3.0}}));
    ASSERT_EQ(count(), 2u);
    EXPECT_EQ(at(0).tool, Tool::text);
    // A text part keeps no HTML, so updateHTML cannot re-render it unless the request brings some.
    // The picture keeps its own fragment, not the whole page.
    EXPECT_TRUE(at(0).htmlSource.isEmpty());
    EXPECT_EQ(at(1).htmlSource, "<img src=x>");
    EXPECT_EQ(rectOf(1), QRectF(110, 90, 120, 80));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(at(i).animTIn, 1) << i;
        EXPECT_EQ(at(i).animTOut, 3) << i;
    }

    // HTML of one part is placed whole, with the static reply.
    fake.parts = {heading};
    // Two objects are already on the canvas, so this one gets index 2.
    const json whole = run({{"cmd", "addHTML"}, {"html", "<h1>Title</h1>"}, {"decompose", 1}});
    EXPECT_EQ(whole["index"], 2);
    EXPECT_FALSE(whole.contains("parts"));
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
}

// --- addHTMLAnimation

TEST_F(HTMLAsyncCommandsTest, ClipLengthFrameRateAndTimingNotes) {
    struct Case {
        json args;
        double duration, fps;
        const char *note; // null: no note
    };
    // An explicit duration wins, then the window length, then 3 seconds. A window that ends before
    // it starts counts as none, so 5 to 2 gives 3. The length is held between 0.1 and 30 seconds
    // and the frame rate between 5 and 60. The cap comes before the comparison: 45 becomes 30,
    // which is then called shorter than the 40 second window. A difference of 0.04 seconds brings
    // no note, and the window 3.339 - 0.004 = 3.335 is printed as 3.34.
    const Case cases[] = {
        {json::object(), 3.0, 30, nullptr},
        {{{"animTOut", 8}}, 8.0, 30, nullptr},
        {{{"animTIn", 2}, {"animTOut", 7}}, 5.0, 30, nullptr},
        {{{"animTIn", 1}, {"animTOut", 6}, {"duration", 1.5}},
         1.5,
         30,
         "duration 1.5s is shorter than the display window 5.0s — the clip holds its last frame "
         "for the rest of the window (the hold pattern: fine for entrance + static hold; exit "
         "with fadeOut)"},
        {{{"animTIn", 0}, {"animTOut", 5}, {"duration", 8}},
         8.0,
         30,
         "duration 8.0s is longer than the display window 5.0s — the clip is cut off at "
         "animTOut. Keep duration <= animTOut - animTIn"},
        {{{"animTIn", 0}, {"animTOut", 40}},
         30.0,
         30,
         "the clip length is capped at 30s, so this 40.0s window holds the last frame after "
         "30s. For a long lower-third render only the entrance (e.g. duration:1.5) — the last "
         "frame holds for the rest of the window — and exit with fadeOut"},
        {{{"animTIn", 0}, {"animTOut", 40}, {"duration", 45}},
         30.0,
         30,
         "duration 30.0s is shorter than the display window 40.0s — the clip holds its last "
         "frame for the rest of the window (the hold pattern: fine for entrance + static hold; "
         "exit with fadeOut)"},
        {{{"animTIn", 0.004}, {"animTOut", 3.339}, {"duration", 1}},
         1.0,
         30,
         "duration 1.0s is shorter than the display window 3.34s — the clip holds its last "
         "frame for the rest of the window (the hold pattern: fine for entrance + static hold; "
         "exit with fadeOut)"},
        {{{"animTIn", 0}, {"animTOut", 5}, {"duration", 5.04}}, 5.04, 30, nullptr},
        {{{"animTIn", 5}, {"animTOut", 2}}, 3.0, 30, nullptr},
        {{{"duration", 0}, {"fps", 120}}, 0.1, 60, nullptr},
        {{{"fps", 2}}, 3.0, 5, nullptr},
    };
    for (const Case &c : cases) {
        fake.calls.clear();
        json request{{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}};
        request.update(c.args);
        const json reply = run(request);
        ASSERT_EQ(reply["ok"], true) << c.args << reply;
        EXPECT_EQ(reply["duration"], c.duration) << c.args;
        EXPECT_EQ(reply["fps"], c.fps) << c.args;
        ASSERT_EQ(fake.calls.size(), 1u);
        // The renderer must receive the same limited values that the reply reports, not the raw
        // request.
        EXPECT_EQ(fake.calls[0].duration, c.duration) << c.args;
        EXPECT_EQ(fake.calls[0].fps, c.fps) << c.args;
        if (c.note)
            EXPECT_EQ(reply.value("timingNote", ""), c.note) << c.args;
        else
            EXPECT_FALSE(reply.contains("timingNote")) << c.args << reply["timingNote"];
    }
}

TEST_F(HTMLAsyncCommandsTest, BakedClipIsAVideoObjectWithItsHTML) {
    // Height is given here, so no measurement decides the rectangle. The unknown key "bogus" must
    // be reported without stopping the placement.
    const json reply = run({{"cmd", "addHTMLAnimation"},
                            {"html", "<div class=a>x</div>"},
                            {"w", 200},
                            {"h", 50},
                            {"fadeIn", 0.5},
                            {"bogus", 1}});
    ASSERT_EQ(reply["ok"], true) << reply;
    EXPECT_EQ(reply["index"], 0);
    EXPECT_EQ(reply["id"], 1);
    EXPECT_EQ(reply["x"], 40.0);
    EXPECT_EQ(reply["w"], 200.0);
    EXPECT_EQ(reply["h"], 50.0);
    EXPECT_EQ(reply["tool"], "object");
    // The video object goes on using the rendered file, so the reply can name it; a still's
    // temporary picture is deleted once placed.
    EXPECT_EQ(reply["path"], fake.written.at(0).toStdString());
    EXPECT_EQ(reply["fadeIn"], 0.5);
    // The output canvas: the capture with the framing's margins.
    const QSizeF canvas = editor.view.document().layout().canvas;
    EXPECT_EQ(reply["canvasW"], canvas.width());
    EXPECT_EQ(reply["canvasH"], canvas.height());
    EXPECT_EQ(reply["ignoredKeys"], json({"bogus"}));
    // These keys appear only when there is something to say, so a plain clip must not carry them.
    for (const char *absent : {"overflowPad", "clipped", "converted", "timingNote", "inkX"})
        EXPECT_FALSE(reply.contains(absent)) << absent;
    const Annotation &a = at(0);
    EXPECT_EQ(a.htmlSource, "<div class=a>x</div>");
    EXPECT_EQ(a.htmlDuration, 3);
    EXPECT_EQ(a.htmlFPS, 30);
    EXPECT_EQ(a.htmlRenderW, 200);
    EXPECT_EQ(a.htmlRenderH, 50);
    EXPECT_EQ(a.animFadeIn, 0.5);
}

TEST_F(HTMLAsyncCommandsTest, OverflowPaddingShiftsTheRectangleAndOffCanvasIsReported) {
    // The render needs 30 more on the left and right. The rectangle grows around the content: x is
    // 100 - 30 = 70 and the width 200 + 2 * 30 = 260.
    fake.padX = 30;
    const json reply =
        run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}, {"x", 100}, {"w", 200}, {"h", 50}});
    EXPECT_EQ(reply["x"], 70.0);
    EXPECT_EQ(reply["w"], 260.0);
    EXPECT_EQ(reply["overflowPad"], (json{{"x", 30}, {"y", 0}}));
    EXPECT_EQ(reply["padNote"], HTMLAsyncCommands::padNoteText);
    EXPECT_EQ(at(0).htmlPadX, 30);
    EXPECT_FALSE(reply.contains("clipped"));

    fake.padX = 0;
    // Starting at x -10 puts part of the clip outside the canvas. That is reported in the reply,
    // not refused.
    const json off = run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}, {"x", -10}});
    EXPECT_EQ(off["clipped"], true);
    EXPECT_EQ(off["note"], HTMLAsyncCommands::clippedNoteText);
}

// The clip loops when the page has an endless animation, not when its text says "infinite".
TEST_F(HTMLAsyncCommandsTest, LoopingComesFromThePage) {
    // The source start doubles as the loop flag: 0 plays once, -1 loops. The second page lacks the
    // word "infinite" and still loops, because the renderer reports an endless animation.
    run({{"cmd", "addHTMLAnimation"}, {"html", "<p>to infinite and beyond</p>"}});
    EXPECT_EQ(at(0).videoSrcIn, 0);
    fake.endless = true;
    run({{"cmd", "addHTMLAnimation"}, {"html", "<p style='animation: s 1s'>x</p>"}});
    EXPECT_EQ(at(1).videoSrcIn, -1);
}

TEST_F(HTMLAsyncCommandsTest, BelowPutsTheClipDirectlyBeneathThatAnnotation) {
    std::vector<Annotation> rects;
    // The start x equals the index, so an annotation can be recognised after others have moved
    // around it.
    for (int i = 0; i < 3; ++i)
        rects.emplace_back(Tool::rect, QPointF(i, 0), QPointF(i + 5, 5), Color::rgba(0, 0, 1));
    editor.view.document().setAnnotations(rects);
    // The card's own place in the stack, below or above the target, must not shift where the clip
    // goes.
    for (const std::int64_t card : {0, 2}) {
        editor.view.document().setAnnotations(rects);
        editor.view.document().framing.cardLayerIndex = card;
        // The clip takes index 1 and pushes the named annotation to 2, where its start (1, 0)
        // still identifies it.
        const json reply = run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}, {"below", 1}});
        EXPECT_EQ(reply["index"], 1) << card;
        ASSERT_EQ(count(), 4u);
        EXPECT_FALSE(at(1).videoObjectPath.isEmpty()) << card;
        EXPECT_EQ(at(2).start, QPointF(1, 0)) << card;
    }
}

TEST_F(HTMLAsyncCommandsTest, ConversionModes) {
    // The same scene failure ends differently by mode. "native" reports an error and places
    // nothing, while "auto" bakes a video instead and gives the failure as its reason.
    fake.sceneFail = "unsupported background-image (only a single linear-gradient converts)";
    EXPECT_EQ(run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}, {"convert", "native"}}),
              (json{{"ok", false},
                    {"converted", false},
                    {"error", "native conversion failed: unsupported background-image (only a "
                              "single linear-gradient converts)"}}));
    EXPECT_EQ(count(), 0u);

    const json fallback =
        run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}, {"convert", "auto"}});
    EXPECT_EQ(fallback["ok"], true);
    EXPECT_EQ(fallback["converted"], false);
    EXPECT_EQ(fallback["fallback"], "baked-video");
    EXPECT_EQ(fallback["reason"], fake.sceneFail->toStdString());
    EXPECT_EQ(count(), 1u);

    // Without a "convert" string the user default decides.
    Defaults &defaults = Defaults::standard();
    // The defaults object is shared beyond this test, so the old value is kept and put back at the
    // end, or the key removed if there was none.
    const auto saved = defaults.string(HTMLAnimationPlacement::convertDefaultsKey);
    for (const auto &[value, tries] : {std::pair{"on", true}, std::pair{"off", false}}) {
        defaults.setString(HTMLAnimationPlacement::convertDefaultsKey, value);
        fake.calls.clear();
        // The number 1 is not a mode string, so it leaves the choice to the user default.
        run({{"cmd", "addHTMLAnimation"}, {"html", "<p>x</p>"}, {"convert", 1}});
        ASSERT_FALSE(fake.calls.empty());
        // A conversion attempt shows up as extractScene being the first call, even though the
        // scene then fails and a baked clip follows.
        EXPECT_EQ(fake.calls[0].op == "extractScene", tries) << value;
    }
    if (saved)
        defaults.setString(HTMLAnimationPlacement::convertDefaultsKey, *saved);
    else
        defaults.remove(HTMLAnimationPlacement::convertDefaultsKey);
}

TEST_F(HTMLAsyncCommandsTest, ConvertedSceneIsOneGroupInOneUndoStep) {
    // The group's size is the box around both parts: the width is the larger of 100 and 50, and
    // the height 30 + 10 = 40. The request's corner (10, 20) moves the whole group.
    fake.scene = {{"parts",
                   {{{"x", 0}, {"y", 0}, {"w", 100}, {"h", 20}, {"bg", {1, 0, 0}}},
                    {{"x", 0}, {"y", 30}, {"w", 50}, {"h", 10}, {"bg", {0, 0, 1}}}}}};
    const json reply = run({{"cmd", "addHTMLAnimation"},
                            {"html", "<div>x</div>"},
                            {"convert", "native"},
                            {"x", 10},
                            {"y", 20}});
    ASSERT_EQ(reply["ok"], true) << reply;
    EXPECT_EQ(reply["converted"], true);
    EXPECT_EQ(reply["indices"], json({0, 1}));
    EXPECT_EQ(reply["parts"], 2);
    EXPECT_NE(reply["groupID"], 0);
    EXPECT_EQ(reply["note"], HTMLAnimationPlacement::convertedNote);
    EXPECT_EQ(reply["x"], 10.0);
    EXPECT_EQ(reply["y"], 20.0);
    EXPECT_EQ(reply["w"], 100.0);
    EXPECT_EQ(reply["h"], 40.0);
    EXPECT_EQ(reply["canvasW"], editor.view.document().layout().canvas.width());
    // Several annotations were made, so "indices" and "groupID" stand in for a single index and
    // id.
    for (const char *absent : {"id", "index", "loop", "clipped"})
        EXPECT_FALSE(reply.contains(absent)) << absent;
    EXPECT_FALSE(editor.view.document().mcpDrivenChange);
    // One undo must remove both parts; one step per part would leave an annotation behind.
    editor.view.undo();
    EXPECT_EQ(count(), 0u);
}

TEST_F(HTMLAsyncCommandsTest, Storyboards) {
    // A scene without its own x inherits the request's 100. The middle scene has no HTML and fails
    // alone: the others are still placed, and its error carries its zero-based position.
    const json three = run({{"cmd", "addHTMLAnimation"},
                            {"x", 100},
                            {"duration", 9},
                            {"scenes",
                             {{{"html", "<p>1</p>"}},
                              {{"animTIn", 3}},
                              {{"html", "<p>3</p>"}, {"x", 5}, {"duration", 2}}}}});
    EXPECT_EQ(three["ok"], true);
    EXPECT_EQ(three["placed"], 2);
    EXPECT_EQ(three["count"], 3);
    EXPECT_EQ(three["note"], HTMLAnimationPlacement::someScenesFailedText);
    EXPECT_EQ(three["scenes"][1],
              (json{{"ok", false},
                    {"error", "missing html (pass html inline or htmlPath=file)"},
                    {"scene", 1}}));
    EXPECT_EQ(three["scenes"][0]["x"], 100.0);
    EXPECT_EQ(three["scenes"][0]["duration"], 3.0); // the request's duration is not inherited
    EXPECT_EQ(three["scenes"][2]["x"], 5.0);
    EXPECT_EQ(three["scenes"][2]["duration"], 2.0);
    EXPECT_EQ(three["scenes"][2]["scene"], 2);
    EXPECT_FALSE(three.contains("ignoredKeys"));

    // The scene list may also arrive as a string holding a JSON array. Unknown keys are then
    // reported once, on the outer reply.
    const json text =
        run({{"cmd", "addHTMLAnimation"}, {"scenes", R"([{"html": "<p>a</p>"}])"}, {"zz", 1}});
    EXPECT_EQ(text["placed"], 1);
    EXPECT_FALSE(text.contains("note"));
    EXPECT_EQ(text["ignoredKeys"], json({"zz"}));

    const std::string shape = HTMLAnimationPlacement::scenesShapeText;
    // Four wrong shapes share one message: a number, an array of things that are not objects, text
    // that does not parse, and text that parses to an object instead of an array. An empty array
    // has the right shape and gets its own error.
    for (const json &scenes : {json(5), json({1, 2}), json("[1"), json("{}")})
        EXPECT_EQ(run({{"cmd", "addHTMLAnimation"}, {"scenes", scenes}}),
                  (json{{"ok", false}, {"error", shape}}))
            << scenes;
    EXPECT_EQ(run({{"cmd", "addHTMLAnimation"}, {"scenes", json::array()}}),
              (json{{"ok", false}, {"error", "scenes is empty"}}));
}

// --- updateHTML

class HTMLUpdateTest : public HTMLAsyncCommandsTest {
protected:
    // An HTML still placed at (40, 40), 400 x 73; its id.
    std::int64_t placeStill(const std::string &html = "<p>saved</p>") {
        // A failed placement has no id, so the conversion throws here and the test fails at once
        // instead of going on with a wrong id.
        return run({{"cmd", "addHTML"}, {"html", html}})["id"].get<std::int64_t>();
    }
};

TEST_F(HTMLUpdateTest, RerendersTheSavedSourceInPlace) {
    placeStill();
    // Differs from the 73 of the first render, which shows that the update measures again while
    // keeping the corner and the width.
    fake.measuredHeight = 90;
    const json reply = run({{"cmd", "updateHTML"}, {"index", 0}});
    EXPECT_EQ(reply, (json{{"ok", true}, {"index", 0}, {"w", 400.0}, {"h", 90.0}, {"id", 1}}));
    EXPECT_EQ(fake.calls.back().html, "<p>saved</p>");
    // The resolution saved with the object is used again, as the request names none.
    EXPECT_EQ(fake.calls.back().scale, 2);
    EXPECT_EQ(rectOf(0), QRectF(40, 40, 400, 90));
    EXPECT_EQ(at(0).htmlRenderW, 400);
    EXPECT_EQ(at(0).htmlRenderH, 90);

    // Enlarged twice on the canvas: rendered at the shown width, so it keeps it.
    Annotation a = at(0);
    // Twice the shown size, 400 x 90, with the top-left corner kept.
    a.end = a.start + QPointF(800, 180);
    editor.view.document().replaceAnnotation(0, a);
    run({{"cmd", "updateHTML"}, {"id", 1}, {"html", "<p>new</p>"}});
    EXPECT_EQ(fake.calls.back().width, 800);
    // The height follows the new measurement, 90; the stretched 180 is not kept.
    EXPECT_EQ(rectOf(0), QRectF(40, 40, 800, 90));
    EXPECT_EQ(at(0).htmlSource, "<p>new</p>");
}

TEST_F(HTMLUpdateTest, Refusals) {
    placeStill();
    editor.view.document().appendAnnotation(
        Annotation(Tool::rect, QPointF(0, 0), QPointF(5, 5), Color::rgba(0, 0, 1)));
    // Index 0 is the HTML still, index 1 a plain rectangle, and index 2 is past the end. An
    // explicit empty html is refused even on the still, so it does not mean "use the saved
    // source". An unreadable htmlPath does not fall back to the saved source either.
    const json cases[][2] = {
        {{{"id", 99}}, {{"ok", false}, {"error", "bad index/id"}}},
        {{{"index", 2}}, {{"ok", false}, {"error", "bad index/id"}}},
        {json::object(), {{"ok", false}, {"error", "bad index/id"}}},
        {{{"index", 0}, {"html", ""}},
         {{"ok", false}, {"error", "Not an HTML-derived object (no htmlSource)"}}},
        {{{"index", 1}}, {{"ok", false}, {"error", "Not an HTML-derived object (no htmlSource)"}}},
        {{{"index", 0}, {"htmlPath", "/nonexistent/x.html"}},
         {{"ok", false}, {"error", "htmlPath unreadable: /nonexistent/x.html"}}},
    };
    // Drops the call made by placeStill, so an empty log afterwards means that none of the refused
    // requests rendered.
    fake.calls.clear();
    for (const auto &[args, expected] : cases) {
        json request{{"cmd", "updateHTML"}};
        request.update(args);
        EXPECT_EQ(run(request), expected) << args;
    }
    EXPECT_TRUE(fake.calls.empty());
    // A plain annotation renders when the request brings HTML.
    EXPECT_EQ(run({{"cmd", "updateHTML"}, {"index", 1}, {"html", "<p>x</p>"}})["ok"], true);
}

TEST_F(HTMLUpdateTest, DurationSwitchesBetweenPictureAndClip) {
    placeStill();
    fake.padX = 10;
    fake.padY = 4;
    // A duration above 0 turns the still into a clip. Padding counts on both sides: 400 + 2 * 10 =
    // 420 and 73 + 2 * 4 = 81.
    const json clip = run({{"cmd", "updateHTML"}, {"index", 0}, {"duration", 2}});
    EXPECT_EQ(clip["w"], 420.0);
    EXPECT_EQ(clip["h"], 81.0);
    EXPECT_EQ(fake.calls.back().op, "renderAnimation");
    EXPECT_EQ(fake.calls.back().duration, 2);
    // The content's top-left corner stays where it was; the padding lies around it.
    EXPECT_EQ(rectOf(0), QRectF(30, 36, 420, 81));
    EXPECT_FALSE(at(0).videoObjectPath.isEmpty());
    EXPECT_EQ(at(0).htmlDuration, 2);
    EXPECT_EQ(editor.liveResets, std::vector<std::int64_t>{0});

    // Duration 0 turns the clip back into a still. The fake's padding is still set, yet the stored
    // padding is cleared and the corner returns from (30, 36) to (40, 40).
    const json still = run({{"cmd", "updateHTML"}, {"index", 0}, {"duration", 0}});
    EXPECT_EQ(still["ok"], true);
    EXPECT_EQ(fake.calls.back().width, 400); // the content width, without the padding
    EXPECT_TRUE(at(0).videoObjectPath.isEmpty());
    EXPECT_EQ(rectOf(0).topLeft(), QPointF(40, 40));
    EXPECT_EQ(at(0).htmlPadX, 0);

    // The render is limited to 30 seconds, while the annotation keeps the 45 that was asked for.
    run({{"cmd", "updateHTML"}, {"index", 0}, {"duration", 45}});
    EXPECT_EQ(fake.calls.back().duration, 30);
    EXPECT_EQ(at(0).htmlDuration, 45);
}

// The object is found again by its id once the render is done: one deleted meanwhile is
// reported and nothing is written, not even on the annotation that took over its index.
TEST_F(HTMLUpdateTest, ATargetDeletedDuringTheRenderIsNotReplacedByAnother) {
    // Duration 0 takes the picture path and 2 the clip path; both must look the object up again
    // after rendering.
    for (const int duration : {0, 2}) {
        editor.view.document().setAnnotations({});
        placeStill("<p>first</p>");
        placeStill("<p>second</p>");
        std::string deleted;
        std::size_t undoDepth = 0;
        // Removes the target while its render is pending, so the second still slides to index 0.
        // The hash and undo depth are taken after the removal, so any later difference would come
        // from the update itself.
        fake.beforeAnswer = [&] {
            std::vector<Annotation> list = editor.view.document().annotations();
            list.erase(list.begin());
            editor.view.document().setAnnotations(list);
            deleted = CanvasView::fullStateHash(editor.view.document().annotations());
            undoDepth = editor.view.document().undoStack.size();
        };
        EXPECT_EQ(run({{"cmd", "updateHTML"}, {"index", 0}, {"duration", duration}}),
                  (json{{"ok", false}, {"error", "target vanished during update"}}));
        EXPECT_EQ(CanvasView::fullStateHash(editor.view.document().annotations()), deleted);
        EXPECT_EQ(editor.view.document().undoStack.size(), undoDepth);
        EXPECT_EQ(at(0).htmlSource, "<p>second</p>");
        // The next round begins with placeStill, which also renders; the hook would then erase
        // from an empty list.
        fake.beforeAnswer = nullptr;
    }
}

// --- htmlToNative

TEST_F(HTMLUpdateTest, HTMLToNative) {
    // A plain object at index 0 is refused for lack of HTML. It stays there, so the clips placed
    // below get index 1.
    editor.view.document().appendAnnotation(
        Annotation(Tool::object, QPointF(0, 0), QPointF(50, 50), Color::rgba(0, 0, 0)));
    EXPECT_EQ(run({{"cmd", "htmlToNative"}, {"index", 0}}),
              (json{{"ok", false}, {"error", "not an HTML-derived object (no htmlSource)"}}));

    fake.scene = {{"parts", {{{"x", 0}, {"y", 0}, {"w", 100}, {"h", 20}, {"bg", {1, 0, 0}}}}}};
    run({{"cmd", "addHTMLAnimation"}, {"html", "<div>x</div>"}, {"w", 100}, {"h", 20}});
    // The state with the clip still in place, to be compared after the undo.
    const std::string clip = CanvasView::fullStateHash(editor.view.document().annotations());
    const json reply = run({{"cmd", "htmlToNative"}, {"index", 1}});
    ASSERT_EQ(reply["ok"], true) << reply;
    EXPECT_EQ(reply["converted"], true);
    // The native shape takes over the clip's index, so its place in the stack is unchanged.
    EXPECT_EQ(reply["indices"], json({1}));
    EXPECT_EQ(reply["note"], HTMLObjectUpdate::replacedNote);
    EXPECT_EQ(fake.calls.back().width, 100);
    EXPECT_EQ(at(1).tool, Tool::rect);
    // Scene coordinates start at the object's corner, so a part at (0, 0) lands on the clip's (40,
    // 40).
    EXPECT_EQ(rectOf(1), QRectF(40, 40, 100, 20));
    // The replacement is one undo step: a single undo brings back exactly the clip that was there.
    editor.view.undo();
    EXPECT_EQ(CanvasView::fullStateHash(editor.view.document().annotations()), clip);

    // Deleted, or its HTML changed, while the scene was read.
    fake.beforeAnswer = [&] {
        std::vector<Annotation> list = editor.view.document().annotations();
        // The clip is the last annotation, so this deletes the conversion's target.
        list.pop_back();
        editor.view.document().setAnnotations(list);
    };
    EXPECT_EQ(run({{"cmd", "htmlToNative"}, {"index", 1}}),
              (json{{"ok", false}, {"error", "target vanished during conversion"}}));
    fake.beforeAnswer = nullptr;
    // The previous clip was deleted by the hook, so a new one is placed, again at index 1.
    run({{"cmd", "addHTMLAnimation"}, {"html", "<div>x</div>"}});
    fake.beforeAnswer = [&] {
        Annotation a = at(1);
        // The object still exists, but the scene being read belongs to its old HTML; converting
        // would overwrite the newer content, so the command asks for a retry.
        a.htmlSource = "<div>other</div>";
        editor.view.document().replaceAnnotation(1, a);
    };
    EXPECT_EQ(
        run({{"cmd", "htmlToNative"}, {"index", 1}}),
        (json{{"ok", false}, {"error", "the object's HTML changed during conversion — retry"}}));
    fake.beforeAnswer = nullptr;

    // A failed conversion of an existing object carries a note about that object, which a failed
    // native placement does not have.
    fake.sceneFail = "no scene";
    EXPECT_EQ(run({{"cmd", "htmlToNative"}, {"index", 1}}),
              (json{{"ok", false},
                    {"converted", false},
                    {"error", "no scene"},
                    {"note", HTMLAsyncCommands::leftUnchangedNote}}));
}

} // namespace
} // namespace pictavo::test
