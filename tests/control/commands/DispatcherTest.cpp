#include "control/commands/Dispatcher.h"
#include "FakeCommandHost.h"
#include "canvas/automation/ReviewLintAudit.h"
#include "canvas/automation/SelectionOps.h"
#include "control/args/MessageError.h"
#include "control/commands/CommandLog.h"
#include "control/commands/CommandRegistry.h"
#include "control/commands/ImageFileReply.h"
#include "control/commands/ReplyDecorations.h"
#include "control/commands/SessionCommandDates.h"
#include "editor/inspector/StyleControlBinding.h"
#include "foundation/Settings.h"
#include "kit/slider/LabeledSlider.h"

#include <QDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;
using Indices = std::vector<std::int64_t>;

const std::string unavailable =
    "This terminal session's document is unavailable. Reopen its original document and terminal "
    "in Pictavo. No command was sent to the frontmost editor.";
const std::string mismatch =
    "This terminal is bound to its original document and cannot replace it with another file. "
    "Edit the current document in place (addImageObject/addVideoObject for assets). To work on "
    "another document, select it and open its terminal in the UI. newWindow:true can open a "
    "separate editor, but subsequent commands from this session still target the original "
    "document.";

// Two editors: "bound" (3 annotations) holding terminal session "s1", opened first, and the
// most recent one (3 annotations). Session "gone" belonged to an editor that closed.
class DispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        bound = &host.open("/work/docs/shot.png", 3);
        recent = &host.open("/work/docs/other.png", 3);
        host.sessions["s1"] = bound;
        dispatcher.emplace(host, log, dates, [this](const json &, const std::string &cmd) {
            fileCommands.push_back(cmd);
            return json{{"ok", true}, {"files", true}};
        });
    }

    json send(const std::string &line) { return dispatcher->handle(line); }

    void reset() {
        host.editors.clear();
        host.sessions.clear();
        host.target = nullptr;
        SetUp();
    }

    test::FakeCommandHost host;
    test::FakeEditor *bound = nullptr;
    test::FakeEditor *recent = nullptr;
    double now = 1000;
    CommandLog log{[this] { return now; }};
    SessionCommandDates dates{[this] { return now; }};
    std::vector<std::string> fileCommands;
    std::optional<Dispatcher> dispatcher;
};

json errorReply(const std::string &text) {
    return {{"ok", false}, {"error", text}};
}

