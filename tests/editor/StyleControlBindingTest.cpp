/*
 * Binds real widgets through StyleControlBinding, fires them by hand and checks the edit, row
 * state or stored value that follows. A slider is bound to the canvas by its control name, while
 * the segment, switch and end chip menu hand their value to a callback. The tests pass that value
 * on to StyleActions or record it in a list.
 */
#include "editor/inspector/StyleControlBinding.h"
#include "canvas/setters/SelectionStyle.h"
#include "EditorTestSupport.h"
#include "foundation/Localization.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/slider/LabeledSlider.h"
#include "platform/Defaults.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QProcess>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(StyleControlBinding, OneSliderDragIsOneUndoStep) {
    auto canvas = test::openCanvas(test::plainCapture());
    CanvasDocument &doc = canvas->document();
    // A rect and a text are both selected, so that opacity, font size and outline each find
    // something to change.
    doc.setAnnotations({Annotation(Tool::rect, {0, 0}, {40, 40}, Color::rgba(1, 0, 0)),
                        Annotation(Tool::text, {0, 60}, {40, 90}, Color::rgba(1, 0, 0))});
    doc.setSelection({0, 1});
    struct Row {
        const char *control;
        double lower, upper;
    } rows[] = {{"objOpacityLS", 0, 100}, {"fontSizeLS", 6, 200}, {"outlineLS", 0, 20}};
    for (const Row &r : rows) {
        doc.undoStack.clear();
        LabeledSlider slider(QStringLiteral("x"), r.lower, r.upper, 244);
        int focus = 0, objectRows = 0;
        // The first hook is left empty; the other two count object control syncs and returns of
        // focus to the canvas.
        StyleControlBinding::bindSlider(&slider, *canvas, r.control,
                                        {{}, [&] { ++objectRows; }, [&] { ++focus; }});
        const auto before = doc.annotations();
        // onBegin and onEnd bracket the drag. The 50 changes between them must fold into one undo
        // step, and coalescing must be off again afterwards.
        slider.core().onBegin();
        // The divisor is 60, so the drag stops at five sixths of the range: opacity ends near
        // 83.3, not at 100.
        for (int i = 1; i <= 50; ++i)
            slider.core().onChange(r.lower + (r.upper - r.lower) * i / 60.0);
        slider.core().onEnd();
        EXPECT_FALSE(doc.coalescingEdit);
        EXPECT_EQ(doc.undoStack.size(), 1u) << r.control;
        EXPECT_NE(doc.annotations(), before) << r.control;
        EXPECT_EQ(focus, 50) << r.control;
        canvas->undo();
        EXPECT_EQ(doc.annotations(), before) << r.control;
        if (std::string_view(r.control) == "outlineLS") {
            EXPECT_EQ(objectRows, 50);
        }
    }
}

TEST(StyleControlBinding, TheTaperedSegmentSwapsTheWidthRows) {
    auto canvas = test::openCanvas(test::plainCapture());
    StyleActions actions(*canvas, nullptr);
    QWidget cap, stroke, pair, jump;
    LabeledSlider gap(QStringLiteral("gap"), 0, 4, 244), wave(QStringLiteral("wave"), 0, 20, 244),
        start(QStringLiteral("s"), 1, 60, 244), end(QStringLiteral("e"), 0, 60, 244);
    // The members are filled by position. Four of them are plain QWidget pointers, so swapping two
    // of those would still compile.
    const StyleControlBinding::LineDashWidgets widgets{&cap,  &stroke, &gap,   &pair,
                                                       &jump, &wave,   &start, &end};
    canvas->pointer().strokeWidth = 9;
    canvas->styles().style().styleWidthEnd = 14;
    IV2Seg seg;
    seg.setSegmentCount(4);
    StyleControlBinding::bindSegment(&seg, [&](int s) {
        StyleControlBinding::showLineDashRows(widgets, actions.lineDashSegChanged(s));
    });
    // Choosing the segment and sending the action are separate steps here; the test calls onAction
    // itself in place of a click.
    seg.setSelectedSegment(3);
    seg.onAction();
    EXPECT_TRUE(stroke.isHidden());
    EXPECT_TRUE(gap.isHidden());
    EXPECT_FALSE(pair.isHidden());
    EXPECT_FALSE(jump.isEnabled());
    EXPECT_FALSE(wave.isRowEnabled());
    // 9 and 14 travel from the canvas through the rows that lineDashSegChanged returns into the
    // two sliders.
    EXPECT_EQ(start.value(), 9);
    EXPECT_EQ(end.value(), 14);
    EXPECT_EQ(canvas->styles().style().styleDashStyle, 3);
    // The same widgets are reused, so this also checks that leaving the tapered style brings the
    // stroke row back and hides the pair.
    seg.setSelectedSegment(1); // dotted
    seg.onAction();
    EXPECT_FALSE(stroke.isHidden());
    EXPECT_TRUE(pair.isHidden());
    EXPECT_FALSE(cap.isEnabled());
    EXPECT_TRUE(gap.isRowEnabled());
}

TEST(StyleControlBinding, ASwitchSendsItsState) {
    QCheckBox box;
    box.setCheckable(true);
    std::vector<bool> seen;
    StyleControlBinding::bindSwitch(&box, [&](bool on) { seen.push_back(on); });
    // The box starts unchecked and the callback gets the state after the click, hence true and
    // then false.
    box.click();
    box.click();
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(StyleControlBinding, TheEndChipMenuStoresTheChosenEndForTheNextEditor) {
    auto canvas = test::openCanvas(test::plainCapture());
    // The shared defaults are used, so that jq can read the result from their file below.
    StyleActions actions(*canvas, &Defaults::standard());
    QWidget chip;
    chip.resize(90, 24);
    QMenu *menu = StyleControlBinding::endChipTapped(
        &chip, true, [&](int tag) { actions.endChipPicked(tag); }, false);
    const auto items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[2]->text(), LE("三角"));
    // The tag is 2 * 2 + 1: line end 2, on the end side.
    EXPECT_EQ(items[2]->data().toInt(), 5);
    EXPECT_GE(menu->minimumWidth(), 90);
    // Triggering the action runs the callback without a mouse; endChipPicked then turns tag 5 back
    // into line end 2.
    items[2]->trigger();
    EXPECT_EQ(canvas->styles().style().styleHeadEnd, 2);
    QProcess jq;
    jq.start("jq",
             {".\"style.headEnd\"", QString::fromStdString(Defaults::standard().file().string())});
    ASSERT_TRUE(jq.waitForFinished(5000));
    EXPECT_EQ(jq.readAllStandardOutput().trimmed(), "2");
    delete menu;
}

} // namespace
} // namespace pictavo
