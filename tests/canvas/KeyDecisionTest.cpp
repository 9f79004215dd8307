#include "canvas/interaction/KeyDecision.h"

#include <gtest/gtest.h>

using namespace pictavo;

namespace {

using K = KeyAction::Kind;

KeyPress key(int k, Qt::KeyboardModifiers mods = {}, QString text = {}, bool repeat = false) {
    return KeyPress{k, mods, repeat, std::move(text)};
}

} // namespace

// Plain keys in every state that changes their meaning: Space (held, repeated, video), crop
// mode, a leader and a pen under construction, then the key table.
TEST(KeyDecision, PlainKeysFollowTheStateBeforeTheKeyTable) {
    KeyContext plain;
    KeyContext held;
    held.spaceHeld = true;
    KeyContext video;
    video.videoMode = true;
    KeyContext crop;
    crop.cropMode = true;
    crop.selection = {0};
    KeyContext leader;
    leader.buildingLeader = true;
    leader.selection = {0};
    KeyContext pen3;
    pen3.penPoints = 3;
    KeyContext pen2;
    pen2.penPoints = 2;
    KeyContext one;
    one.selection = {4};
    KeyContext two;
    two.selection = {1, 2};
    const struct {
        const char *name;
        KeyPress press;
        KeyContext context;
        K kind;
        bool flag = false;
        std::int64_t index = 0;
    } cases[] = {
        {"space goes down", key(Qt::Key_Space), plain, K::holdSpace},
        {"space repeats", key(Qt::Key_Space, {}, " ", true), plain, K::swallow},
        {"space already held", key(Qt::Key_Space), held, K::swallow},
        {"space in video", key(Qt::Key_Space), video, K::togglePlayback},
        {"space repeats in video", key(Qt::Key_Space, {}, " ", true), video, K::swallow},
        {"return in crop", key(Qt::Key_Return), crop, K::exitCrop},
        {"keypad enter in crop", key(Qt::Key_Enter), crop, K::exitCrop},
        {"escape in crop", key(Qt::Key_Escape), crop, K::exitCrop},
        {"return on a leader", key(Qt::Key_Return), leader, K::finishLeader},
        {"escape on a leader", key(Qt::Key_Escape), leader, K::dropLeader},
        {"tab on a leader goes on", key(Qt::Key_Tab), leader, K::cycle, true},
        {"return closes 3 pen points", key(Qt::Key_Return), pen3, K::finishPen, true},
        {"return leaves 2 pen points open", key(Qt::Key_Enter), pen2, K::finishPen, false},
        {"escape drops the pen", key(Qt::Key_Escape), pen3, K::dropPen},
        {"return edits the one selected", key(Qt::Key_Return), one, K::editText, false, 4},
        {"return with two selected", key(Qt::Key_Return), two, K::inherited},
        {"return with none selected", key(Qt::Key_Return), plain, K::inherited},
        {"tab", key(Qt::Key_Tab), one, K::cycle, true},
        {"shift-tab", key(Qt::Key_Backtab, Qt::ShiftModifier), one, K::cycle, false},
        {"backspace", key(Qt::Key_Backspace), one, K::deleteSelection},
        {"forward delete", key(Qt::Key_Delete), one, K::deleteSelection},
        {"escape", key(Qt::Key_Escape), two, K::clearSelection},
        {"3 picks the third preset", key(Qt::Key_3, {}, "3"), plain, K::preset, false, 2},
        {"1 picks the first preset", key(Qt::Key_1, {}, "1"), plain, K::preset, false, 0},
        {"0 is no preset and no tool", key(Qt::Key_0, {}, "0"), plain, K::inherited},
        {"option-3", key(Qt::Key_3, Qt::AltModifier, "3"), plain, K::inherited},
        {"control-3", key(Qt::Key_3, Qt::MetaModifier, "3"), plain, K::inherited},
        {"q is no tool", key(Qt::Key_Q, {}, "q"), plain, K::inherited},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const KeyAction a = KeyDecision::keyDown(c.press, c.context);
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == K::finishPen || c.kind == K::cycle) {
            EXPECT_EQ(a.flag, c.flag);
        }
        if (c.kind == K::preset || c.kind == K::editText) {
            EXPECT_EQ(a.index, c.index);
        }
    }
}

TEST(KeyDecision, LettersPickToolsAlsoWithShift) {
    const struct {
        QString text;
        Qt::KeyboardModifiers mods;
        Tool tool;
    } cases[] = {
        {"r", {}, Tool::rect}, {"T", Qt::ShiftModifier, Tool::text}, {"v", {}, Tool::select}};
    for (const auto &c : cases) {
        const KeyAction a = KeyDecision::keyDown(key(0, c.mods, c.text), {});
        ASSERT_EQ(a.kind, K::tool) << c.text.toStdString();
        EXPECT_EQ(a.tool, c.tool);
    }
    EXPECT_EQ(KeyDecision::keyDown(key(Qt::Key_R, Qt::ControlModifier, "r"), {}).kind,
              K::inherited);
}

// Arrows: the move (10 with Shift, y downward), the history step offered for up and down, and
// the video frame step that replaces the move when nothing is selected.
TEST(KeyDecision, ArrowsMoveStepFramesOrOfferHistory) {
    KeyContext none;
    KeyContext video;
    video.videoMode = true;
    KeyContext videoSel = video;
    videoSel.selection = {0};
    KeyContext videoCard = video;
    videoCard.cardSelected = true;
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        KeyContext context;
        int code;
        double dx, dy;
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
        const KeyAction a = KeyDecision::keyDown(key(c.key, c.mods), c.context);
        ASSERT_EQ(a.kind, K::arrow);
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
    CommandContext empty;
    CommandContext selected;
    selected.selectionEmpty = false;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        CommandContext context;
        C kind;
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
        const CommandAction a = KeyDecision::command(key(c.key, c.mods), c.context);
        EXPECT_EQ(a.kind, c.kind);
        if (c.kind == C::zoom) {
            EXPECT_EQ(a.zoom, c.zoom);
        }
    }
    const CommandAction s = KeyDecision::command(key(Qt::Key_S, ctrlShift), empty);
    EXPECT_EQ(s.key, 's');
    EXPECT_TRUE(s.shift);
}

// Where the keyboard is decides before the key does: an open in-canvas editor, a text field or
// the terminal keeps every command shortcut.
TEST(KeyDecision, CommandShortcutsStayWithEditorsTextFieldsAndTheTerminal) {
    CommandContext editor, field, terminal;
    editor.inCanvasEditorOpen = true;
    field.textEntryFocused = true;
    terminal.terminalFocused = true;
    for (const CommandContext &c : {editor, field, terminal})
        for (int k : {Qt::Key_A, Qt::Key_Z, Qt::Key_C, Qt::Key_V})
            EXPECT_EQ(KeyDecision::command(key(k, Qt::ControlModifier), c).kind,
                      CommandAction::Kind::declined);
}
