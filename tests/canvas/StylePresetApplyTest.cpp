/*
 * Applies shape, line and annotation presets and checks whether they reach the selected
 * annotations or the defaults for the next one. With a selection, the matching annotations change
 * in one undo step; without one, pointer.style takes the values and the undo stack stays empty.
 * The pointer's colour and stroke width follow the preset in either case. currentAnnoStyle runs
 * the other way and builds an annotation from the pointer's values.
 */
#include "canvas/interaction/StylePresetApply.h"
#include "InteractionTestSupport.h"
#include "document/presets/LineStyle.h"
#include "document/presets/ShapeStyle.h"

#include <QColor>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

struct PresetCanvas {
    CanvasDocument doc = test::bareDocument();
    CanvasViewState view;
    // Must stay below doc and view: members are initialised in the order of declaration, and the
    // controller is built from both.
    PointerController pointer{doc, view};
    int redraws = 0;
    int edits = 0;

    PresetCanvas() {
        // Both callbacks capture this, so a fixture must not be copied or moved: the copy's
        // callbacks would count into the old object.
        pointer.onRedraw = [this] { ++redraws; };
        doc.onEdited = [this] { ++edits; };
    }
    // Replaces the whole list, which records no undo step, and then clears the edit count. Tests
    // can thus expect exact totals for the preset alone.
    void add(Annotation a) {
        auto list = doc.annotations();
        list.push_back(std::move(a));
        doc.setAnnotations(std::move(list));
        edits = 0;
    }
};

ShapeStyle shapeStyle() {
    ShapeStyle s;
    s.color = {0, 0.5, 0, 1};
    s.lineWidth = 9;
    s.cornerRadius = 21;
    s.fillColor = std::vector<double>{0, 0, 1, 1};
    s.filled = true;
    s.dashStyle = 1;
    // A rectangle must ignore this value, while the defaults must keep it.
    s.arcStart = 45;
    return s;
}

TEST(StylePresetApply, ShapeStyleChangesOnlyShapesInOneStep) {
    PresetCanvas c;
    c.add(test::shape(Tool::line, {0, 0}, {50, 50}));
    c.add(test::shape(Tool::rect, {10, 10}, {60, 60}));
    const Annotation line = c.doc.annotations()[0];
    const NextAnnotationStyle defaults = c.pointer.style;
    // Both are selected, but only the rectangle counts as a shape. The line has to come through
    // equal in every field.
    c.doc.setSelection({0, 1});

    StylePresetApply::applyShapeStyle(c.doc, c.pointer, shapeStyle());
    EXPECT_EQ(c.doc.undoStack.size(), 1u);
    EXPECT_EQ(c.doc.annotations()[0], line);
    const Annotation &rect = c.doc.annotations()[1];
    EXPECT_EQ(rect.cornerRadius, 21);
    EXPECT_EQ(rect.fillColor, Color::rgba(0, 0, 1));
    EXPECT_TRUE(rect.dashed);
    EXPECT_EQ(rect.arcStart, 0); // the arc is an ellipse's alone
    EXPECT_EQ(c.pointer.color, Color::rgba(0, 0.5, 0));
    EXPECT_EQ(c.pointer.strokeWidth, 9);
    EXPECT_EQ(c.pointer.style, defaults);
    // One notification and one redraw for the whole call, however many annotations are selected.
    EXPECT_EQ(c.edits, 1);
    EXPECT_EQ(c.redraws, 1);
}

TEST(StylePresetApply, SelectionWithoutMatchStillRecordsItsStep) {
    PresetCanvas c;
    c.add(test::shape(Tool::arrow, {0, 0}, {50, 50}));
    const auto before = c.doc.annotations();
    const NextAnnotationStyle defaults = c.pointer.style;
    // Neither index yields a shape: 0 is an arrow and 5 lies past the end of a list of one. The
    // stale index must be skipped, yet the undo step and the redraw still happen.
    c.doc.setSelection({0, 5});
    StylePresetApply::applyShapeStyle(c.doc, c.pointer, shapeStyle());
    EXPECT_EQ(c.doc.undoStack.size(), 1u);
    EXPECT_EQ(c.doc.annotations(), before);
    EXPECT_EQ(c.pointer.style, defaults);
    EXPECT_EQ(c.redraws, 1);
}

