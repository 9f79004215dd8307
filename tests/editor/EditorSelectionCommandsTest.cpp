/*
 * Tests the select-all, arrow-key and select-card commands on a real canvas. The fixture counts
 * the callbacks from pointer, document and commands, so the tests check notifications as well as
 * the resulting state. An arrow key moves either the selected annotations, with their group, or
 * the selected card, and its JSON reply reports where things ended up.
 */
#include "editor/window/EditorSelectionCommands.h"
#include "EditorTestSupport.h"
#include "canvas/interaction/SelectionShortcuts.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The canvas is declared before the commands because they are constructed from a reference to it.
struct Commands {
    std::unique_ptr<CanvasView> canvas;
    EditorSelectionCommands commands;
    std::vector<Tool> toolShortcuts;
    int selectionChanges = 0;
    int syncs = 0;

    explicit Commands(CapturedImage capture = test::plainCapture())
        : canvas(test::openCanvas(capture)), commands(*canvas) {
        // The hooks are attached after openCanvas, so what happens while the canvas opens is not
        // counted.
        canvas->pointer().onToolShortcut = [this](Tool t) { toolShortcuts.push_back(t); };
        canvas->document().onSelectionChanged = [this] { ++selectionChanges; };
        commands.syncBackgroundControls = [this] { ++syncs; };
    }
    CanvasDocument &doc() { return canvas->document(); }
    // Text i starts at x = 10 + 40 * i and is 30 wide, so neighbours stay 10 apart; all start at y
    // = 10.
    void texts(int n) {
        std::vector<Annotation> list;
        for (int i = 0; i < n; ++i)
            list.push_back(Annotation(Tool::text, {10.0 + 40 * i, 10}, {40.0 + 40 * i, 30},
                                      Color::systemRed()));
        doc().setAnnotations(list);
    }
};

TEST(EditorSelectionCommands, SelectAll) {
    struct Case {
        const char *name;
        Tool tool;
        int annotations;
        bool changes;
        int selectionChanges;
    };
    const std::vector<Case> cases = {
        {"drawing tool with nothing to select", Tool::arrow, 0, false, 0},
        {"select tool with nothing to select still notifies", Tool::select, 0, true, 1},
        {"text tool with three texts", Tool::text, 3, true, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Commands k;
        k.texts(c.annotations);
        k.canvas->pointer().tool = c.tool;
        // The reply is ok even when nothing could be selected and the tool stayed as it was.
        EXPECT_EQ(k.commands.debugSelectAll(), nlohmann::json({{"ok", true}}));
        EXPECT_EQ(k.canvas->pointer().tool, c.changes ? Tool::select : c.tool);
        EXPECT_EQ(k.toolShortcuts,
                  c.changes ? std::vector<Tool>{Tool::select} : std::vector<Tool>{});
        EXPECT_EQ(k.selectionChanges, c.selectionChanges);
        EXPECT_EQ(k.doc().selection().size(), std::size_t(c.annotations));
        // openCanvas sets the padding to 0, and the next test shows that even 0.4 is too little
        // for the card to be selected.
        EXPECT_FALSE(k.doc().cardSelected());
    }
}

TEST(EditorSelectionCommands, FreeCardIsSelectedAndTheArrowMovesIt) {
    struct Case {
        double padding;
        bool selectable;
    };
    for (const Case &c : {Case{20, true}, Case{0.4, false}}) {
        SCOPED_TRACE(c.padding);
        Commands k;
        k.doc().framing.bgKind = BGKind::solid;
        k.doc().framing.bgPadding = c.padding;
        k.texts(2);
        k.commands.debugSelectAll();
        EXPECT_EQ(k.doc().cardSelected(), c.selectable);
        if (!c.selectable)
            continue;
        // A padding of 20 on both sides makes the canvas 40 wider than the card.
        EXPECT_NEAR(k.doc().layout().canvas.width() - k.doc().layout().card.width(), 40, 1e-9);
        const auto before = k.doc().annotations();
        // With the card selected, the key shifts the background offset by 1 and leaves the
        // annotations' own coordinates alone. The image origin becomes 20 + 1 = 21.
        const nlohmann::json reply = k.commands.debugArrow(124, false);
        EXPECT_EQ(k.doc().framing.bgOffsetX, 1);
        EXPECT_EQ(k.doc().annotations(), before);
        EXPECT_EQ(k.syncs, 1);
        EXPECT_EQ(k.doc().undoStack.size(), 1u);
        EXPECT_EQ(reply["imgOrigin"][0].get<double>(), 21);
    }
}

TEST(EditorSelectionCommands, ArrowMovesTheSelection) {
    struct Case {
        std::int64_t code;
        bool shift;
        QPointF moved;
    };
    // Codes 123 to 126 are left, right, down and up, with y growing downwards. Shift turns the
    // step of 1 into 10. Code 50 is no arrow and gives a step of (0, 0).
    const std::vector<Case> cases = {
        {126, true, {0, -10}}, {123, false, {-1, 0}}, {125, false, {0, 1}},
        {124, true, {10, 0}},  {50, false, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        Commands k;
        k.texts(2);
        k.doc().setSelection({1});
        const QPointF start = k.doc().annotations()[1].start;
        const nlohmann::json reply = k.commands.debugArrow(c.code, c.shift);
        EXPECT_EQ(k.doc().annotations()[1].start, start + c.moved);
        EXPECT_EQ(k.doc().annotations()[0].start, QPointF(10, 10));
        EXPECT_EQ(reply["ok"], true);
        EXPECT_EQ(reply["imgOrigin"], nlohmann::json({0.0, 0.0}));
        // ann0World describes the first annotation, not the selected one, so it stays at (10, 10)
        // in every case.
        EXPECT_EQ(reply["ann0World"], nlohmann::json({10.0, 10.0}));
        // A step of (0, 0) still runs the canvas's move, which records its one undo step.
        EXPECT_EQ(k.doc().undoStack.size(), 1u);
    }
    Commands empty;
    // Without annotations the position is an empty array; the key is still present.
    EXPECT_EQ(empty.commands.debugArrow(124, false)["ann0World"], nlohmann::json::array());
}

TEST(EditorSelectionCommands, GroupMembersMoveTogether) {
    Commands k;
    k.texts(3);
    auto list = k.doc().annotations();
    list[0].groupID = list[2].groupID = 5;
    k.doc().setAnnotations(list);
    // Only the first text is selected; the third follows through the shared groupID, both going
    // from y = 10 to 20, while the ungrouped second stays.
    k.doc().setSelection({0});
    k.commands.debugArrow(125, true);
    EXPECT_EQ(k.doc().annotations()[0].start.y(), 20);
    EXPECT_EQ(k.doc().annotations()[1].start.y(), 10);
    EXPECT_EQ(k.doc().annotations()[2].start.y(), 20);
}

TEST(EditorSelectionCommands, SelectCard) {
    Commands k;
    k.texts(2);
    k.doc().setSelection({0, 1});
    k.commands.debugSelectCard();
    // Selecting the card replaces the annotation selection, so the two are not held together.
    EXPECT_TRUE(k.doc().selection().empty());
    EXPECT_TRUE(k.doc().cardSelected());

    // On a blank capture the command still clears the annotation selection, but no card becomes
    // selected.
    Commands blank(test::plainCapture(400, 300, true));
    blank.texts(1);
    blank.doc().setSelection({0});
    blank.commands.debugSelectCard();
    EXPECT_TRUE(blank.doc().selection().empty());
    EXPECT_FALSE(blank.doc().cardSelected());
}

} // namespace
} // namespace pictavo
