/*
 * Feeds key presses and contexts to KeyDecision::keyDown and KeyDecision::command and compares the
 * action that comes back; no canvas or widget takes part. keyDown reads a KeyContext and answers
 * with a KeyAction, command reads a ShortcutContext and answers with a CommandAction. The kind of
 * an action tells which of its other fields count, so the tests compare the kind first and then
 * the fields that belong to it. The rows are mostly tables, and a row's name appears in the
 * failure message where SCOPED_TRACE is used.
 */
#include "canvas/interaction/KeyDecision.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

using KeyKind = KeyAction::Kind;

// The parameters run text then repeat, while KeyPress is filled with repeat then text. A row that
// wants a repeated key therefore has to spell out the modifiers and the text as well, as the Space
// rows do.
KeyPress keyPress(int k, Qt::KeyboardModifiers mods = {}, QString text = {}, bool repeat = false) {
    return KeyPress{k, mods, repeat, std::move(text)};
}

} // namespace

// Plain keys in every state that changes their meaning: Space (held, repeated, video), crop
// mode, a leader and a pen under construction, then the key table.
TEST(KeyDecision, PlainKeysFollowTheStateBeforeTheKeyTable) {
    // Each context departs from the default in the state under test, so a different answer for the
    // same key can be put down to that state.
    KeyContext plain;
    KeyContext held;
    held.spaceHeld = true;
    KeyContext video;
    video.videoMode = true;
    KeyContext crop;
    crop.cropMode = true;
    // With exactly one annotation selected, Return would otherwise mean editText. The selection
    // here and on the leader shows that crop mode and the unfinished leader are asked before the
    // selection.
    crop.selection = {0};
    KeyContext leader;
    leader.buildingLeader = true;
    leader.selection = {0};
    // Three points and two points lie on either side of the limit for closing a shape: Return
    // gives finishPen for both, with flag true for 3 and false for 2.
    KeyContext pen3;
    pen3.penPoints = 3;
    KeyContext pen2;
    pen2.penPoints = 2;
    KeyContext one;
    // The index is 4 rather than 0 so that editText has to report the selected annotation itself
    // and cannot pass with a default of zero.
    one.selection = {4};
    KeyContext two;
    two.selection = {1, 2};
    const struct {
        const char *name;
        KeyPress press;
        KeyContext context;
        KeyKind kind;
        // What the flag says depends on the kind: for cycle, true is Tab and false is Shift-Tab;
        // for finishPen, true closes the shape. Rows of other kinds leave it at false and it is
        // not compared.
        bool flag = false;
        // For a preset this counts from zero, so key 3 expects 2 and key 1 expects 0. For editText
        // it is the index of the selected annotation.
        std::int64_t index = 0;
    } cases[] = {
        {"space goes down", keyPress(Qt::Key_Space), plain, KeyKind::holdSpace},
        {"space repeats", keyPress(Qt::Key_Space, {}, " ", true), plain, KeyKind::swallow},
        {"space already held", keyPress(Qt::Key_Space), held, KeyKind::swallow},
        {"space in video", keyPress(Qt::Key_Space), video, KeyKind::togglePlayback},
        {"space repeats in video", keyPress(Qt::Key_Space, {}, " ", true), video, KeyKind::swallow},
        {"return in crop", keyPress(Qt::Key_Return), crop, KeyKind::exitCrop},
        {"keypad enter in crop", keyPress(Qt::Key_Enter), crop, KeyKind::exitCrop},
        {"escape in crop", keyPress(Qt::Key_Escape), crop, KeyKind::exitCrop},
        {"return on a leader", keyPress(Qt::Key_Return), leader, KeyKind::finishLeader},
        {"escape on a leader", keyPress(Qt::Key_Escape), leader, KeyKind::dropLeader},
        {"tab on a leader goes on", keyPress(Qt::Key_Tab), leader, KeyKind::cycle, true},
        {"return closes 3 pen points", keyPress(Qt::Key_Return), pen3, KeyKind::finishPen, true},
        {"return leaves 2 pen points open", keyPress(Qt::Key_Enter), pen2, KeyKind::finishPen,
         false},
        {"escape drops the pen", keyPress(Qt::Key_Escape), pen3, KeyKind::dropPen},
        {"return edits the one selected", keyPress(Qt::Key_Return), one, KeyKind::editText, false,
         4},
        {"return with two selected", keyPress(Qt::Key_Return), two, KeyKind::inherited},
        {"return with none selected", keyPress(Qt::Key_Return), plain, KeyKind::inherited},
        {"tab", keyPress(Qt::Key_Tab), one, KeyKind::cycle, true},
        {"shift-tab", keyPress(Qt::Key_Backtab, Qt::ShiftModifier), one, KeyKind::cycle, false},
        {"backspace", keyPress(Qt::Key_Backspace), one, KeyKind::deleteSelection},
        {"forward delete", keyPress(Qt::Key_Delete), one, KeyKind::deleteSelection},
        {"escape", keyPress(Qt::Key_Escape), two, KeyKind::clearSelection},
        {"3 picks the third preset", keyPress(Qt::Key_3, {}, "3"), plain, KeyKind::preset, false,
         2},
        {"1 picks the first preset", keyPress(Qt::Key_1, {}, "1"), plain, KeyKind::preset, false,
         0},
        {"0 is no preset and no tool", keyPress(Qt::Key_0, {}, "0"), plain, KeyKind::inherited},
        {"option-3", keyPress(Qt::Key_3, Qt::AltModifier, "3"), plain, KeyKind::inherited},
        {"control-3", keyPress(Qt::Key_3, Qt::MetaModifier, "3"), plain, KeyKind::inherited},
        {"q is no tool", keyPress(Qt::Key_Q, {}, "q"), plain, KeyKind::inherited},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KeyAction a = KeyDecision::keyDown(c.press, c.context);
        EXPECT_EQ(a.kind, c.kind);
        // The flag and the index are compared only for kinds whose rows state them; for the rest
        // the table promises nothing about their values.
        if (c.kind == KeyKind::finishPen || c.kind == KeyKind::cycle) {
            EXPECT_EQ(a.flag, c.flag);
        }
        if (c.kind == KeyKind::preset || c.kind == KeyKind::editText) {
            EXPECT_EQ(a.index, c.index);
        }
    }
}