TEST(StylePresetApply, WithoutSelectionOnlyDefaultsChange) {
    struct Case {
        std::int64_t dashStyle;
        bool dashed;
    };
    // The dash number is stored as it is, and the flag is derived from it: 1 gives dashed true, 2
    // gives false.
    for (const Case &k : {Case{1, true}, Case{2, false}}) {
        PresetCanvas c;
        c.add(test::shape(Tool::rect, {10, 10}, {60, 60}));
        const auto before = c.doc.annotations();
        ShapeStyle s = shapeStyle();
        s.dashStyle = k.dashStyle;
        StylePresetApply::applyShapeStyle(c.doc, c.pointer, s);
        EXPECT_TRUE(c.doc.undoStack.empty());
        // Nothing on the canvas changed, so a shape style asks for no redraw here. An annotation
        // preset does ask for one even without a selection.
        EXPECT_EQ(c.redraws, 0);
        EXPECT_EQ(c.doc.annotations(), before);
        const NextAnnotationStyle &d = c.pointer.style;
        EXPECT_EQ(d.styleDashStyle, k.dashStyle);
        EXPECT_EQ(d.styleDashed, k.dashed);
        EXPECT_EQ(d.styleCornerRadius, 21);
        EXPECT_EQ(d.styleFillColor, Color::rgba(0, 0, 1));
        EXPECT_TRUE(d.styleFilled);
        EXPECT_EQ(d.styleArcStart, 45);
        // A shape's filled flag goes to styleFilled and must not switch on the box behind text.
        EXPECT_FALSE(d.styleTextBox);
    }
    PresetCanvas c;
    LineStyle line;
    line.color = {1, 1, 1, 1};
    line.headStart = 3;
    line.widthEnd = 4;
    StylePresetApply::applyLineStyle(c.doc, c.pointer, line);
    EXPECT_EQ(c.pointer.style.styleHeadStart, 3);
    EXPECT_EQ(c.pointer.style.styleWidthEnd, 4);
    EXPECT_EQ(c.pointer.color, Color::rgba(1, 1, 1));
}

TEST(StylePresetApply, ThreeComponentColourIsSystemRed) {
    PresetCanvas c;
    ShapeStyle s = shapeStyle();
    // A colour needs four components. These three would read as blue if they were accepted, so the
    // fallback to system red cannot be mistaken for them.
    s.color = {0, 0, 1};
    StylePresetApply::applyShapeStyle(c.doc, c.pointer, s);
    const Color &k = c.pointer.color;
    EXPECT_EQ(QColor::fromRgbF(float(k.red), float(k.green), float(k.blue)).name().toUpper(),
              "#FF3B30");
}

TEST(StylePresetApply, AnnotationPresetIntoDefaults) {
    PresetCanvas c;
    Annotation text(Tool::text, {}, {}, Color::rgba(0.1, 0.2, 0.3));
    // The same flag means something else on a text: it lands in styleTextBox, and styleFilled
    // stays off.
    text.filled = true;
    text.fontWeight = 0.8;
    text.lineWidth = 2;
    text.isSquare = true;
    text.dashStyle = 1;
    StylePresetApply::applyAnnoPreset(c.doc, c.pointer, text, Tool::text);
    const NextAnnotationStyle &d = c.pointer.style;
    EXPECT_TRUE(d.styleTextBox);
    EXPECT_FALSE(d.styleFilled);
    EXPECT_EQ(d.styleFontWeight, 0.8);
    EXPECT_EQ(d.styleCounterShape, 1); // from isSquare: the preset is no counter
    EXPECT_TRUE(d.styleDashed);
    EXPECT_EQ(c.pointer.color, Color::rgba(0.1, 0.2, 0.3));
    EXPECT_EQ(c.pointer.strokeWidth, 2);
    EXPECT_TRUE(c.doc.undoStack.empty());
    EXPECT_EQ(c.redraws, 1);

    Annotation counter(Tool::counter, {}, {}, Color::systemRed());
    counter.counterShape = 3;
    // Were the shape still taken from isSquare, it could not come out as 3; a counter preset uses
    // its own counterShape.
    counter.isSquare = false;
    StylePresetApply::applyAnnoPreset(c.doc, c.pointer, counter, Tool::counter);
    EXPECT_EQ(c.pointer.style.styleCounterShape, 3);
}

