/*
 * Runs the text setters of a canvas model and checks which of three places they write: the style
 * for the next text, the spec of the open editor, and the selected annotations. A test fills the
 * canvas with a list and the selected indexes, calls setters on its model, then reads the
 * annotations, the undo stack and the counters for edits, restyles and refits. With nothing
 * selected a setter writes the style and records no undo step. With a selection it works under one
 * step and leaves the style alone, except while a callout's field is open, when both change.
 */
#include "TextEditingTestSupport.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

Annotation modelText(const QString &s) {
    return test::textAnnotation(s);
}

// The tail is derived from the place, so counters at different places have different tails and a
// tail copied from another member would show. At (60, 20) the end is (80, 20) and the tail (65,
// 60).
Annotation counter(std::int64_t group, QPointF at, std::int64_t number) {
    Annotation a(Tool::counter, at, at + QPointF(20, 0), Color::rgba(0, 0, 1));
    a.counterGroup = group;
    a.number = number;
    a.calloutTail = at + QPointF(5, 40);
    return a;
}

using Model = test::TextCanvas;

TEST(TextModel, NothingSelectedWritesTheDefaultAndTheEditingSpecOnly) {
    Model m;
    m.model.setFontWeight(0.56);
    EXPECT_DOUBLE_EQ(m.pointer.style.styleFontWeight, 0.56);
    EXPECT_DOUBLE_EQ(m.session.editingSpec.fontWeight, 0.56);
    EXPECT_TRUE(m.doc.undoStack.empty());
    EXPECT_EQ(m.edits, 0);
    EXPECT_DOUBLE_EQ(m.pointer.defaultTextSpec().fontWeight, 0.56); // the next text
    // After a pad of 10 the horizontal value is 10 and the vertical one 6; the two are not
    // expected to be equal.
    m.model.setTextBoxPad(10);
    EXPECT_DOUBLE_EQ(m.pointer.style.styleTextBoxPadX, 10);
    EXPECT_DOUBLE_EQ(m.pointer.style.styleTextBoxPadY, 6);
    EXPECT_DOUBLE_EQ(m.pointer.defaultTextSpec().textBoxPadY, 6);
}

