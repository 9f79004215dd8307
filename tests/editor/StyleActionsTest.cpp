/*
 * Calls StyleActions against a real CanvasView and checks what each inspector control writes to
 * the selected annotations, to the style for the next annotation and to the defaults file. An
 * ActionBench owns the canvas, and its set() places annotations and a selection before an action
 * runs. The hooks it installs are counters and a message list, so a test can also tell which
 * follow-ups an action asked for. Undo is checked through the document's undoStack.
 */
#include "editor/inspector/StyleActions.h"
#include "EditorTestSupport.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/setters/SelectionStyle.h"
#include "document/presets/NextAnnotationStyle.h"
#include "foundation/Localization.h"
#include "platform/Defaults.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::openCanvas;
using test::plainCapture;

// A canvas with the style actions, their follow-ups counted and their messages kept.
struct ActionBench {
    // Declaration order matters: defaults takes its path from dir, and actions is built from
    // canvas and defaults. Destruction runs the other way, so the actions go first and the folder
    // is removed last.
    QTemporaryDir dir;
    std::unique_ptr<CanvasView> canvas = openCanvas(plainCapture());
    Defaults defaults{(dir.path() + "/defaults.json").toStdString()};
    StyleActions actions{*canvas, &defaults};
    int inspectorModes = 0, objectRows = 0, contextual = 0, focus = 0;
    std::vector<QString> toasts;

    // The hooks capture this, so a bench has to stay where it was built. The toast's duration is
    // dropped; only the text is kept.
    ActionBench() {
        actions.hooks.updateInspectorMode = [this] { ++inspectorModes; };
        actions.hooks.syncObjectControls = [this] { ++objectRows; };
        actions.hooks.updateContextualControls = [this] { ++contextual; };
        actions.hooks.focusCanvas = [this] { ++focus; };
        actions.hooks.toast = [this](const QString &t, double) { toasts.push_back(t); };
    }
    CanvasDocument &doc() { return canvas->document(); }
    NextAnnotationStyle &style() { return canvas->styles().style(); }
    const Annotation &at(std::size_t i) { return doc().annotations()[i]; }
    // The selection holds indices into list, and by default nothing is selected. The undo stack is
    // cleared last, so that whatever the two setters may record is gone and a later count covers
    // the action alone.
    void set(std::vector<Annotation> list, std::set<std::int64_t> selection = {}) {
        doc().setAnnotations(std::move(list));
        doc().setSelection(std::move(selection));
        doc().undoStack.clear();
    }
};

Annotation shape(Tool tool, QPointF a = {10, 10}, QPointF b = {80, 60}) {
    return Annotation(tool, a, b, Color::rgba(1, 0, 0));
}

Annotation counter(QPointF at, std::int64_t group, Color fill) {
    Annotation a = shape(Tool::counter, at, at + QPointF(30, 30));
    a.counterGroup = group;
    a.fillColor = fill;
    return a;
}

// The control's order is not the stored order: segment 1 stores dash style 2 and segment 2 stores
// 1, while 0 and 3 map to themselves. Segment 9 lies outside the control and gives the same rows
// as 0. Segment 3 hides the stroke and gap rows and shows the width pair in their place.
TEST(StyleActions, LineDashRowsFollowTheChosenStyle) {
    struct Row {
        int segment;
        std::int64_t dash;
        bool cap, hidden, gap, pair, jumpAndWave;
    } rows[] = {
        {0, 0, true, false, false, false, true}, {1, 2, false, false, true, false, true},
        {2, 1, true, false, true, false, true},  {3, 3, true, true, false, true, false},
        {9, 0, true, false, false, false, true},
    };
    for (const Row &r : rows) {
        ActionBench b;
        // Two different widths, so that widthStart, read from the pointer, cannot pass for
        // widthEnd, read from the style. Both are expected for every segment, even where the pair
        // is not shown.
        b.canvas->pointer().strokeWidth = 7;
        b.style().styleWidthEnd = 12;
        b.set({shape(Tool::arrow)}, {0});
        const auto rowsNow = b.actions.lineDashSegChanged(r.segment);
        SCOPED_TRACE(r.segment);
        EXPECT_EQ(rowsNow.dashStyle, r.dash);
        EXPECT_EQ(b.at(0).dashStyle, r.dash);
        EXPECT_EQ(rowsNow.capEnabled, r.cap);
        EXPECT_EQ(rowsNow.strokeRowHidden, r.hidden);
        EXPECT_EQ(rowsNow.gapHidden, r.hidden);
        EXPECT_EQ(rowsNow.gapEnabled, r.gap);
        EXPECT_EQ(rowsNow.widthPairShown, r.pair);
        EXPECT_EQ(rowsNow.jumpAndWaveEnabled, r.jumpAndWave);
        EXPECT_EQ(rowsNow.widthStart, 7);
        EXPECT_EQ(rowsNow.widthEnd, 12);
        EXPECT_EQ(b.focus, 1);
    }
}

