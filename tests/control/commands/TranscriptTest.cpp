#include "../ControlServerFixture.h"
#include "FakeCommandHost.h"
#include "canvas/icons/Icons.h"

#include <numbers>

namespace pictavo::test {
namespace {

class TranscriptTest : public ControlServerFixture {};

// The session family's transcript over a real socket, against a server whose dispatcher reaches
// one editor (its terminal session "s1") through the fake host.
TEST_F(TranscriptTest, SessionFamily) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 3);
    host.sessions["s1"] = &editor;
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/session.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    EXPECT_EQ(editor.doneCount, 1);
}

// The frame's refusals over the socket, the long-running commands' included.
TEST_F(TranscriptTest, FrameRefusals) {
    FakeCommandHost host;
    host.sessions["s1"] = &host.open("/work/docs/shot.png", 3);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/frame.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
}

// The creation and object families over the socket against a real canvas: creation by every
// route, the pen, typed refusals, clips and anchors, and what the media services would serve.
TEST_F(TranscriptTest, CreationAndObjectFamilies) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 0);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/creation.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    // Refusals created nothing: text, arrow, counter, icon, pen path, polygon.
    EXPECT_EQ(editor.view.document().annotations().size(), 6u);
    // Creation records no undo step: only the icon's insertion and the pen keep their own.
    EXPECT_EQ(editor.view.document().undoStack.size(), 2u);
}

// The probes and drivers of what a click hits and where text lies, over the socket: the card
// unselected and selected, a two-line text being typed and its wrap, a handle drag that leaves
// no undo step of its own (one undo takes back the drag with the text committed before it),
// the icon set counts.
TEST_F(TranscriptTest, ProbeCommands) {
    Icons::resetEmojiForTesting();
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 3);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/probes.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    EXPECT_EQ(editor.view.document().annotations().size(), 3u);
}

// The keyframe family over the socket against three rectangles: batches and their checks,
// single keys, easing, loops and their warning, and the read-backs.
TEST_F(TranscriptTest, KeyframeFamily) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 3);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/keyframes.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    // One step per batch target, single key, easing, loop change and centre key; none for
    // refusals.
    EXPECT_EQ(editor.view.document().undoStack.size(), 10u);
}

// The scene builder and the review panel over the socket: refusals before any change, a scene
// with a callout, a counter and a keyed shape whose export fails, and a review sheet.
TEST_F(TranscriptTest, SceneAndReviewPanel) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 0);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/scene.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    // Two scenes and one keyframe batch; the review panel records none.
    EXPECT_EQ(editor.view.document().undoStack.size(), 3u);
    // Three scene objects, then the panel, its bar, the title, a counter, a heading and a body.
    EXPECT_EQ(editor.view.document().annotations().size(), 9u);
}

// The selection, arrangement and geometry family over the socket against three rectangles.
TEST_F(TranscriptTest, SelectionFamily) {
    FakeCommandHost host;
    host.open("/work/docs/shot.png", 3);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/selection.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
}

// The style setters and the gradient grammar over the socket: the byte-exact refusals, the
// no-paint warning, the retired global light and the transport's text for a silent failure.
TEST_F(TranscriptTest, StyleFamily) {
    FakeCommandHost host;
    host.open("/work/docs/shot.png", 3);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/style.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
}

// The review checks and the text and font commands over the socket against two rectangles:
// lint thresholds, contrast refusals, what the media services would serve, clearing as one undo
// step, text-on-path refusals in order, find and replace, fonts that do not load.
TEST_F(TranscriptTest, LintAndTextFamilies) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 2);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/lint_text.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    const auto &list = editor.view.document().annotations();
    ASSERT_EQ(list.size(), 3u);
    // The edited text became a shape of its glyphs.
    EXPECT_NE(list[2].tool, Tool::text);
}

// The framing family over the socket: a whole background per call, the crop fractions read back
// through the preset reply, the refused crops that leave the capture, the halftone colours.
TEST_F(TranscriptTest, FramingFamily) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 1);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/framing.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    const CanvasDocument &doc = editor.view.document();
    EXPECT_NEAR(doc.framing.bgRotation, std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(doc.framing.bgYaw, 10 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(doc.framing.bgHalftone.fg, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_FALSE(doc.framing.bgHalftone.bg.has_value());
    EXPECT_EQ(doc.image().pointSize, QSizeF(200, 100));
    EXPECT_EQ(doc.annotations()[0].smartInvert.mode, 1);
    EXPECT_EQ(doc.annotations()[0].smartInvert.fixedColor,
              std::optional<Color>(Color::rgba(0, 0, 0)));
}

// The settings, language and window commands and the drivers of an editor with no window,
// over the socket.
TEST_F(TranscriptTest, SettingsAndDrivers) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 0);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/drivers.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    EXPECT_EQ(host.settingsShown, 11);
    EXPECT_EQ(host.languages, (std::vector<std::string>{"", "ja", ""}));
    // "cloud" counts only as a JSON boolean; absent or of another type it means the library.
    EXPECT_EQ(editor.sidebarModes, (std::vector<bool>{true, false, false, false}));
}

} // namespace
} // namespace pictavo::test

namespace pictavo::test {
namespace {

// The inspector's tab and colour-well commands over the socket: every request is answered ok,
// and the editor receives the index, 0 for one that is missing or not a whole number; without
// an editor they answer "no editor".
TEST_F(TranscriptTest, InspectorTabAndColorWells) {
    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 1);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/inspector.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    EXPECT_EQ(editor.inspectorTabs, (std::vector<std::int64_t>{7, -1, 0, 0, 0, 2}));
    EXPECT_EQ(editor.colorWells, (std::vector<std::int64_t>{4, 9, 0, 0}));
    host.editors.clear();
    for (const char *request : {R"({"cmd":"inspectorTab","index":1})",
                                R"({"cmd":"openColorWell","index":1})"})
        EXPECT_EQ(server->handle(request), (nlohmann::json{{"ok", false}, {"error", "no editor"}}))
            << request;
}

} // namespace
} // namespace pictavo::test
