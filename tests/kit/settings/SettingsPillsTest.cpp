/*
 * Checks how the settings controls read and write a value that belongs to their owner. The
 * dropdown and the segmented control take a getter and a setter, and the tests watch the setter to
 * tell a user's choice from a mere refresh. The remaining tests cover the dark-palette threshold
 * and a pill button whose action can be replaced.
 */
#include "kit/settings/SettingsPills.h"
#include "kit/settings/PillTheme.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(SettingsPillsTest, DropdownShowsTheBoundOptionOrNothing) {
    QString stored = QStringLiteral("jpeg");
    std::vector<QString> writes;
    PVDropdown<QString> d(
        {{QStringLiteral("png"), QStringLiteral("PNG")},
         {QStringLiteral("jpeg"), QStringLiteral("JPEG")}},
        [&] { return stored; },
        [&](const QString &v) {
            writes.push_back(v);
            stored = v;
        });
    EXPECT_EQ(d.text(), QStringLiteral("JPEG"));
    // The value changes behind the control's back, so `refresh` is needed before the text follows.
    stored = QStringLiteral("webp");
    d.refresh();
    EXPECT_EQ(d.text(), QString()) << "a missing value shows an empty title";
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(d.menu());
    for (QAction *a : menu->actions())
        EXPECT_FALSE(a->isChecked());
    d.picked(5);
    EXPECT_TRUE(writes.empty()) << "an index outside the options is ignored";
    menu->actions()[0]->trigger();
    EXPECT_EQ(writes, std::vector<QString>{QStringLiteral("png")});
    EXPECT_EQ(d.text(), QStringLiteral("PNG"));
}

// With three segments a bound 7 shows as index 2, and the owner's value is left alone.
TEST(SettingsPillsTest, SegmentedClampsWithoutWritingBack) {
    int bound = 7;
    std::vector<int> writes;
    PVSegmented seg(
        {QStringLiteral("star"), QStringLiteral("heart"), QStringLiteral("bolt")}, {}, 90, 24,
        [&] { return bound; }, [&](int i) { writes.push_back(i); });
    EXPECT_EQ(seg.selectedIndex(), 2);
    EXPECT_TRUE(writes.empty());
    seg.show();
    // Segments are 90 / 3 = 30 wide, so x = 30 already belongs to segment 1.
    QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(30, 12)); // the 0|1 boundary
    EXPECT_EQ(writes, std::vector<int>{1});
    // `bound` is still 7, so staying silent here depends on the selection the control keeps
    // itself.
    QTest::mouseClick(&seg, Qt::LeftButton, {}, QPoint(45, 12));
    EXPECT_EQ(writes.size(), 1u) << "the selected segment's click writes nothing";
}

// The threshold lies between grey 127, dark, and grey 128, light.
TEST(SettingsPillsTest, DarknessFollowsTheWindowColour) {
    QPalette dark, light;
    dark.setColor(QPalette::Window, QColor(127, 127, 127));
    light.setColor(QPalette::Window, QColor(128, 128, 128));
    EXPECT_TRUE(PillTheme::isDark(dark));
    EXPECT_FALSE(PillTheme::isDark(light));
}

TEST(SettingsPillsTest, PillButtonKeepsItsFirstTitle) {
    int first = 0, second = 0;
    PVPillButton b(QStringLiteral("Open"), true, [&] { ++first; });
    b.click();
    // Replaces the action rather than adding one: the second click leaves `first` at 1.
    b.setAction([&] { ++second; });
    b.click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(b.text(), QStringLiteral("Open"));
    EXPECT_GE(b.sizeHint().width(), b.fontMetrics().horizontalAdvance(QStringLiteral("Open")) + 24);
}