TEST_F(DispatcherTest, FrameFailureRowsAndEdgeCases) {
    const json unavailableReply{
        {"ok", false}, {"code", "terminal_target_unavailable"}, {"error", unavailable}};
    const json mismatchReply{
        {"ok", false}, {"code", "terminal_document_mismatch"}, {"error", mismatch}};
    // Relative paths name files in the export folder.
    const std::string boundPath = std::filesystem::path("/work/docs/shot.png")
                                      .lexically_relative(Settings::shared().exportDirectory())
                                      .string();
    struct Case {
        std::string line;
        json reply;             // null: check only "ok" is true
        Indices selectedRecent; // the most recent editor's selection afterwards
        Indices selectedBound;  // the bound editor's selection afterwards
    };
    const std::vector<Case> cases = {
        {"[1,2]", errorReply("invalid json"), {}, {}},
        {R"({"cmd":3})", errorReply("invalid json"), {}, {}},
        {"{\"cmd\":", errorReply("invalid json"), {}, {}},
        {R"({"cmd":"ping","sessionId":""})", json{{"ok", true}}, {}, {}},
        {R"({"cmd":"ping","sessionId":"gone"})", unavailableReply, {}, {}},
        {R"({"cmd":"openTest","sessionId":"s1"})", mismatchReply, {}, {}},
        {R"({"cmd":"switch_history","sessionId":"s1","newWindow":true})", mismatchReply, {}, {}},
        {R"({"cmd":"blankVideo","sessionId":"s1","newWindow":"true"})", mismatchReply, {}, {}},
        {R"({"cmd":"openImage","sessionId":"s1","path":"/tmp/else.png"})", mismatchReply, {}, {}},
        {R"({"cmd":"reviewPanel","sessionId":"s1","newWindow":true,"path":"/x.png"})",
         mismatchReply,
         {},
         {}},
        // The bound path itself, spelt other ways, goes through routing (to the body, which
        // finds no such file here).
        {R"({"cmd":"openImage","sessionId":"s1","path":"/work/docs/./x/../shot.png"})",
         loadFailedReply(CapturedImage::LoadFailure::unreadable),
         {},
         {}},
        {R"({"cmd":"openImage","sessionId":"s1","path":")" + boundPath + "\"}",
         loadFailedReply(CapturedImage::LoadFailure::unreadable),
         {},
         {}},
        {R"({"cmd":"openImage","sessionId":"s1","newWindow":true,"path":"/y.png"})",
         loadFailedReply(CapturedImage::LoadFailure::unreadable),
         {},
         {}},
        {R"({"cmd":"noSuchThing","id":7})",
         errorReply("id 7 not found (deleted or in a different window)"),
         {},
         {}},
        {R"({"cmd":"ping","id":0})",
         errorReply("id 0 not found (deleted or in a different window)"),
         {},
         {}},
        {R"({"cmd":"ping","id":-3})",
         errorReply("id -3 not found (deleted or in a different window)"),
         {},
         {}},
        {R"({"cmd":"ping","id":1e308})",
         errorReply("id 1e+308 not found (deleted or in a different window)"),
         {},
         {}},
        // An "id" beside an "index" is never looked up, nor one that is no number.
        {R"({"cmd":"ping","id":7,"index":2})", json{{"ok", true}}, {}, {}},
        {R"({"cmd":"ping","id":"7"})", json{{"ok", true}}, {}, {}},
        // A family this build lacks answers before any lookup or selection.
        {R"({"cmd":"faceRect","id":7})",
         CommandRegistry::notAvailable(*CommandRegistry::find("faceRect")),
         {},
         {}},
        {R"({"cmd":"noSuchThing"})", json(), {}, {}},
    };
    // Face detection stands for a family this build lacks: without the media services it does
    // not run.
    auto &media = ReviewLint::backgroundRemoval();
    const ReviewLint::BackgroundRemovalHook savedMedia = media;
    media = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        reset();
        const auto revision = recent->view.document().editRevision();
        const json reply = send(c.line);
        if (c.reply.is_null()) {
            EXPECT_EQ(reply["ok"], false);
            EXPECT_EQ(reply["error"].get<std::string>().rfind("unknown cmd 'noSuchThing'", 0), 0u);
        } else {
            EXPECT_EQ(reply, c.reply);
        }
        EXPECT_EQ(host.target, nullptr);
        EXPECT_FALSE(recent->view.document().mcpDrivenChange);
        EXPECT_FALSE(bound->view.document().mcpDrivenChange);
        EXPECT_EQ(SelectionOps::debugSelectionIndices(recent->view), c.selectedRecent);
        EXPECT_EQ(SelectionOps::debugSelectionIndices(bound->view), c.selectedBound);
        EXPECT_EQ(recent->view.document().editRevision(), revision);
    }
    media = savedMedia;
}

