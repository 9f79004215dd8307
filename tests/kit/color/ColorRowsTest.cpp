/*
 * Checks the small controls that show a colour and open a chooser: the row with a title and a
 * pill, the button with a popover of swatches, and the swatch grid with a hex field. The tests act
 * on the controls and then read the fill, ring or text and the list of reported colours. Picking
 * reports even when the colour is already the current one, whereas setColor() on the button is
 * silent.
 */
#include "kit/color/stores/ColorPalettes.h"
#include "kit/color/swatches/ColorControl.h"
#include "kit/color/swatches/ColorWellButton.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/theme/EditorTheme.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(ColorWellRow, GradientNeedsTwoColoursElseSolidOrGrey) {
    ColorWellRow row(QStringLiteral("塗り"), 268);
    EXPECT_EQ(row.height(), 40);
    // One gradient colour is not enough, so the solid red wins. With neither a solid nor a
    // gradient the swatch falls back to mid grey.
    row.update(QStringLiteral("単色"), QColor(Qt::red), std::vector<QColor>{Qt::blue});
    EXPECT_FALSE(row.swatch()->showsGradient());
    EXPECT_EQ(row.swatch()->fill(), QColor(Qt::red));
    row.update(QStringLiteral("単色"), std::nullopt, std::nullopt);
    EXPECT_EQ(row.swatch()->fill(), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    row.update(QStringLiteral("グラデーション"), std::nullopt,
               std::vector<QColor>{Qt::blue, Qt::green});
    EXPECT_TRUE(row.swatch()->showsGradient());
}

TEST(ColorWellRow, ClicksAnywhereOpenOnceAndDisabledRowsIgnoreThem) {
    QWidget window;
    auto *row = new ColorWellRow(QStringLiteral("塗り"), 268, &window);
    int opened = 0;
    row->onOpen = [&] { ++opened; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const QPoint at : {QPoint(20, 20), QPoint(250, 20)}) { // title, pill
        // mouseClick sends its event straight to the row, so childAt checks separately that a real
        // pointer would reach the row and not a label or swatch on top of it.
        EXPECT_EQ(window.childAt(row->mapTo(&window, at)), row) << at.x();
        QTest::mouseClick(row, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(opened, 2);

    row->setActive(true);
    QColor accent = EditorTheme::accent();
    accent.setAlphaF(0.18f);
    EXPECT_EQ(row->backgroundColor(), accent);
    row->setEnabled(false);
    // The disabled fill takes precedence over the active tint, but the active border stays.
    EXPECT_EQ(row->backgroundColor(), EditorTheme::disabledFill());
    EXPECT_EQ(row->borderWidth(), 1);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(opened, 2);
    row->setEnabled(true);
    row->setActive(false);
    // The pointer may happen to rest over the window during the test, so either resting colour is
    // accepted.
    EXPECT_EQ(row->backgroundColor(),
              row->isHovered() ? EditorTheme::hover() : EditorTheme::card());
    EXPECT_EQ(row->borderWidth(), 0);
}

TEST(ColorWellButton, EmptyListStartsRedAndPickingTheCurrentColourStillReports) {
    ColorWellButton empty({}, [](const QColor &) {});
    EXPECT_EQ(empty.currentColor(), ColorPalettes::systemRed());
    empty.togglePopover();
    ASSERT_NE(empty.popover(), nullptr);
    // Swatches are 26 wide with a gap of 6 around each, so n of them need 26n + 6(n + 1): 6 for
    // none and 70 for two.
    EXPECT_EQ(empty.popover()->size(), QSize(6, 38));
    EXPECT_TRUE(empty.popover()->findChildren<QToolButton *>().isEmpty());
    empty.togglePopover();

    std::vector<QColor> picked;
    ColorWellButton b({{QStringLiteral("赤"), Qt::red}, {QStringLiteral("青"), Qt::blue}},
                      [&](const QColor &c) { picked.push_back(c); });
    b.togglePopover();
    ASSERT_NE(b.popover(), nullptr);
    EXPECT_EQ(b.popover()->size(), QSize(2 * 26 + 3 * 6, 38));
    const auto buttons = b.popover()->findChildren<QToolButton *>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->click(); // red, already current
    EXPECT_EQ(picked, (std::vector<QColor>{Qt::red}));
    b.togglePopover();
    // The buttons are looked up again after the popover is reopened, not kept from the first time.
    b.popover()->findChildren<QToolButton *>()[1]->click();
    EXPECT_EQ(b.currentColor(), QColor(Qt::blue));
    // The count below stays at 2, as this change comes from code and not from a pick.
    b.setColor(Qt::green);
    EXPECT_EQ(picked.size(), 2u);
}

TEST(ColorControl, SwatchesHexAndPanelReportAndRing) {
    std::vector<QColor> picked;
    ColorControl c(QColor(0x18, 0x18, 0x1c), [&](const QColor &col) { picked.push_back(col); });
    ASSERT_EQ(c.swatchButtons().size(), 20u);
    // The starting colour is that of swatch 0, so the ring begins there and moves to swatch 3 with
    // the pick.
    EXPECT_EQ(c.swatchButtons()[0]->property("ringWidth").toDouble(), 2.5);
    c.swatchClicked(3);
    EXPECT_EQ(picked.back(), QColor(0xff, 0x45, 0x3a));
    EXPECT_EQ(c.hexField()->text(), QStringLiteral("#FF453A"));
    EXPECT_EQ(c.swatchButtons()[3]->property("ringWidth").toDouble(), 2.5);
    EXPECT_EQ(c.swatchButtons()[0]->property("ringWidth").toDouble(), 0);

    // setText() alone commits nothing; the commit handler is called by hand. Text that is no
    // colour falls back to the system red and is still reported.
    c.hexField()->setText(QStringLiteral("nonsense"));
    c.hexCommitted();
    EXPECT_EQ(picked.back(), ColorPalettes::systemRed());
    c.panelChanged(QColor(1, 2, 3));
    EXPECT_EQ(c.hexField()->text(), QStringLiteral("#010203"));
    // One report each for the swatch, the hex commit and the panel.
    EXPECT_EQ(picked.size(), 3u);
}