// Segment 1 enables the cap here but disables it in the line control above, so the segment numbers
// of the two controls are not interchangeable.
TEST(StyleActions, TheClosedShapesDashControlEnablesTheCapForDashesOnly) {
    ActionBench b;
    EXPECT_TRUE(b.actions.dashSegChanged(1).capEnabled);
    EXPECT_FALSE(b.actions.dashSegChanged(2).capEnabled);
    EXPECT_TRUE(b.actions.dashSegChanged(2).gapEnabled);
    EXPECT_FALSE(b.actions.dashSegChanged(0).gapEnabled);
}

// A tag packs the line end and its side: twice the value for the start, plus one for the end.
// endItems[2] has tag 5, stored as headEnd 2; startItems[4] has tag 8, stored as headStart 4.
TEST(StyleActions, TheEndChipStoresItsLineEndEvenWithASelection) {
    const auto endItems = StyleActions::lineEndItems(true);
    const auto startItems = StyleActions::lineEndItems(false);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(endItems[i].tag % 2, 1);
        EXPECT_EQ(startItems[i].tag, int(2 * i));
    }
    EXPECT_EQ(endItems[2].title, LE("三角"));

    ActionBench b;
    b.set({shape(Tool::arrow), shape(Tool::rect)}, {0, 1});
    b.actions.endChipPicked(endItems[2].tag);
    EXPECT_EQ(b.style().styleHeadEnd, 2);
    EXPECT_EQ(b.at(0).headEnd, 2);
    EXPECT_EQ(b.objectRows, 1);
    EXPECT_EQ(b.inspectorModes, 1);
    b.actions.endChipPicked(startItems[4].tag);
    EXPECT_EQ(b.style().styleHeadStart, 4);
    EXPECT_EQ(b.at(0).headStart, 4);
    // The rect is selected too but must keep its own value. Comparing with a fresh rect makes the
    // check independent of the constructor's default.
    EXPECT_EQ(b.at(1).headStart, shape(Tool::rect).headStart);

    // What another process reads from the file.
    QProcess jq;
    // The keys contain a dot, so the filter quotes them: each is one flat key, not a nested
    // object. jq is required, since the wait below fails if it cannot start.
    jq.start("jq",
             {"-c", "[.\"style.headEnd\", .\"style.headStart\"]", b.dir.path() + "/defaults.json"});
    ASSERT_TRUE(jq.waitForFinished(5000));
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), "[2,4]");
}

TEST(StyleActions, CountersMovedIntoAGroupTakeItsStyle) {
    const Color blue = Color::rgba(0, 0, 1), green = Color::rgba(0, 1, 0),
                grey = Color::rgba(0.5, 0.5, 0.5);
    {
        ActionBench b;
        // Index 0 is already in group 2 and is not selected, so its grey is the style to take.
        // Blue and green differ from it, so neither moved counter can pass by keeping its own
        // fill.
        b.set({counter({0, 0}, 2, grey), counter({50, 0}, 0, blue), counter({100, 0}, 0, green)},
              {1, 2});
        b.actions.counterGroupChanged(2);
        EXPECT_EQ(b.at(1).counterGroup, 2);
        EXPECT_EQ(b.at(1).fillColor, grey);
        EXPECT_EQ(b.at(2).fillColor, grey);
    }
    {
        // An empty group takes the first moved counter's style.
        ActionBench b;
        // Nobody is in group 1 yet. The blue counter comes first, so the green one has to turn
        // blue.
        b.set({counter({50, 0}, 0, blue), counter({100, 0}, 0, green)}, {0, 1});
        b.actions.counterGroupChanged(1);
        EXPECT_EQ(b.at(1).counterGroup, 1);
        EXPECT_EQ(b.at(1).fillColor, blue);
    }
}