TEST_F(DispatcherTest, SelectionPreStepChecksEveryEntryFirst) {
    struct Case {
        json args;
        std::string error; // empty: the pre-step lets the command run
        Indices selected;
    };
    const Case cases[] = {
        {{{"indices", {0, 5}}}, "bad index 5 in indices (annotation count 3)", {2}},
        {{{"indices", {-1, 0}}}, "bad index -1 in indices (annotation count 3)", {2}},
        {{{"indices", "1, 0"}}, "", {0, 1}},
        {{{"indices", {1, 0}}, {"index", 7}}, "", {0, 1}},
        {{{"indices", json::array()}, {"index", 1}}, "", {1}},
        {{{"indices", "x"}, {"index", 0}}, "", {0}},
        {{{"index", 1.5}}, "bad index 1.5 (annotation count 3)", {2}},
        {{{"index", 3}}, "bad index 3 (annotation count 3)", {2}},
        {{{"index", -1}}, "bad index -1 (annotation count 3)", {2}},
        {{{"index", "1"}}, "bad index 1 (annotation count 3)", {2}},
        {{{"index", true}}, "bad index true (annotation count 3)", {2}},
        {{{"index", 1e308}}, "bad index 1e+308 (annotation count 3)", {2}},
        {{{"index", 1.0}}, "", {1}},
        {json::object(), "", {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.dump());
        reset();
        SelectionOps::selectForTimeline(recent->view, 2);
        const auto revision = recent->view.document().editRevision();
        const auto refusal = Dispatcher::selectionPreStep(host, c.args);
        EXPECT_EQ(refusal.value_or(json()), c.error.empty() ? json() : errorReply(c.error));
        EXPECT_EQ(SelectionOps::debugSelectionIndices(recent->view), c.selected);
        EXPECT_EQ(SelectionOps::debugSelectionIndices(bound->view), Indices{});
        EXPECT_EQ(recent->view.document().editRevision(), revision);
    }
    // Without an editor nothing is checked.
    host.editors.clear();
    EXPECT_FALSE(Dispatcher::selectionPreStep(host, {{"index", 99}}));
}

TEST(CommandRegistry, IdStandsForIndexOnlyWhereIndexNamesAnAnnotation) {
    for (const char *name : {"switchHistory", "uiSwitchHistory", "applyStylePreset", "inspectorTab",
                             "openColorWell", "setAudioClip", "deleteAudioClip"})
        EXPECT_FALSE(CommandRegistry::find(name)->indexIsAnnotation) << name;
    for (const char *name : {"setOpacity", "selectAnn", "delete", "configAnno"})
        EXPECT_TRUE(CommandRegistry::find(name)->indexIsAnnotation) << name;
}

TEST_F(DispatcherTest, SessionBindsItsEditorForOneRequestAndRecordsTheDate) {
    EXPECT_EQ(send(R"({"cmd":"currentFile","sessionId":"s1"})")["path"], "/work/docs/shot.png");
    EXPECT_EQ(dates.lastCommand("s1"), now);
    EXPECT_EQ(host.target, nullptr);
    EXPECT_EQ(send(R"({"cmd":"currentFile"})")["path"], "/work/docs/other.png");
    EXPECT_EQ(send(R"({"cmd":"currentFile","sessionId":""})")["path"], "/work/docs/other.png");
    EXPECT_EQ(dates.size(), 1u);

    // An id is looked up on the session's editor, not the most recent one.
    const std::int64_t id = bound->ids.debugUID(1);
    recent->ids.debugUID(0);
    recent->ids.debugUID(1);
    recent->ids.debugUID(2);
    const json reply =
        send(R"({"cmd":"setOpacity","sessionId":"s1","id":)" + std::to_string(id) + "}");
    EXPECT_EQ(reply, (json{{"ok", true}}));
    EXPECT_EQ(SelectionOps::debugSelectionIndices(bound->view), Indices{1});
    EXPECT_EQ(SelectionOps::debugSelectionIndices(recent->view), Indices{});
}

// Faces and the subject run once the media services installed their detection, and say what
// they need until then; the manifest agrees with the dispatcher both ways.
TEST_F(DispatcherTest, FacesAndTheSubjectRunOnceTheMediaServicesAreThere) {
    auto &media = ReviewLint::backgroundRemoval();
    const ReviewLint::BackgroundRemovalHook saved = media;
    media = {};
    EXPECT_EQ(send(R"({"cmd":"faceRect"})")["code"], "not_available");
    EXPECT_EQ(send(R"({"cmd":"subjectRect"})")["code"], "not_available");
    EXPECT_FALSE(CommandRegistry::runs("faceRect"));
    media.faceRects = [](const QImage &) { return std::vector<QRect>{QRect(4, 6, 20, 22)}; };
    media.removeBackground = [](const QImage &image) -> std::optional<QImage> { return image; };
    EXPECT_TRUE(CommandRegistry::runs("faceRect"));
    EXPECT_TRUE(CommandRegistry::runs("subjectRect"));
    const json faces = send(R"({"cmd":"faceRect"})");
    EXPECT_EQ(faces["ok"], true) << faces.dump();
    EXPECT_FALSE(faces.contains("code")) << faces.dump();
    const json subject = send(R"({"cmd":"subjectRect"})");
    EXPECT_FALSE(subject.contains("code")) << subject.dump();
    media = saved;
}

TEST_F(DispatcherTest, ObjectIdLooksUpTheIndexAndDeletedIdsAreNotFound) {
    const std::int64_t id = recent->ids.debugUID(2);
    EXPECT_EQ(send(R"({"cmd":"ping","id":)" + std::to_string(id) + "}"), (json{{"ok", true}}));
    ASSERT_TRUE(SelectionOps::debugDeleteAnno(recent->view, 2));
    EXPECT_EQ(
        send(R"({"cmd":"ping","id":)" + std::to_string(id) + "}"),
        errorReply("id " + std::to_string(id) + " not found (deleted or in a different window)"));
    // Without any editor there is nothing to look the id up in.
    host.editors.clear();
    EXPECT_EQ(send(R"({"cmd":"ping","id":99})"), (json{{"ok", true}}));
}

// A relative file argument names a file in the export folder, never in the program's working
// folder; absolute paths and the library commands' save-folder paths stay as given.
TEST_F(DispatcherTest, RelativePathsResolveAgainstTheExportFolder) {
    const std::filesystem::path exports = Settings::shared().exportDirectory();
    ASSERT_TRUE(exports.is_absolute()) << exports;
    struct Case {
        const char *path;
        std::string expected;
    } cases[] = {
        {"notes/a.json", (exports / "notes/a.json").string()},
        {"./a.json", (exports / "a.json").string()},
        {"../up.json", (exports.parent_path() / "up.json").lexically_normal().string()},
        {"/abs/b.json", "/abs/b.json"},
    };
    for (const Case &c : cases) {
        const json reply = send(json{{"cmd", "importAnnotations"}, {"path", c.path}}.dump());
        EXPECT_EQ(reply.value("path", std::string("(none)")), c.expected) << c.path;
    }
    std::vector<json> seen;
    dispatcher.emplace(host, log, dates, [&](const json &request, const std::string &) {
        seen.push_back(request);
        return json{{"ok", true}};
    });
    send(R"({"cmd":"dirCreate","path":"sub/dir"})");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["path"], "sub/dir");
}