// The letter is taken from the text of the press, in either case: "T" with Shift gives the same
// tool as "t" would.
TEST(KeyDecision, LettersPickToolsAlsoWithShift) {
    const struct {
        QString text;
        Qt::KeyboardModifiers mods;
        Tool tool;
    } cases[] = {
        {"r", {}, Tool::rect}, {"T", Qt::ShiftModifier, Tool::text}, {"v", {}, Tool::select}};
    for (const auto &c : cases) {
        // Key code 0 matches no letter key, so the tool can only have come from the text.
        const KeyAction a = KeyDecision::keyDown(keyPress(0, c.mods, c.text), {});
        ASSERT_EQ(a.kind, KeyKind::tool) << c.text.toStdString();
        EXPECT_EQ(a.tool, c.tool);
    }
    // With Ctrl held the same letter is no tool choice. The press is left to the inherited
    // handling, although its text is still "r".
    EXPECT_EQ(KeyDecision::keyDown(keyPress(Qt::Key_R, Qt::ControlModifier, "r"), {}).kind,
              KeyKind::inherited);
}

// Arrows: the move (10 with Shift, y downward), the history step offered for up and down, and
// the video frame step that replaces the move when nothing is selected.
TEST(KeyDecision, ArrowsMoveStepFramesOrOfferHistory) {
    KeyContext none;
    KeyContext video;
    video.videoMode = true;
    // Copied from the video context, so the two variants below differ from it only in the
    // selection or the card. Either one is enough to take the frame step away.
    KeyContext videoSel = video;
    videoSel.selection = {0};
    KeyContext videoCard = video;
    videoCard.cardSelected = true;
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        KeyContext context;
        // The code follows the direction alone: 123 left, 124 right, 125 down, 126 up. Shift
        // changes the distance and leaves the code as it is.
        int code;
        double dx, dy;
        // An empty optional is an expectation too: the comparison fails if a step is offered where
        // none belongs. Up gives history -1 and down gives 1; left and right give a frame step
        // only in video with nothing selected.
        std::optional<int> history, frame;
    } cases[] = {
        {"left", Qt::Key_Left, {}, none, 123, -1, 0, {}, {}},
        {"shift-right", Qt::Key_Right, Qt::ShiftModifier, none, 124, 10, 0, {}, {}},
        {"down", Qt::Key_Down, {}, none, 125, 0, 1, 1, {}},
        {"shift-up", Qt::Key_Up, Qt::ShiftModifier, none, 126, 0, -10, -1, {}},
        {"left in video", Qt::Key_Left, {}, video, 123, -1, 0, {}, -1},
        {"right in video", Qt::Key_Right, {}, video, 124, 1, 0, {}, 1},
        {"left in video with a selection", Qt::Key_Left, {}, videoSel, 123, -1, 0, {}, {}},
        {"left in video with the card", Qt::Key_Left, {}, videoCard, 123, -1, 0, {}, {}},
        {"up in video", Qt::Key_Up, {}, video, 126, 0, -1, -1, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KeyAction a = KeyDecision::keyDown(keyPress(c.key, c.mods), c.context);
        // The kind stays arrow in video as well. The action carries the move beside the frame
        // step, as for left in video with dx -1 and frameStep -1, so whoever acts on it has to
        // look at frameStep first.
        ASSERT_EQ(a.kind, KeyKind::arrow);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.dx, c.dx);
        EXPECT_EQ(a.dy, c.dy);
        EXPECT_EQ(a.historyStep, c.history);
        EXPECT_EQ(a.frameStep, c.frame);
    }
}