TEST(StylePresetApply, CounterPresetSyncsEachTouchedGroup) {
    PresetCanvas c;
    const auto counter = [](std::int64_t group, QPointF at) {
        Annotation a(Tool::counter, at, at, Color::systemRed());
        a.counterGroup = group;
        return a;
    };
    c.add(counter(2, {10, 10}));
    c.add(counter(1, {40, 10}));
    c.add(counter(2, {70, 10}));
    c.add(counter(2, {100, 10})); // not selected, group 2
    c.add(counter(0, {130, 10})); // not selected, untouched group
    c.add(test::shape(Tool::rect, {0, 50}, {20, 70}));
    // The selection touches group 2 (indices 0 and 2) and group 1 (index 1). Index 3 must follow
    // because it shares group 2, index 4 in group 0 must not, and the rectangle at index 5 is
    // selected but is no counter.
    c.doc.setSelection({0, 1, 2, 5});
    Annotation preset(Tool::counter, {}, {}, Color::rgba(0, 0, 1));
    preset.fillColor = Color::rgba(1, 1, 0);
    preset.counterShape = 2;

    StylePresetApply::applyAnnoPreset(c.doc, c.pointer, preset, Tool::counter);
    EXPECT_EQ(c.doc.undoStack.size(), 1u);
    const auto &list = c.doc.annotations();
    for (std::size_t i : {0u, 1u, 2u, 3u}) {
        EXPECT_EQ(list[i].counterShape, 2) << i;
        EXPECT_EQ(list[i].fillColor, Color::rgba(1, 1, 0)) << i;
        EXPECT_EQ(list[i].color, Color::rgba(0, 0, 1)) << i;
    }
    EXPECT_EQ(list[4].counterShape, 0);
    EXPECT_EQ(list[5].fillColor, std::nullopt);
    // The preset itself sits at (0, 0), so a copied position would show here.
    EXPECT_EQ(list[0].start, QPointF(10, 10)); // the look only
}

TEST(StylePresetApply, CurrentAnnotationStyle) {
    PresetCanvas c;
    Annotation typed(Tool::text, {5, 6}, {50, 30}, Color::systemRed());
    typed.text = "hello";
    c.pointer.strokeWidth = 7;
    c.pointer.style.styleFontWeight = 0.6;
    c.pointer.style.styleTextBoxPadX = 12;
    c.pointer.style.styleCounterScale = 1.5;

    // An annotation that already has the requested tool comes back whole, with its text and place;
    // the pointer's width of 7 is not mixed in.
    EXPECT_EQ(StylePresetApply::currentAnnoStyle(c.pointer, typed, Tool::text), typed);
    const Annotation arrow = test::shape(Tool::arrow, {0, 0}, {9, 9});
    // The arrow is of the wrong tool, so a fresh text is built from the pointer's width and style
    // defaults instead.
    const Annotation built = StylePresetApply::currentAnnoStyle(c.pointer, arrow, Tool::text);
    EXPECT_EQ(built.tool, Tool::text);
    EXPECT_TRUE(built.text.isEmpty());
    EXPECT_EQ(built.start, QPointF(0, 0));
    EXPECT_EQ(built.lineWidth, 7);
    EXPECT_EQ(built.fontWeight, 0.6);
    EXPECT_EQ(built.textBoxPadX, 12);
    const Annotation counter = StylePresetApply::currentAnnoStyle(c.pointer, {}, Tool::counter);
    EXPECT_EQ(counter.counterScale, 1.5);
}

} // namespace
} // namespace pictavo
