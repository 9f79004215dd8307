// Colour picks in a real editor window's popover against undo and redo: one pick is one step,
// and the inspector shows the document's values again after each undo and redo.
#include "EditorWindowFixture.h"
#include "editor/inspector/AnnotationInspector.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "platform/Defaults.h"

using namespace pictavo;
using namespace pictavo::test;

namespace {

class InspectorUndo : public EditorWindowTest {};

// QColor::rgb() returns an opaque value, so two colours that differ only in alpha compare equal
// here.
QRgb rgbOf(const Color &c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue)).rgb();
}

// An empty optional gives 0, whose alpha byte is 0. A real colour is opaque (black is 0xff000000),
// so "no colour" is never mistaken for black.
QRgb rgbOf(const std::optional<QColor> &c) {
    return c ? c->rgb() : 0;
}

} // namespace

TEST_F(InspectorUndo, OnePickIsOneStepAndTheInspectorFollowsUndoAndRedo) {
    // The test picks presets by their position, so a list stored earlier must be gone before the
    // editor opens.
    Defaults::standard().remove(ColorPresetStore::presetsKey);
    Defaults::standard().remove(ColorPresetStore::seedFlagKey);
    AnnotationEditor::present(shot(writeShot("inspector-undo.png", 600, 400)));
    AnnotationEditor *e = AnnotationEditor::debugCurrent();
    ASSERT_NE(e, nullptr);
    e->window()->resize(1280, 900);
    CanvasDocument &doc = e->canvas()->document();
    Annotation rect(Tool::rect, {20, 20}, {220, 160}, Color::rgba(0.9, 0.2, 0.2));
    rect.fillColor = Color::rgba(0.2, 0.4, 0.9);
    doc.setAnnotations({rect});
    doc.setSelection({0});
    settle(50);

    struct Case {
        const char *control;
        // Reads the value from the document. The shown value comes from the control itself, so the
        // two are checked apart.
        std::function<QRgb(const Annotation &)> read;
    };
    const Case cases[] = {
        {"objColorControl", [](const Annotation &a) { return rgbOf(a.color); }},
        {"objFillColorControl",
         [](const Annotation &a) { return a.fillColor ? rgbOf(*a.fillColor) : 0; }},
    };
    // Runs on across the cases: the first picks preset 2, the second preset 3.
    int preset = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        auto *control = e->inspector()->rows().as<SwatchColorControl>(c.control);
        ASSERT_NE(control, nullptr);
        const QRgb before = c.read(doc.annotations()[0]);
        const QRgb picked = RgbOps::toColor(ColorPresetStore::rgbColors()[preset++]).rgb();
        // If the picked colour were already in place, the checks after the tap would pass without
        // any change.
        ASSERT_NE(before, picked);
        // Counted anew for each case, since the redo that ends one case leaves its step on the
        // stack.
        const std::size_t steps = doc.undoStack.size();
        const QRgb shownBefore = rgbOf(control->color);
        ASSERT_NE(shownBefore, picked);

        // The index was already advanced when `picked` was read, so preset - 1 names that same
        // colour.
        control->presetTapped(preset - 1, false);
        settle();
        EXPECT_EQ(c.read(doc.annotations()[0]), picked);
        EXPECT_EQ(doc.undoStack.size(), steps + 1);

        // The first undo brings the colour back: no empty step in between.
        e->canvas()->undo();
        settle();
        EXPECT_EQ(c.read(doc.annotations()[0]), before);
        EXPECT_EQ(rgbOf(control->color), shownBefore);

        e->canvas()->redo();
        settle();
        EXPECT_EQ(c.read(doc.annotations()[0]), picked);
        EXPECT_EQ(rgbOf(control->color), picked);
    }
}
