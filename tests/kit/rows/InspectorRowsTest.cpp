/*
 * Checks the helpers that build the inspector's rows: grids, toggle rows, dividers, labelled
 * controls and tab rows. Most of them return a new widget that the test owns through a unique_ptr,
 * with the controls passed in becoming part of it. The tests then read the result back through
 * rowSizes, child lookups and fixed widths, without showing anything.
 */
#include "kit/rows/InspectorRows.h"
#include "kit/accordion/AccordionHeaderView.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/inspector/IV2Seg.h"
#include "kit/rows/InspectorSwitch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace pictavo {
namespace {

// The widgets have no parent, so nothing owns them until a row takes them in.
std::vector<QWidget *> views(int n) {
    std::vector<QWidget *> out;
    for (int i = 0; i < n; ++i)
        out.push_back(new QWidget);
    return out;
}

TEST(InspectorRows, GridsAndPresetRowsCutRunsInOrder) {
    struct Case {
        int count, perRow;
        std::vector<int> rows;
    } cases[] = {{7, 3, {3, 3, 1}}, {6, 3, {3, 3}}, {0, 3, {}}, {2, 0, {1, 1}}};
    // Seven views at 3 per row give 3, 3 and 1, while six leave no empty row behind. A row length
    // of 0 is treated as 1, so two views make two rows.
    for (const Case &c : cases) {
        std::unique_ptr<QWidget> grid(InspectorRows::grid(views(c.count), c.perRow));
        EXPECT_EQ(InspectorRows::rowSizes(grid.get()), c.rows) << c.count << "/" << c.perRow;
    }
    QWidget stack;
    auto *l = new QVBoxLayout(&stack);
    // Preset rows hold five: 12 views give 5, 5 and 2.
    InspectorRows::appendPresetRows(views(12), l);
    EXPECT_EQ(InspectorRows::rowSizes(&stack), (std::vector<int>{5, 5, 2}));
    // An empty list adds nothing to the layout, not even an empty row, so the count stays at the
    // three rows from before.
    InspectorRows::appendPresetRows({}, l);
    EXPECT_EQ(l->count(), 3);
}

TEST(InspectorRows, SegmentTooltipsStopAtTheSegmentCount) {
    IV2Seg seg;
    seg.setSegmentCount(2);
    seg.setSegmentToolTip(QStringLiteral("kept"), 1);
    // A list shorter than the control changes just the segments it covers, so the second tooltip
    // stays. In the longer list below, the third entry has no segment and is dropped.
    InspectorRows::setSegmentTooltips(&seg, {QStringLiteral("a")});
    EXPECT_EQ(seg.segmentToolTip(0), QStringLiteral("a"));
    EXPECT_EQ(seg.segmentToolTip(1), QStringLiteral("kept"));
    InspectorRows::setSegmentTooltips(&seg, {"x", "y", "z"});
    EXPECT_EQ(seg.segmentToolTip(1), QStringLiteral("y"));
    EXPECT_TRUE(seg.segmentToolTip(2).isEmpty());
}

TEST(InspectorRows, ToggleRowsSetTooltipsOnlyWhenGiven) {
    for (bool withTip : {false, true}) {
        auto *sw = new InspectorSwitch;
        std::unique_ptr<QWidget> row(InspectorRows::smallToggleRow(
            QStringLiteral("有効"), sw,
            withTip ? std::optional<QString>(QStringLiteral("tip")) : std::nullopt));
        auto *label = row->findChild<QLabel *>();
        ASSERT_NE(label, nullptr);
        // The label and the switch get the same treatment, so the tip shows over either part of
        // the row.
        EXPECT_EQ(label->toolTip().isEmpty(), !withTip);
        EXPECT_EQ(sw->toolTip().isEmpty(), !withTip);
        EXPECT_EQ(row->width(), InspectorRows::rowWidth);
    }
}

TEST(InspectorRows, RelabelAndEnableSections) {
    std::unique_ptr<QWidget> divider(InspectorRows::labeledDivider(QStringLiteral("塗り")));
    InspectorRows::relabelDivider(divider.get(), QStringLiteral("線"));
    EXPECT_EQ(divider->findChild<QLabel *>()->text().isEmpty(), false);
    EXPECT_NE(divider->findChild<QLabel *>()->text(), QStringLiteral("塗り"));
    // relabelDivider takes an accordion header as well as a plain divider. For a header the
    // accessible name has to follow the visible title, or a screen reader would announce the old
    // one.
    AccordionHeaderView header(QStringLiteral("塗り"), 268, 12);
    InspectorRows::relabelDivider(&header, QStringLiteral("枠線"));
    EXPECT_EQ(header.accessibleName(), header.titleLabel()->text());
    InspectorRows::relabelDivider(nullptr, QStringLiteral("x")); // nothing happens

    std::unique_ptr<QWidget> row(
        InspectorRows::labelRow(QStringLiteral("縦書き"), new InspectorSwitch));
    // Disabling a section does two things: it records the dimming, 0.4, in the `sectionAlpha`
    // property and disables the controls inside. Enabling has to undo both.
    InspectorRows::setSectionEnabled(row.get(), false);
    EXPECT_DOUBLE_EQ(row->property("sectionAlpha").toDouble(), 0.4);
    EXPECT_FALSE(row->findChild<InspectorSwitch *>()->isEnabled());
    InspectorRows::setSectionEnabled(row.get(), true);
    EXPECT_DOUBLE_EQ(row->property("sectionAlpha").toDouble(), 1.0);
    EXPECT_TRUE(row->findChild<InspectorSwitch *>()->isEnabled());
}

TEST(InspectorRows, TabRowsSpanTheColumn) {
    auto *panel = new QWidget;
    std::unique_ptr<QWidget> labelled(
        InspectorRows::labeledControlRow(QStringLiteral("下線"), panel));
    EXPECT_EQ(panel->width(), InspectorRows::rowWidth);
    auto *tabs = new BubbleTabPanel;
    std::unique_ptr<QWidget> tabRow(InspectorRows::bubbleTabRow(tabs));
    EXPECT_EQ(tabRow->size(), QSize(InspectorRows::panelWidth, 48));
    EXPECT_EQ(tabs->geometry(), QRect(0, 0, InspectorRows::panelWidth, 48));
    EXPECT_FALSE(InspectorRows::bubbleTabIcon(QStringLiteral("no.such.symbol.anywhere")).isNull());
    EXPECT_EQ(InspectorRows::bubbleTabIcon(QStringLiteral("no.such.symbol.anywhere")).toImage(),
              InspectorRows::bubbleTabIcon(QStringLiteral("questionmark")).toImage())
        << "an unknown symbol shows the question mark";
    // A known symbol must differ from the question mark; otherwise the equality above would also
    // hold if every name gave the same picture.
    EXPECT_NE(InspectorRows::bubbleTabIcon(QStringLiteral("scope")).toImage(),
              InspectorRows::bubbleTabIcon(QStringLiteral("questionmark")).toImage());
}

} // namespace
} // namespace pictavo