// A project save trims its path of spaces and tabs before the path is resolved: a path sent
// with a leading blank is the path without it, never a relative one under the export folder.
TEST_F(DispatcherTest, AProjectSavesPathIsTrimmedBeforeItIsResolved) {
    const std::filesystem::path exports = Settings::shared().exportDirectory();
    const struct {
        const char *cmd;
        const char *path;
        std::string expected;
    } cases[] = {
        {"videoSaveProject", "  /abs/demo.pvvproj", "/abs/demo.pvvproj"},
        {"videoSaveProject", "\t/abs/demo.mov \t", "/abs/demo.mov"},
        {"videoSaveProject", "  demo.pvvproj  ", (exports / "demo.pvvproj").string()},
        {"videoSaveProject", "   ", ""},
        {"videoSaveProject", "/abs/line\n", "/abs/line\n"}, // a line break is part of a name
        // Other commands take their paths as sent.
        {"export", " /abs/x.png", (exports / " /abs/x.png").lexically_normal().string()},
    };
    for (const auto &c : cases) {
        json request{{"cmd", c.cmd}, {"path", c.path}};
        Dispatcher::resolvePathArguments(request, c.cmd);
        EXPECT_EQ(request["path"], c.expected) << c.cmd << " " << json(c.path).dump();
    }
}

TEST_F(DispatcherTest, FileCommandsGoToTheFileLayer) {
    EXPECT_EQ(send(R"({"cmd":"dir_list"})"), (json{{"ok", true}, {"files", true}}));
    EXPECT_EQ(fileCommands, std::vector<std::string>{"dirList"});
}

TEST_F(DispatcherTest, EscapingFailuresBecomeRepliesAndResetTheRequestState) {
    struct Case {
        std::function<void()> failure;
        json reply;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("boom"); }, errorReply("internal error in ping")},
        {[] { throw 42; }, errorReply("internal error in ping")},
        {[] { throw MessageError("keyframe 3 has no time"); },
         errorReply("keyframe 3 has no time")},
    };
    for (const Case &c : cases) {
        dispatcher->setBody("ping", [&](CommandContext &context) -> json {
            EXPECT_EQ(context.host.debugCurrent(), bound);
            // Only the addressed editor's document is the control server's.
            EXPECT_TRUE(bound->view.document().mcpDrivenChange);
            EXPECT_FALSE(recent->view.document().mcpDrivenChange);
            c.failure();
            return {{"ok", true}};
        });
        EXPECT_EQ(send(R"({"cmd":"ping","sessionId":"s1"})"), c.reply);
        EXPECT_EQ(host.target, nullptr);
        EXPECT_FALSE(bound->view.document().mcpDrivenChange);
    }
}