TEST(StyleActions, PenSnapRefusesAnythingButOneRecognisablePencil) {
    Annotation twoPoints = shape(Tool::pencil);
    twoPoints.points = {{0, 0}, {10, 10}};
    Annotation line = shape(Tool::pencil);
    // 21 points, from x = 10 to x = 110 at y = 20: a straight stroke that can be recognised as a
    // shape.
    for (int i = 0; i <= 20; ++i)
        line.points.push_back(QPointF(10 + 5 * i, 20));
    struct Row {
        const char *what;
        std::vector<Annotation> list;
        std::set<std::int64_t> selection;
        const char *message;
    } rows[] = {
        {"two selected", {line, shape(Tool::rect)}, {0, 1}, "整えるペンを 1 つ選択してください"},
        {"not a pencil", {shape(Tool::rect)}, {0}, "整えるペンを 1 つ選択してください"},
        {"two points", {twoPoints}, {0}, "図形を判定できませんでした"},
    };
    // A refusal returns false, gives exactly one message and leaves no undo step. The size is
    // asserted first because toasts[0] is read next.
    for (const Row &r : rows) {
        ActionBench b;
        b.set(r.list, r.selection);
        EXPECT_FALSE(b.actions.penSnapPressed()) << r.what;
        ASSERT_EQ(b.toasts.size(), 1u) << r.what;
        EXPECT_EQ(b.toasts[0], LE(QString::fromUtf8(r.message))) << r.what;
        EXPECT_TRUE(b.doc().undoStack.empty()) << r.what;
    }
    ActionBench b;
    b.set({line}, {0});
    EXPECT_TRUE(b.actions.penSnapPressed());
    // Any shape will do here; the check is only that the pencil was replaced, in a single step
    // that undo reverses.
    EXPECT_NE(b.at(0).tool, Tool::pencil);
    EXPECT_EQ(b.doc().undoStack.size(), 1u);
    b.doc().undo();
    EXPECT_EQ(b.at(0).tool, Tool::pencil);
}

TEST(StyleActions, TextPathSegmentsMapToTheirModes) {
    // Segments 1 and 2 are swapped in the stored mode. Values outside the control act as its
    // nearest end: 7 gives the mode of segment 2, and -3 that of segment 0.
    for (auto [segment, mode] : {std::pair{0, 0}, {1, 2}, {2, 1}, {7, 1}, {-3, 0}}) {
        ActionBench b;
        Annotation text = shape(Tool::text);
        text.text = "abc";
        b.set({text}, {0});
        b.actions.textPathSegChanged(segment);
        EXPECT_EQ(b.at(0).textPathMode, mode) << segment;
        EXPECT_EQ(b.inspectorModes, 1);
    }
}

TEST(StyleActions, CounterOrderIsOneStepThatUndoRestores) {
    ActionBench b;
    // The first counter in the list lies to the right of the second, so the two orders disagree:
    // by list index 0 is number 1, by position index 1 is. Numbers are assigned before the toggle,
    // so undo has a state to return to.
    b.set({counter({200, 0}, 0, Color::rgba(0, 0, 1)), counter({0, 0}, 0, Color::rgba(0, 0, 1))});
    b.doc().renumberCounters();
    b.actions.counterPosToggled(true);
    EXPECT_TRUE(b.doc().counterPositionOrder);
    EXPECT_EQ(b.at(1).number, 1);
    EXPECT_EQ(b.doc().undoStack.size(), 1u);
    b.canvas->undo();
    EXPECT_FALSE(b.doc().counterPositionOrder);
    EXPECT_EQ(b.at(0).number, 1);
}

TEST(StyleActions, MenuPicksClampTheirTags) {
    ActionBench b;
    b.set({shape(Tool::rect)}, {0});
    // Tags are not the stored values: 3 stores style 2, and -5, taken as the first item, stores 3.
    // The result says whether the colour row is shown, true for style 2 and false for 3.
    EXPECT_TRUE(b.actions.smartInvertStylePicked(3)); // "固定色" shows its colour row
    EXPECT_EQ(b.at(0).smartInvert.invertStyle, 2);
    EXPECT_TRUE(b.actions.smartInvertStylePicked(99)); // the last item
    EXPECT_EQ(b.at(0).smartInvert.invertStyle, 2);
    EXPECT_FALSE(b.actions.smartInvertStylePicked(-5));
    EXPECT_EQ(b.at(0).smartInvert.invertStyle, 3);
    b.actions.smartInvertScopePicked(-2);
    EXPECT_EQ(b.at(0).smartInvert.scope, 0);
    // The pivot menu returns the title of the entry it settled on; 42 ends at the last one, bottom
    // right, with both pivot coordinates at 1.
    EXPECT_EQ(b.actions.rotationPivotMenuPicked(42), LE("右下"));
    EXPECT_EQ(b.at(0).rotationPivotX, 1);
    EXPECT_EQ(b.at(0).rotationPivotY, 1);
}

TEST(StyleActions, AFillPatternFillsWhiteAndRefreshesTheToolControls) {
    ActionBench b;
    b.set({shape(Tool::rect)}, {0});
    // The only colour shape() passes in is red, so the white fill cannot be that colour carried
    // over.
    b.actions.fillPatternChanged(2);
    EXPECT_TRUE(b.at(0).filled);
    EXPECT_EQ(b.at(0).fillColor, Color::rgba(1, 1, 1));
    EXPECT_EQ(b.contextual, 1);
}

} // namespace
} // namespace pictavo