TEST(KeyDecision, CommandShortcuts) {
    using C = CommandAction::Kind;
    using Z = CommandAction::Zoom;
    // The default context counts as nothing selected. Under it L is declined, while D still
    // answers duplicate, so an empty selection does not turn away every editing shortcut.
    ShortcutContext empty;
    ShortcutContext selected;
    selected.selectionEmpty = false;
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so these rows stand for Command there.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        ShortcutContext context;
        C kind;
        // Compared only when the kind is zoom; the default merely fills the other rows.
        Z zoom = Z::zoomIn;
    } cases[] = {
        {"z", Qt::Key_Z, ctrl, empty, C::undo},
        {"shift-z", Qt::Key_Z, ctrlShift, empty, C::redo},
        {"d with nothing selected", Qt::Key_D, ctrl, empty, C::duplicate},
        {"l with nothing selected", Qt::Key_L, ctrl, empty, C::declined},
        {"l", Qt::Key_L, ctrl, selected, C::toggleLock},
        {"g", Qt::Key_G, ctrl, selected, C::group},
        {"shift-g", Qt::Key_G, ctrlShift, selected, C::ungroup},
        {"a", Qt::Key_A, ctrl, empty, C::selectAll},
        {"]", Qt::Key_BracketRight, ctrl, selected, C::bringForward},
        {"[", Qt::Key_BracketLeft, ctrl, selected, C::sendBackward},
        {"=", Qt::Key_Equal, ctrl, empty, C::zoom, Z::zoomIn},
        {"+", Qt::Key_Plus, ctrlShift, empty, C::zoom, Z::zoomIn},
        {"-", Qt::Key_Minus, ctrl, empty, C::zoom, Z::zoomOut},
        {"0", Qt::Key_0, ctrl, empty, C::zoom, Z::actual},
        {"9", Qt::Key_9, ctrl, empty, C::zoom, Z::fit},
        {"c", Qt::Key_C, ctrl, empty, C::copy},
        {"x", Qt::Key_X, ctrl, selected, C::cut},
        {"v", Qt::Key_V, ctrl, empty, C::paste},
        {"s", Qt::Key_S, ctrlShift, empty, C::commandKey},
        {"q is not the canvas's", Qt::Key_Q, ctrl, empty, C::declined},
        {"no ctrl", Qt::Key_Z, Qt::AltModifier, empty, C::declined},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandAction a = KeyDecision::command(keyPress(c.key, c.mods), c.context);
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == C::zoom) {
            EXPECT_EQ(a.zoom, c.zoom);
        }
    }
    // The key is reported as a lower-case letter even with Shift held, and Shift travels in its
    // own field. A receiver must read both to tell the two shortcuts apart.
    const CommandAction s = KeyDecision::command(keyPress(Qt::Key_S, ctrlShift), empty);
    EXPECT_EQ(s.key, 's');
    EXPECT_TRUE(s.shift);
}

// Where the keyboard is decides before the keyPress does: an open in-canvas editor, a text field or
// the terminal keeps every command shortcut.
TEST(KeyDecision, CommandShortcutsStayWithEditorsTextFieldsAndTheTerminal) {
    // Each context sets a single flag, so each of the three places has to be enough by itself. The
    // four keys below are accepted under a default context in the test above, so the flag alone is
    // what declines them.
    ShortcutContext editor, field, terminal;
    editor.inCanvasEditorOpen = true;
    field.textEntryFocused = true;
    terminal.terminalFocused = true;
    for (const ShortcutContext &c : {editor, field, terminal})
        for (int k : {Qt::Key_A, Qt::Key_Z, Qt::Key_C, Qt::Key_V})
            EXPECT_EQ(KeyDecision::command(keyPress(k, Qt::ControlModifier), c).kind,
                      CommandAction::Kind::declined);
}