// Two windows in one process: a slider drag holds back the undo steps of its own document only,
// and a request marks only the document it addresses, so neither sees the other's gesture.
TEST_F(DispatcherTest, ADragInOneWindowAndARequestInAnotherKeepToTheirOwnDocuments) {
    CanvasDocument &dragged = bound->view.document();
    CanvasDocument &requested = recent->view.document();
    dragged.setSelection({0});
    LabeledSlider slider(QStringLiteral("opacity"), 0, 100, 244);
    StyleControlBinding::bindSlider(&slider, bound->view, "objOpacityLS", {});
    slider.core().onBegin();
    slider.core().onChange(40);
    ASSERT_EQ(dragged.undoStack.size(), 1u);

    // Mid-drag, a request changes the other window: that change is a step of its own.
    EXPECT_EQ(send(R"({"cmd":"setOpacity","index":1,"v":0.5})")["ok"], true);
    EXPECT_EQ(requested.undoStack.size(), 1u);
    EXPECT_EQ(requested.annotations()[1].opacity, 0.5);
    requested.undo();
    EXPECT_EQ(requested.annotations()[1].opacity, 1.0);

    // The drag goes on and ends as the one step it recorded at its press.
    slider.core().onChange(60);
    slider.core().onEnd();
    EXPECT_EQ(dragged.undoStack.size(), 1u);
    EXPECT_FALSE(dragged.coalescingEdit);
    EXPECT_NEAR(dragged.annotations()[0].opacity, 0.6, 1e-9);

    // During a request on one window, the user's new annotation in the other (in video mode)
    // still gets its time window at the playhead; the request's own additions get none.
    dragged.videoTime = 2.0;
    requested.videoTime = 2.0;
    const Annotation rect(Tool::rect, {0, 0}, {5, 5}, Color::rgba(0, 0, 1));
    dispatcher->setBody("ping", [&](CommandContext &) -> json {
        dragged.appendAnnotation(rect);
        requested.appendAnnotation(rect);
        return {{"ok", true}};
    });
    EXPECT_EQ(send(R"({"cmd":"ping"})"), (json{{"ok", true}}));
    EXPECT_EQ(dragged.annotations().back().animTIn, 2.0);
    EXPECT_EQ(requested.annotations().back().animTIn, rect.animTIn);
}

TEST(SessionCommandDates, WritesDropEntriesOlderThanTheBusyWindow) {
    double now = 0;
    SessionCommandDates dates([&] { return now; });
    dates.touch("a");
    now = 100;
    dates.touch("b");
    EXPECT_TRUE(dates.busy("a"));
    now = 121;
    EXPECT_FALSE(dates.busy("a"));
    dates.touch("c");
    EXPECT_FALSE(dates.lastCommand("a"));
    EXPECT_EQ(dates.lastCommand("b"), 100);
    EXPECT_EQ(dates.size(), 2u);
}

TEST(ReplyDecorations, IgnoredKeysAreSortedAndLeaveTransportKeys) {
    const json request{{"cmd", "x"}, {"token", "t"}, {"sessionId", "s"}, {"foo", 1}, {"bar", 2}};
    EXPECT_EQ(ReplyDecorations::withIgnored({{"ok", true}}, request, {})["ignoredKeys"],
              (json{"bar", "foo"}));
    EXPECT_FALSE(ReplyDecorations::withIgnored({{"ok", true}}, request, {"foo", "bar"})
                     .contains("ignoredKeys"));
    test::FakeEditor editor("/a.png", 2);
    EXPECT_EQ(ReplyDecorations::withID({{"ok", true}}, editor, 1)["id"], editor.ids.debugUID(1));
    EXPECT_EQ(ReplyDecorations::withID({{"ok", true}}, editor, 7)["id"], 0);
    EXPECT_FALSE(ReplyDecorations::withID({{"ok", true}}, editor, -1).contains("id"));
}

} // namespace
} // namespace pictavo
