/*
 * Drives the colour picker as a user would, with keys, clicks and drops, and checks the colours it
 * reports through onChange. Typing, wheel and bar picks and clicks on a filled well all report,
 * while setting the colour from code does not. A change made in one part is written to the others,
 * except to the field that is being typed in. The last test goes through the shared controller,
 * which adds a save button tied to the stored presets. Wells and presets live in Defaults, so the
 * tests put them in a known state first.
 */
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/picker/BrightnessBar.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorWellView.h"
#include "kit/color/picker/CurrentColorSwatch.h"
#include "kit/color/picker/HSBWheelView.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/stores/ColorWellsStore.h"

#include "../SourceLanguage.h"
#include "ColorTestSupport.h"
#include "platform/Defaults.h"

#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// Drops `mime` on `target` as a drag would: enter first (Qt delivers a drop only to the widget
// that accepted the enter), then the drop. Returns whether the drop was accepted.
bool dropOn(QWidget *target, const QMimeData *mime) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter ends the drop here, so a false result covers both a refused enter and a
    // refused drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A picker in an active window, reporting into `reports`.
class PickerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Wells are stored outside the view, so a well filled by one test would still be filled in
        // the next. The key is removed before the view is made.
        Defaults::standard().remove(ColorWellsStore::wellsKey);
        view = new ColorPickerView(&window);
        view->onChange = [this](const QColor &c) { reports.push_back(RgbOps::of(c)); };
        window.show();
        window.activateWindow();
        // Key focus needs an active window. A failure here is fatal and keeps the test body from
        // running with keys that go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Selecting everything first makes the first key replace the old text. An empty text has no
    // keys to send, so Backspace deletes the selection instead. Each key is an edit of its own, so
    // a field can report several times for one text.
    void type(QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        if (text.isEmpty())
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, text);
    }

    QWidget window;
    ColorPickerView *view = nullptr;
    std::vector<Rgb> reports;
};

} // namespace

TEST_F(PickerFixture, HexFieldReportsOnlyAtSixDigits) {
    view->setColor(Qt::blue);
    type(view->hexField(), QStringLiteral("ff00"));
    EXPECT_TRUE(reports.empty());
    // These keys are added at the cursor without selecting again, which completes ff0000.
    QTest::keyClicks(view->hexField(), QStringLiteral("00"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), (Rgb{1, 0, 0}));
    EXPECT_EQ(view->rField()->text(), QStringLiteral("255"));
    EXPECT_EQ(view->hexField()->text(), QStringLiteral("ff0000")); // the typed text stays

    // The leading # is not counted as a digit, so this text is complete at seven characters.
    type(view->hexField(), QStringLiteral("#00ff00"));
    EXPECT_EQ(reports.back(), (Rgb{0, 1, 0}));
}

TEST_F(PickerFixture, DecimalFieldsClampAndReadEmptyAsZero) {
    view->setRgb({0.2, 0.4, 0.6});
    struct Case {
        const char *text;
        // The last report counts, since the earlier ones come from half-typed texts. 300 is cut to
        // 255, a minus sign gives 0, and a stray letter is passed over, so 1x2 reads as 12.
        double red;
    } cases[] = {{"300", 1.0}, {"", 0.0}, {"-20", 0.0}, {"128", 128 / 255.0}, {"1x2", 12 / 255.0}};
    for (const Case &c : cases) {
        reports.clear();
        type(view->rField(), QString::fromLatin1(c.text));
        ASSERT_FALSE(reports.empty()) << c.text;
        EXPECT_NEAR(reports.back()[0], c.red, 1e-9) << c.text;
        // Green may move by one 8-bit step at most while red is edited.
        EXPECT_NEAR(reports.back()[1], 0.4, 1 / 255.0) << c.text;
    }
}

TEST_F(PickerFixture, TheFieldBeingTypedInIsNotRewritten) {
    view->setRgb({0.2, 0.4, 0.6});
    type(view->rField(), QStringLiteral("7"));
    EXPECT_EQ(view->rField()->text(), QStringLiteral("7"));
    const QString g = view->gField()->text();
    // The click changes the colour while the red field has the focus. Red keeps its typed 7,
    // although green and hex are rewritten, hex in capitals.
    QTest::mouseClick(view->wheel(), Qt::LeftButton, {}, QPoint(200, 104));
    EXPECT_EQ(view->rField()->text(), QStringLiteral("7"));
    EXPECT_NE(view->gField()->text(), g);
    EXPECT_EQ(view->hexField()->text(), view->hexField()->text().toUpper());
    EXPECT_TRUE(view->rField()->hasFocus()); // the wheel does not take the focus
}

TEST_F(PickerFixture, HalfShowsRoundedDecimalAndTruncatedHex) {
    // 0.5 × 255 = 127.5, which rounds to 128 in the decimal field but is cut to 127, or 7F, in the
    // hex field.
    view->setRgb({0.5, 0.5, 0.5});
    EXPECT_EQ(view->rField()->text(), QStringLiteral("128"));
    EXPECT_EQ(view->hexField()->text(), QStringLiteral("7F7F7F"));
    EXPECT_TRUE(reports.empty()); // setColor never reports
}