TEST(TextModel, SelectionReachesOnlyTextBearingAnnotationsUnderOneStep) {
    // Pairs a setter with two checks on the value it sets. The value has to differ from the
    // style's starting value, or the check that the default was not written would fail.
    struct Case {
        const char *name;
        std::function<void(TextModel &)> set;
        std::function<bool(const Annotation &)> textChanged;
        std::function<bool(const NextAnnotationStyle &)> defaultWritten;
    };
    const Case cases[] = {
        {"italic", [](TextModel &t) { t.setItalic(true); },
         [](const Annotation &a) { return a.isItalic; },
         [](const NextAnnotationStyle &s) { return s.styleIsItalic; }},
        {"box padding", [](TextModel &t) { t.setTextBoxPad(10); },
         [](const Annotation &a) { return a.textBoxPadX == 10 && a.textBoxPadY == 6; },
         [](const NextAnnotationStyle &s) { return s.styleTextBoxPadX == 10; }},
        {"alignment", [](TextModel &t) { t.setTextAlign(2); },
         [](const Annotation &a) { return a.textAlign == 2; },
         [](const NextAnnotationStyle &s) { return s.styleTextAlign == 2; }},
        {"line spacing", [](TextModel &t) { t.setLineSpacingMul(1.5); },
         [](const Annotation &a) { return a.lineSpacingMul == 1.5; },
         [](const NextAnnotationStyle &s) { return s.styleLineSpacingMul == 1.5; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        const Annotation rect = test::shape(Tool::rect, {0, 0}, {50, 50});
        // Both annotations are selected, so the rectangle at index 1 stays as it was because it
        // bears no text, not because it was left out.
        m.set({modelText("a"), rect}, {0, 1});
        c.set(m.model);
        EXPECT_TRUE(c.textChanged(m.doc.annotations()[0]));
        EXPECT_EQ(m.doc.annotations()[1], rect);
        EXPECT_EQ(m.doc.undoStack.size(), 1u);
        EXPECT_EQ(m.edits, 1);
        EXPECT_FALSE(c.defaultWritten(m.pointer.style)); // something was selected

        // Only the rectangle: nothing changes, no step, no default.
        Model r;
        r.set({modelText("a"), rect}, {1});
        const auto before = r.doc.annotations();
        c.set(r.model);
        EXPECT_EQ(r.doc.annotations(), before);
        EXPECT_TRUE(r.doc.undoStack.empty());
        EXPECT_EQ(r.edits, 0);
        EXPECT_FALSE(c.defaultWritten(r.pointer.style));
    }
}

TEST(TextModel, CounterGroupsTakeTheLookOfTheirFirstSelectedMember) {
    Model m;
    // Plain rectangles fill the gaps, so the members of group 1 sit at the scattered indexes 2, 4,
    // 7 and 9.
    std::vector<Annotation> list;
    for (int i = 0; i < 10; ++i)
        list.push_back(test::shape(Tool::rect, {0, 0}, {5, 5}));
    list[2] = counter(1, {20, 20}, 1);
    list[2].color = Color::rgba(1, 0, 0);
    list[2].counterShape = 1;
    list[4] = counter(1, {60, 20}, 2);
    list[7] = counter(1, {100, 20}, 3);
    list[7].counterScale = 2;
    list[9] = counter(1, {140, 20}, 4);
    // Index 9 is locked, in another kind of group and not selected, yet it must take the new look
    // because it shares counter group 1.
    list[9].locked = true;
    list[9].groupID = 5;
    list[5] = counter(2, {180, 20}, 1);
    const Annotation otherGroup = list[5];
    const std::vector<Annotation> before = list;
    // Index 7 is named first here, but the look comes from index 2: the first member is the one
    // earliest in the document, not in the order of selection.
    m.set(list, {7, 2, 4});

    m.model.setFontFamily(QStringLiteral("DejaVu Serif"));

    const auto &after = m.doc.annotations();
    // Index 7, for example, turns from blue to red and keeps its scale of 2.
    for (std::size_t i : {2u, 4u, 7u, 9u}) {
        SCOPED_TRACE(i);
        const Annotation &a = after[i];
        EXPECT_EQ(a.fontFamily, QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(a.color, Color::rgba(1, 0, 0)); // the look of index 2
        EXPECT_EQ(a.counterShape, 1);
        // Each keeps its own place, number, scale, tail, identity, lock and group.
        EXPECT_EQ(a.start, before[i].start);
        EXPECT_EQ(a.end, before[i].end);
        EXPECT_EQ(a.number, before[i].number);
        EXPECT_EQ(a.counterScale, before[i].counterScale);
        EXPECT_EQ(a.calloutTail, before[i].calloutTail);
        EXPECT_EQ(a.mcpIdentity, before[i].mcpIdentity);
        EXPECT_EQ(a.locked, before[i].locked);
        EXPECT_EQ(a.groupID, before[i].groupID);
    }
    EXPECT_EQ(after[5], otherGroup);
    EXPECT_EQ(m.doc.undoStack.size(), 1u);
    EXPECT_EQ(m.edits, 1); // stored once
}

TEST(TextModel, TextOnlySettersLeaveCountersAndCalloutsAlone) {
    Model m;
    Annotation boxed = modelText("boxed");
    boxed.textBoxStyle = 3;
    boxed.filled = true;
    boxed.textPathMode = 1;
    Annotation arc = modelText("arc");
    arc.textPathMode = 2;
    Annotation callout(Tool::callout, {0, 100}, {100, 150}, Color::rgba(0, 0, 1));
    m.set({boxed, arc, callout}, {0, 1, 2});

    // Mode 0 only clears the fill. The box style 3 and the path mode 1 stay.
    m.model.setTextBoxMode(0);
    EXPECT_FALSE(m.doc.annotations()[0].filled);
    EXPECT_EQ(m.doc.annotations()[0].textBoxStyle, 3);
    EXPECT_EQ(m.doc.annotations()[0].textPathMode, 1);
    // Turning a box on makes the text straight, so the arc's path mode goes from 2 to 0. This
    // mirrors a path mode, which turns the box off.
    m.model.setTextBoxMode(3);
    EXPECT_TRUE(m.doc.annotations()[1].filled);
    EXPECT_EQ(m.doc.annotations()[1].textBoxStyle, 3);
    EXPECT_EQ(m.doc.annotations()[1].textPathMode, 0);
    EXPECT_EQ(m.doc.annotations()[2], callout);

    // A callout alone still takes an undo step, but keeps its values.
    Model c;
    c.set({callout}, {0});
    c.model.setTextPathCurvature(1.2);
    EXPECT_EQ(c.doc.annotations()[0], callout);
    EXPECT_EQ(c.doc.undoStack.size(), 1u);
}

TEST(TextModel, CoalescedGesturesRecordNoStepsOfTheirOwn) {
    Model m;
    m.set({modelText("a")}, {0});
    m.doc.recordUndo(); // the font menu's one step, taken when hovering began
    // While this flag is set the setters still change the annotation but push no undo step, so the
    // caller must have recorded one first. Three fonts therefore leave the stack at 1.
    m.doc.coalescingEdit = true;
    for (const char *family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"})
        m.model.setFontFamily(QString::fromLatin1(family));
    m.doc.coalescingEdit = false;
    EXPECT_EQ(m.doc.undoStack.size(), 1u);
    EXPECT_EQ(m.doc.annotations()[0].fontFamily, QStringLiteral("DejaVu Sans Mono"));
    // With the flag cleared a setter records its own step again, taking the stack from 1 to 2.
    m.model.setFontFamily(std::nullopt);
    EXPECT_EQ(m.doc.undoStack.size(), 2u);
}

TEST(TextModel, RunsKeepTheirOwnValues) {
    Model m;
    Annotation a = modelText("plain bold");
    // The run lengths 6 and 4 cover the ten characters of the text: "plain " has no values of its
    // own, "bold" has 0.56.
    a.textRuns = {TextStyleRun{6, {}, {}, {}, {}}, TextStyleRun{4, {}, {}, 0.56, {}}};
    m.set({a}, {0});
    m.model.setFontWeight(0);
    EXPECT_DOUBLE_EQ(m.doc.annotations()[0].fontWeight, 0);
    EXPECT_EQ(m.doc.annotations()[0].textRuns, a.textRuns);
}

TEST(TextModel, OpenEditorsFollowTheSetters) {
    // Typing a new text with nothing selected: the editor restyles, no step.
    Model m;
    // The new text is not in the document yet, so there is no annotation to change and nothing to
    // undo.
    m.session.beginNewTextAt({10, 10}, m.pointer.defaultTextSpec(), 24);
    m.model.setTextAlign(2);
    EXPECT_EQ(m.pointer.style.styleTextAlign, 2);
    EXPECT_EQ(m.session.editingSpec.textAlign, 2);
    EXPECT_GE(m.restyled, 1);
    EXPECT_TRUE(m.doc.undoStack.empty());

    // A callout's field: the next text's defaults, the field and the selected callout change, one
    // step.
    Model c;
    Annotation callout(Tool::callout, {0, 0}, {100, 50}, Color::rgba(0, 0, 1));
    callout.fontFamily = QStringLiteral("DejaVu Serif");
    c.set({callout}, {});
    ASSERT_TRUE(c.session.beginTextEditing(0));
    // Counted after the editor opens, so that a step taken by opening it is not mistaken for one
    // taken by the setter.
    const std::size_t steps = c.doc.undoStack.size();
    c.model.setFontFamily(std::nullopt);
    EXPECT_FALSE(c.session.editingSpec.fontFamily);
    EXPECT_EQ(c.refitted, 1);
    EXPECT_FALSE(c.doc.annotations()[0].fontFamily);
    EXPECT_EQ(c.doc.undoStack.size(), steps + 1);
}

TEST(TextModel, PointCountIsBoundedAndReachesFreePathsOnly) {
    Model m;
    Annotation path = modelText("on a path");
    path.textPathMode = 1;
    path.points = {{0, 50}, {300, 50}};
    Annotation arc = modelText("arc");
    arc.textPathMode = 2;
    m.set({path, arc}, {0, 1});
    // The count is the total with both ends. It is held between 2 and 512, so a million gives 512
    // and -7 leaves just the two ends.
    m.model.setTextPathPointCount(1'000'000);
    EXPECT_EQ(m.doc.annotations()[0].points.size(), 512u);
    EXPECT_EQ(m.doc.annotations()[1], arc);
    m.model.setTextPathPointCount(-7);
    EXPECT_EQ(m.doc.annotations()[0].points.size(), 2u);
}

} // namespace
} // namespace pictavo
