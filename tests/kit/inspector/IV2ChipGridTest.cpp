// Chips in rows of a fixed number of columns; the chip's selection style and badges.
#include "kit/inspector/IV2ChipGrid.h"

#include "kit/inspector/IV2Chip.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(IV2ChipGrid, RowsOfColumns) {
    struct Case {
        int chips, columns;
        std::vector<int> rows;
    };
    const Case cases[] = {{7, 3, {3, 3, 1}}, {6, 3, {3, 3}}, {3, 0, {1, 1, 1}},
                          {2, -4, {1, 1}},   {0, 3, {}},     {4, 8, {4}}};
    for (const Case &c : cases) {
        IV2ChipGrid grid(268, c.columns);
        std::vector<IV2Chip *> chips;
        for (int i = 0; i < c.chips; ++i)
            chips.push_back(new IV2Chip(QString::number(i), QStringLiteral("影"), {}));
        grid.setChips(chips);
        EXPECT_EQ(grid.rowSizes(), c.rows) << c.chips << " chips in " << c.columns;
        if (!chips.empty()) {
            EXPECT_EQ(chips[0]->width(), int(IV2ChipGrid::chipWidth(268, c.columns)));
        }
    }
    EXPECT_DOUBLE_EQ(IV2ChipGrid::chipWidth(268, 3), (268 - 10) / 3.0);
    // Setting the same chips again keeps them alive in the new rows.
    IV2ChipGrid grid(268, 2);
    std::vector<IV2Chip *> chips{new IV2Chip("a", "a", {}), new IV2Chip("b", "b", {}),
                                 new IV2Chip("c", "c", {})};
    grid.setChips(chips);
    grid.setChips(chips);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid.rowSizes(), (std::vector<int>{2, 1}));
    EXPECT_TRUE(grid.isAncestorOf(chips[2]));
    // A chip left out outlives the rows it sat in, hidden on the grid until its owner deletes
    // it; a new column count lays the same chips out again, at the new width.
    grid.setChips({chips[0], chips[2]});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid.rowSizes(), (std::vector<int>{2}));
    EXPECT_EQ(chips[1]->parentWidget(), &grid);
    EXPECT_TRUE(chips[1]->isHidden());
    grid.setColumns(1);
    grid.setChips({chips[0], chips[2]});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(grid.rowSizes(), (std::vector<int>{1, 1}));
    EXPECT_EQ(chips[2]->width(), 268);
    EXPECT_FALSE(chips[2]->isHidden());
}

TEST(IV2Chip, SelectionStyleAndValue) {
    IV2Chip chip("shadow", QStringLiteral("影"), {});
    chip.resize(86, 56);
    int clicks = 0;
    chip.onClick = [&] { ++clicks; };
    chip.isSelectedChip = true;
    chip.showDot = true;
    chip.updateStyle();
    EXPECT_FALSE(chip.dot()->isHidden());
    QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(&chip);
    ASSERT_NE(ai, nullptr);
    ASSERT_NE(ai->valueInterface(), nullptr);
    EXPECT_EQ(ai->valueInterface()->currentValue().toInt(), 1);
    chip.isSelectedChip = false;
    EXPECT_EQ(ai->valueInterface()->currentValue().toInt(), 0);
    ASSERT_NE(ai->actionInterface(), nullptr);
    ai->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 1);
    chip.isSelectedChip = true;
    chip.updateStyle();
    // A disabled chip never shows the selected style: its grab shows no brand border.
    chip.setEnabled(false);
    const QImage disabled = chip.grab().toImage();
    chip.setEnabled(true);
    const QImage enabled = chip.grab().toImage();
    EXPECT_NE(disabled.pixel(43, 0), enabled.pixel(43, 0));
}
