/*
 * Runs the decisions behind showing a capture, closing a window and leaving a document through
 * tables of cases, with no real window or dialog. For a capture, fake editors and terminal
 * sessions are put into registries and the returned plan is compared whole. For closing and
 * leaving, a script supplies the dialog answers and writes down every callback the decision makes.
 * Each row then checks both the outcome and that log, so a question too many or a wrong order
 * fails even when the outcome is right.
 */
#include "FakeEditor.h"
#include "editor/window/CloseDecision.h"
#include "editor/window/PresentDecision.h"

#include <gtest/gtest.h>
#include <string>

using namespace pictavo;
using test::FakeEditor;
using Action = PresentPlan::Action;

TEST(PresentDecisionTest, ChoosesWhichEditorShowsACapture) {
    // The first argument is the key by which a terminal session finds its editor, the second the
    // file the editor shows. The registries hold plain pointers to these fakes, which must
    // therefore outlive the loop below.
    FakeEditor open("/lib/open.png", std::filesystem::path("/lib/open.png"));
    FakeEditor other("/lib/other.png", std::filesystem::path("/lib/other.png"));
    FakeEditor held("/lib/held.png", std::filesystem::path("/lib/held.png"));
    FakeEditor parked("window:9");
    FakeEditor video("/lib/movie.mp4", std::filesystem::path("/lib/movie.mp4"));
    // Only an unsaved video makes the plan keep the editor and open a new one; the clean one below
    // is reused like an image editor.
    video.video = true;
    video.unsaved = true;
    FakeEditor videoClean("/lib/clip.mp4");
    videoClean.video = true;

    struct Case {
        const char *name;
        std::vector<RegisteredEditor *> open, held;
        RegisteredEditor *parked;
        std::vector<std::string> sessionKeys;
        std::optional<std::filesystem::path> source;
        PresentPlan expected;
    };
    // The editor added last is the current one: {other, open} reuses open. A terminal on the
    // wanted file outranks that, so {open, other} still brings open forward. The source
    // "/lib/./held.png" finds "/lib/held.png", so paths are compared by meaning and not by
    // spelling. Without a terminal, a match on the file alone changes nothing.
    const Case cases[] = {
        {"nothing at all", {}, {}, nullptr, {}, {}, {Action::makeNew, nullptr}},
        {"clean current editor is reused",
         {&other, &open},
         {},
         nullptr,
         {},
         {},
         {Action::reuse, &open}},
        {"parked one is reused first", {}, {}, &parked, {}, {}, {Action::reuseParked, &parked}},
        {"bound session holds the target",
         {&open},
         {},
         nullptr,
         {"/lib/open.png"},
         {},
         {Action::holdThenNew, &open}},
        {"unsaved video holds", {&video}, {}, nullptr, {}, {}, {Action::holdThenNew, &video}},
        {"clean video is reused", {&videoClean}, {}, nullptr, {}, {}, {Action::reuse, &videoClean}},
        {"held editor with a terminal on the file comes back",
         {&open},
         {&held},
         nullptr,
         {"/lib/held.png"},
         std::filesystem::path("/lib/./held.png"),
         {Action::revealHeld, &held}},
        {"open editor with a terminal on the file comes forward",
         {&open, &other},
         {},
         nullptr,
         {"/lib/open.png"},
         std::filesystem::path("/lib/open.png"),
         {Action::bringToFront, &open}},
        {"a matching editor without a terminal is passed over",
         {&open},
         {&held},
         nullptr,
         {},
         std::filesystem::path("/lib/held.png"),
         {Action::reuse, &open}},
    };
    for (const Case &c : cases) {
        // Fresh registries for each row, so that no editor or session of the row before takes part
        // in the decision.
        EditorRegistry r;
        for (auto *e : c.open)
            r.addOpen(e);
        for (auto *e : c.held)
            r.addHeld(e);
        if (c.parked)
            r.park(c.parked);
        TerminalSessionRegistry t;
        for (const auto &k : c.sessionKeys)
            t.add(test::session("s-" + k, k));
        EXPECT_EQ(decidePresent(r, t, c.source), c.expected) << c.name;
    }
}

namespace {
// Dialog answers scripted by the test, and a record of what the decision asked for.
struct CloseScript {
    // The rows below use 0 for apply, 1 for close without applying and 2 for cancel.
    int applyAnswer = 2;
    SaveChoice choice = SaveChoice::discard;
    bool saveOK = true;
    // The rows below use 0 for save, 1 for keep editing, 2 for discard and 3 for escape.
    int leaveAnswer = 3;
    // Each callback appends its name and a space, so one string shows which were called, how often
    // and in what order.
    std::string log;
    // The callbacks capture this, so the script has to stay alive and in place while the decision
    // runs.
    CloseActions actions() {
        CloseActions a;
        a.askApplyToParent = [this] {
            log += "askApply ";
            return applyAnswer;
        };
        a.applyToParentAndClose = [this] { log += "apply "; };
        a.confirmUnsavedChanges = [this] {
            log += "confirm ";
            return choice;
        };
        a.saveBeforeLeaving = [this] {
            log += "save ";
            return saveOK;
        };
        a.clearDraftState = [this] { log += "clear "; };
        a.askLeave = [this] {
            log += "askLeave ";
            return leaveAnswer;
        };
        return a;
    }
};
} // namespace

