/*
 * Drives the halftone controls of a real editor window's inspector and compares what they show
 * with what reaches the document or the drawing style. The window tests present an editor, fetch
 * it as the current one and look its controls up by name in the inspector's row registry. Where a
 * test edits an annotation, it puts that annotation in the document and selects it first; with
 * nothing there, the switch changes the pointer's style instead. The last test needs no window: it
 * checks the probe built from a halftone card, and its report on a bare canvas.
 */
#include "EditorWindowFixture.h"

#include "canvas/interaction/PointerController.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/HalftoneProbe.h"
#include "editor/inspector/InspectorModeController.h"
#include "kit/accordion/AccordionBody.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "foundation/Localization.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorColorWell.h"
#include "kit/slider/LabeledSlider.h"

#include <QLabel>

#include "../EditorTestSupport.h"

namespace pictavo::test {
namespace {

using ObjectHalftoneRows = EditorWindowTest;

InspectorRowRegistry &rows(AnnotationEditor &e) {
    return e.inspector()->rows();
}

TEST_F(ObjectHalftoneRows, TheSectionHeadingWaitsHiddenForTheSingleColumnLayout) {
    AnnotationEditor::present(shot(writeShot("ht-divider.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    auto *divider = rows(e).as<AccordionHeaderView>("rowHtDivider");
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->titleLabel()->text(), LE(QStringLiteral("ハーフトーン")));
    EXPECT_EQ(divider->width(), 268);
    // isHidden() reads the widget's own flag, whereas isVisible() would also be false just because
    // a parent is hidden.
    EXPECT_TRUE(divider->isHidden());
}

TEST_F(ObjectHalftoneRows, SlidersShowWholeNumbersWithOneUnit) {
    AnnotationEditor::present(shot(writeShot("ht-labels.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    // The fractions show that the text is cut, not rounded: 12.7 reads 12px, and 359.9 stays at
    // 359° instead of turning into 360°.
    const std::tuple<const char *, double, const char *> cases[] = {
        {"htDotLS", 12.7, "12px"},
        {"htAngleLS", 45.9, "45°"},
        {"htSharpLS", 70, "70%"},
        {"htFadeAngleLS", 359.9, "359°"},
    };
    for (const auto &[field, value, text] : cases) {
        LabeledSlider *s = rows(e).slider(field);
        ASSERT_TRUE(s) << field;
        s->setValue(value);
        EXPECT_EQ(s->core().fieldText().toStdString(), text) << field;
    }
}

TEST_F(ObjectHalftoneRows, TheSwitchWritesTheNextStyleAndUnfoldsTheBody) {
    AnnotationEditor::present(shot(writeShot("ht-switch.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    auto *body = rows(e).as<AccordionBody>("rowHtBody");
    ASSERT_TRUE(body);
    // Folded first, so that the expanded state checked below can only come from the click.
    body->setExpanded(false, false);
    auto *toggle = rows(e).as<QAbstractButton>("htOnToggle");
    ASSERT_TRUE(toggle);
    toggle->click();
    EXPECT_TRUE(e.canvas()->pointer().style.styleHalftoneOn);
    EXPECT_TRUE(body->expanded());
    // With no annotation to edit, the switch must change the style alone and add nothing to the
    // document.
    EXPECT_TRUE(e.canvas()->document().annotations().empty());
}

TEST_F(ObjectHalftoneRows, CmykInTwoColourModeDisablesBothWells) {
    AnnotationEditor::present(shot(writeShot("ht-cmyk.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    Annotation a(Tool::rect, {20, 20}, {120, 90}, Color::rgba(1, 0, 0));
    a.halftoneOn = true;
    a.halftoneColorMode = 1;
    e.canvas()->document().setAnnotations({a});
    e.canvas()->document().setSelection({0});
    // Brings the controls in line with the selected annotation at once, without waiting for the
    // event loop.
    e.inspectorMode()->syncObjectControls();
    auto *fg = rows(e).as<InspectorColorWell>("htFgWell");
    auto *bg = rows(e).as<InspectorColorWell>("htBgWell");
    ASSERT_TRUE(fg && bg);
    // Colour mode 1 alone leaves the well enabled, so the later change is due to the style.
    EXPECT_TRUE(fg->isEnabled());
    auto *style = rows(e).as<IV2Seg>("htStyleSeg");
    style->setSelectedSegment(4);
    // The handler is called by hand, after the segment is set, so that it finds 4 to write to the
    // annotation.
    style->onAction();
    EXPECT_EQ(e.canvas()->document().annotations()[0].halftoneStyle, 4);
    EXPECT_FALSE(fg->isEnabled());
    EXPECT_FALSE(bg->isEnabled());
}

TEST_F(ObjectHalftoneRows, ASharpnessDragIsOneUndoStep) {
    AnnotationEditor::present(shot(writeShot("ht-drag.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    Annotation a(Tool::rect, {20, 20}, {120, 90}, Color::rgba(1, 0, 0));
    a.halftoneOn = true;
    CanvasDocument &doc = e.canvas()->document();
    doc.setAnnotations({a});
    doc.setSelection({0});
    // Taken after the set-up, so that only the drag is counted.
    const std::size_t before = doc.undoStack.size();
    dragSlider(rows(e).slider("htSharpLS"), 40, 90);
    EXPECT_EQ(doc.undoStack.size(), before + 1);
    // The slider counts in percent and the annotation in fractions: 90 is stored as 0.9.
    EXPECT_NEAR(doc.annotations()[0].halftoneSharpness, 0.9, 1e-9);
}

TEST(HalftoneProbe, EchoesTheCardsColoursAndNamesWhatTheFilterWouldUse) {
    HalftoneSpec card;
    card.style = 2;
    card.dotSize = 11;
    card.colorMode = 1;
    card.fg = std::vector<double>{1, 0, 0};
    const Annotation probe = HalftoneProbe::probeAnnotation(card);
    EXPECT_EQ(probe.tool, Tool::blur);
    // The probe carries the card's settings but does not have the halftone switched on.
    EXPECT_FALSE(probe.halftoneOn);
    EXPECT_EQ(probe.halftoneAngle, 0);
    EXPECT_NEAR(probe.halftoneSharpness, 0.7, 1e-12);
    EXPECT_EQ(probe.halftoneStyle, 2);
    EXPECT_EQ(probe.halftoneDotSize, 11);
    EXPECT_EQ(probe.halftoneColorMode, 1);
    EXPECT_EQ(probe.halftoneFg, Color::systemRed()); // three numbers are no colour
    // A colour the card leaves out stays unset, unlike the malformed one above, which falls back
    // to red.
    EXPECT_FALSE(probe.halftoneBg.has_value());
    card.fg = std::vector<double>{0, 0, 0, 1};
    // With a fourth number the same field is taken as a colour, here opaque black.
    EXPECT_EQ(HalftoneProbe::probeAnnotation(card).halftoneFg, Color::rgba(0, 0, 0, 1));

    // A card without a picture: the settings come back, the filter has nothing to screen.
    auto blank = openCanvas(CapturedImage(QImage(), QSizeF(400, 300), true));
    blank->document().framing.bgHalftone.fg = std::vector<double>{1, 0, 0};
    const auto reply = HalftoneProbe::report(*blank);
    // The report repeats the card's numbers as they are, even the three that make no colour for
    // the probe; the missing background comes back as an empty array.
    EXPECT_EQ(reply["fg"], nlohmann::json::array({1, 0, 0}));
    EXPECT_EQ(reply["bg"], nlohmann::json::array());
    EXPECT_EQ(reply.size(), 8u);
    EXPECT_EQ(reply["filterOK"], false);

    auto shot = openCanvas(plainCapture());
    // The halftone settings are untouched here; having a picture is enough for the filter to
    // succeed.
    EXPECT_EQ(HalftoneProbe::report(*shot)["filterOK"], true);
}

} // namespace
} // namespace pictavo::test