TEST_F(PickerFixture, WheelAndBarPicksReportTheirColour) {
    view->setRgb({1, 1, 1});
    // (104, 104) is the wheel's centre, where saturation is 0. The next click lies 103 to the
    // right, where it is close to 1, so green nearly vanishes.
    QTest::mouseClick(view->wheel(), Qt::LeftButton, {}, QPoint(104, 104));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(view->hsv().sat, 0);
    QTest::mouseClick(view->wheel(), Qt::LeftButton, {}, QPoint(207, 104)); // hue 0 at the rim
    EXPECT_NEAR(reports.back()[0], 1, 1e-9);
    EXPECT_LT(reports.back()[1], 0.05);
    const int w = view->briBar()->width();
    QTest::mouseClick(view->briBar(), Qt::LeftButton, {}, QPoint(w / 2, 10));
    // Brightness runs over the bar's width less one pixel at each side. The halved width is an
    // integer in both the click and the formula, so odd widths agree too.
    EXPECT_NEAR(view->hsv().bri, (w / 2 - 1.0) / (w - 2.0), 1e-9);
    EXPECT_NEAR(view->wheel()->bri, view->hsv().bri, 0);
    EXPECT_NEAR(reports.back()[0], view->hsv().bri, 1e-4); // reported through a 16-bit QColor
}

TEST_F(PickerFixture, WellsTakeDropsApplyOnClickAndClearOnRightClick) {
    ColorWellView *well = view->wells()[3];
    ASSERT_FALSE(well->color);
    // An empty well ignores clicks.
    QTest::mouseClick(well, Qt::LeftButton);
    QTest::mouseClick(well, Qt::RightButton);
    EXPECT_TRUE(reports.empty());

    QMimeData mime;
    mime.setColorData(QColor(12, 34, 56));
    EXPECT_TRUE(dropOn(well, &mime));
    ASSERT_TRUE(well->color);
    ASSERT_TRUE(ColorWellsStore::slots_()[3]);
    // The component is compared exactly: the store keeps 12 / 255 in full, not a rounded decimal.
    EXPECT_EQ(ColorWellsStore::slots_()[3]->at(0), 12 / 255.0);

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Text carries no colour, so the drop is refused and the well stays empty.
    EXPECT_FALSE(dropOn(view->wells()[4], &text));
    EXPECT_FALSE(view->wells()[4]->color);

    QTest::mouseClick(well, Qt::LeftButton);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back(), (Rgb{12 / 255.0, 34 / 255.0, 56 / 255.0}));
    EXPECT_EQ(view->rField()->text(), QStringLiteral("12"));

    // A right click empties both the well on screen and its stored slot.
    QTest::mouseClick(well, Qt::RightButton);
    EXPECT_FALSE(well->color);
    EXPECT_FALSE(ColorWellsStore::slots_()[3]);
}

TEST(ColorPickerController, EditingIndexOverwritesThePresetInPlace) {
    // The button titles below are compared in Japanese, so the language is fixed for the length of
    // the test.
    test::SourceLanguage ja;
    // With the flag set the three stored presets are used as they are. Without it they would be
    // merged with the seeds, and index 1 would be another colour.
    Defaults::standard().setBool(ColorPresetStore::seedFlagKey, true);
    Defaults::standard().setArray(ColorPresetStore::presetsKey,
                                  nlohmann::json::parse("[[0,0,0],[0.5,0.5,0.5],[1,1,1]]"));
    ColorPickerController &c = ColorPickerController::shared();
    std::vector<QColor> got;
    c.present(QColor(255, 0, 0), true, 1, [&](const QColor &col) { got.push_back(col); });
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.picker()->saveBtn()->text(), QStringLiteral("上書き保存"));
    EXPECT_EQ(c.picker()->hexField()->text(), QStringLiteral("FF0000"));
    QTest::mouseClick(c.picker()->saveBtn(), Qt::LeftButton);
    const auto list = ColorPresetStore::rgbColors();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], (Rgb{1, 0, 0}));
    // Saving writes to the store and does not report a colour to the presenter.
    EXPECT_TRUE(got.empty());

    // Presenting again without an index drops the earlier one: the title is back to plain saving,
    // and the save below appends a fourth preset instead of overwriting number 1.
    c.present(QColor(0, 0, 255), false, std::nullopt, [](const QColor &) {});
    EXPECT_EQ(c.picker()->saveBtn()->text(), QStringLiteral("プリセットに保存"));
    EXPECT_TRUE(c.picker()->saveBtn()->isHidden());
    c.present(QColor(0, 0, 255), true, std::nullopt, [](const QColor &) {});
    QTest::mouseClick(c.picker()->saveBtn(), Qt::LeftButton);
    EXPECT_EQ(ColorPresetStore::rgbColors().size(), 4u);
    EXPECT_EQ(ColorPresetStore::rgbColors().back(), (Rgb{0, 0, 1}));
}
