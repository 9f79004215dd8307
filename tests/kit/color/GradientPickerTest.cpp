/*
 * Runs the gradient picker through its bar, position field, embedded colour picker and delete
 * action, and collects the gradients it reports. The bar's model holds the stops and the
 * selection; the controller shows them in the field and the delete button, and reports the whole
 * gradient after an edit but not after a mere selection. The last tests cover the panel as a
 * window: it attaches to a visible editor, and it and the colour panel close each other.
 */
#include "kit/color/gradient/GradientBarView.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/stores/ColorText.h"

#include "document/paint/GradientSpecOps.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

GradientStop pickerStop(double r, double g, double b, double loc, double a = 1) {
    return makeGradientStop(Color::rgba(r, g, b, a), loc);
}

// A picker over three stops, recording what it reports.
class GradientPickerTest : public ::testing::Test {
protected:
    // A test may also call this by hand for a fresh picker. The collected reports stay, so such a
    // caller clears them itself. The new picker is built before the assignment destroys the old
    // one.
    void SetUp() override {
        picker = std::make_unique<GradientPickerController>(std::vector<GradientStop>{
            pickerStop(1, 0, 0, 0), pickerStop(0, 1, 0, 0.5), pickerStop(0, 0, 1, 1)});
        picker->onChange = [this](const GradientSpec &s) { reports.push_back(s); };
    }

    // setText does not trigger the line edit's editing-finished signal, so the commit is called
    // directly.
    void typePosition(const QString &text) {
        picker->posField()->setText(text);
        picker->posCommitted();
    }

    const GradientBarModel &model() const { return picker->bar()->model(); }

    std::unique_ptr<GradientPickerController> picker;
    std::vector<GradientSpec> reports;
};

} // namespace

TEST(GradientPicker, FewerThanTwoStopsOpenTheDefaultPair) {
    GradientPickerController picker({pickerStop(1, 1, 1, 0.3)});
    const auto &stops = picker.bar()->model().stops();
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(ColorText::hex(RgbOps::of(toQColor(color(stops[0])))), QStringLiteral("#007AFF"));
    EXPECT_EQ(ColorText::hex(RgbOps::of(toQColor(color(stops[1])))), QStringLiteral("#AF52DE"));
    EXPECT_EQ(picker.posField()->text(), QStringLiteral("0%"));
    EXPECT_FALSE(picker.deleteBtn()->isEnabled());
    // Construction alone makes the picker current; it has not been shown here.
    EXPECT_EQ(GradientPickerController::current(), &picker);
}

TEST_F(GradientPickerTest, ClickOnTheBarAddsAStopAndReportsOnce) {
    picker->show();
    const QPoint at(int(GradientBarModel::stopX(0.25, 288)), 31);
    // Worked back from the whole pixel that is clicked, so cutting x to an integer cannot skew the
    // expected colour: (76 - 8) / 272 = 0.25. It is read before the click, which changes the
    // gradient.
    const Color want = color(model().spec(), (at.x() - 8) / 272.0);
    QTest::mouseClick(picker->bar(), Qt::LeftButton, {}, at);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_EQ(reports[0].stops.size(), 4u);
    EXPECT_NEAR(reports[0].stops[1].rgba[0], want.red, 1e-12);
    EXPECT_NEAR(reports[0].stops[1].rgba[1], want.green, 1e-12);
    EXPECT_EQ(model().selected(), 1);
    EXPECT_EQ(picker->posField()->text(), QStringLiteral("25%"));
    EXPECT_TRUE(picker->deleteBtn()->isEnabled());
    // y 32 is the marker strip: selecting reports nothing.
    QTest::mouseClick(picker->bar(), Qt::LeftButton, {},
                      QPoint(int(GradientBarModel::stopX(1, 288)), 32));
    EXPECT_EQ(model().selected(), 3);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(GradientPickerTest, TypedPositionsClampAndDropTheSign) {
    // The field shows the stored position as a whole percentage, so "12.5 %" is kept as 0.125 and
    // shown as 13%. A negative number ends at 0 and does not turn into its positive value.
    struct Case {
        const char *text;
        const char *shown;
    } cases[] = {{"150", "100%"}, {"-20", "0%"}, {"12.5 %", "13%"}, {"abc", "0%"}};
    for (const Case &c : cases) {
        SetUp();
        reports.clear();
        picker->bar()->model().setSelected(1);
        typePosition(QString::fromLatin1(c.text));
        EXPECT_EQ(picker->posField()->text(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(reports.size(), 1u) << c.text;
    }
}

TEST_F(GradientPickerTest, ColourEditsFollowTheStopMovedOntoAnother) {
    picker->bar()->model().setSelected(2); // blue at 1
    typePosition(QStringLiteral("50"));    // where green stands
    // Calls the embedded picker's callback directly, in place of a user's pick; the colour goes to
    // the stop selected at that moment. Blue now shares 0.5 with green and sorts after it, still
    // at index 2.
    picker->picker()->onChange(QColor(255, 255, 0));
    const auto &stops = reports.back().stops;
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[1].rgba, (std::vector<double>{0, 1, 0, 1})); // green untouched
    EXPECT_EQ(stops[2].rgba, (std::vector<double>{1, 1, 0, 1})); // the moved stop
    EXPECT_EQ(stops[2].loc, 0.5);
}

TEST_F(GradientPickerTest, ColourEditMakesATranslucentStopOpaque) {
    picker = std::make_unique<GradientPickerController>(
        std::vector<GradientStop>{pickerStop(1, 0, 0, 0, 0.5), pickerStop(0, 0, 1, 1)});
    // The replacement picker starts without the callback that SetUp gave the first one, so it is
    // set again.
    picker->onChange = [this](const GradientSpec &s) { reports.push_back(s); };
    // The first stop is selected on opening, so the edit reaches it without a selection step.
    picker->picker()->onChange(QColor(0, 255, 0));
    EXPECT_EQ(reports.back().stops[0].rgba, (std::vector<double>{0, 1, 0, 1}));
}

TEST_F(GradientPickerTest, DeleteKeepsTwoStops) {
    picker->bar()->model().setSelected(2);
    picker->deleteStop();
    EXPECT_EQ(model().selected(), 1);
    EXPECT_FALSE(picker->deleteBtn()->isEnabled());
    // Called past the disabled button, the action itself still refuses to go below two stops and
    // reports nothing, which keeps the count at 1.
    picker->deleteStop();
    EXPECT_EQ(model().stops().size(), 2u);
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(GradientPickerTest, PickerPanelsCloseEachOtherAndReportClosing) {
    QWidget editor;
    editor.show();
    int closed = 0;
    picker->onClose = [&] { ++closed; };
    ColorPickerController::shared().present(Qt::red, true, std::nullopt, [](const QColor &) {});
    picker->presentAttached();
    EXPECT_FALSE(ColorPickerController::shared().isVisible());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->attachedParent(), &editor);

    // Opening the colour panel hides this one, runs onClose once, clears the current picker and
    // drops the link to the editor.
    ColorPickerController::shared().present(Qt::red, true, std::nullopt, [](const QColor &) {});
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(GradientPickerController::current(), nullptr);
    EXPECT_EQ(picker->attachedParent(), nullptr);
}

TEST(GradientPicker, WithoutAnEditorWindowThePanelOpensOnItsOwn) {
    GradientPickerController picker({});
    picker.presentAttached();
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(picker.attachedParent(), nullptr);
}