// An HTML child is settled first, then a bound terminal on a top-level window, and only then comes
// the question about unsaved changes. After that question the outcome depends on nesting: a
// top-level window is parked, a nested one really closes.
TEST(CloseDecisionTest, DecidesInItsFixedOrder) {
    struct Case {
        const char *name;
        CloseFacts facts;
        int applyAnswer;
        SaveChoice choice;
        bool saveOK;
        CloseOutcome expected;
        std::string log;
    };
    // The flags are given by position: HTML child, still loading, changed, bound terminal, nested.
    // Moving a field of CloseFacts would change what these rows mean without a compile error.
    const CloseFacts topLevel{};
    const CloseFacts terminal{false, false, false, true, false};
    const CloseFacts nested{false, false, false, false, true};
    const CloseFacts nestedTerminal{false, false, false, true, true};
    const CloseFacts html{true, false, true, false, false};
    // Marked as changed too, to show that loading wins: the window closes without asking to apply.
    const CloseFacts htmlLoading{true, true, true, false, false};
    const CloseFacts htmlSame{true, false, false, false, false};
    // Rows that expect an empty log carry cancel as the answer, so a question asked by mistake
    // would show in the log and could also change the outcome. The draft is cleared only after
    // discard: "confirm clear " against "confirm save ".
    const Case cases[] = {
        {"clean top-level: parked, draft cleared", topLevel, 2, SaveChoice::discard, true,
         CloseOutcome::park, "confirm clear "},
        {"cancel keeps the window", topLevel, 2, SaveChoice::cancel, true, CloseOutcome::stay,
         "confirm "},
        {"save that works parks", topLevel, 2, SaveChoice::save, true, CloseOutcome::park,
         "confirm save "},
        {"save that fails keeps the window", topLevel, 2, SaveChoice::save, false,
         CloseOutcome::stay, "confirm save "},
        {"bound terminal holds without asking", terminal, 2, SaveChoice::cancel, true,
         CloseOutcome::hold, ""},
        {"nested child closes for real", nested, 2, SaveChoice::discard, true,
         CloseOutcome::closeForReal, "confirm clear "},
        {"nested child with a terminal is still asked", nestedTerminal, 2, SaveChoice::save, true,
         CloseOutcome::closeForReal, "confirm save "},
        {"nested child cancelled stays", nested, 2, SaveChoice::cancel, true, CloseOutcome::stay,
         "confirm "},
        {"HTML changed: apply", html, 0, SaveChoice::cancel, true, CloseOutcome::appliedToParent,
         "askApply apply "},
        {"HTML changed: close without applying", html, 1, SaveChoice::cancel, true,
         CloseOutcome::closeForReal, "askApply "},
        {"HTML changed: cancel", html, 2, SaveChoice::cancel, true, CloseOutcome::stay,
         "askApply "},
        {"HTML still loading closes at once", htmlLoading, 2, SaveChoice::cancel, true,
         CloseOutcome::closeForReal, ""},
        {"HTML unchanged closes at once", htmlSame, 2, SaveChoice::cancel, true,
         CloseOutcome::closeForReal, ""},
    };
    for (const Case &c : cases) {
        // A new script for each row starts with an empty log.
        CloseScript s;
        s.applyAnswer = c.applyAnswer;
        s.choice = c.choice;
        s.saveOK = c.saveOK;
        EXPECT_EQ(decideClose(c.facts, s.actions()), c.expected) << c.name;
        EXPECT_EQ(s.log, c.log) << c.name;
    }
}

// Keeping on editing and escape are told apart: answer 1 gives held, answer 3 gives cancelled. A
// failed save is also cancelled, so the document is not left with its edits lost.
TEST(CloseDecisionTest, LeavingADocument) {
    struct Case {
        const char *name;
        LeaveFacts facts;
        int answer;
        bool saveOK;
        LeaveResolution expected;
        std::string log;
    };
    // The facts are bound terminal, then unsaved edits. With {true, true} the terminal decides
    // before anything is asked.
    const Case cases[] = {
        {"terminal holds", {true, true}, 0, true, LeaveResolution::held, ""},
        {"nothing unsaved", {false, false}, 3, true, LeaveResolution::proceed, ""},
        {"save works", {false, true}, 0, true, LeaveResolution::proceed, "askLeave save "},
        {"save fails", {false, true}, 0, false, LeaveResolution::cancelled, "askLeave save "},
        {"keep editing", {false, true}, 1, true, LeaveResolution::held, "askLeave "},
        {"discard", {false, true}, 2, true, LeaveResolution::proceed, "askLeave clear "},
        {"escape", {false, true}, 3, true, LeaveResolution::cancelled, "askLeave "},
    };
    for (const Case &c : cases) {
        CloseScript s;
        s.leaveAnswer = c.answer;
        s.saveOK = c.saveOK;
        EXPECT_EQ(decideLeaving(c.facts, s.actions()), c.expected) << c.name;
        EXPECT_EQ(s.log, c.log) << c.name;
    }
}
