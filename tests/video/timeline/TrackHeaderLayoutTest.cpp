#include "video/timeline/TrackHeaderLayout.h"
#include "TimelineTestSupport.h"

namespace pictavo::test {
namespace {

using Rows = std::vector<TrackHeaderRow>;

TEST(TrackHeaderLayout, RowTopsFollowTheTimelineRuleAndDebugRowsReportThem) {
    const TrackHeaderLayout empty;
    EXPECT_DOUBLE_EQ(empty.contentH(), 35);
    EXPECT_TRUE(empty.cards().empty());
    EXPECT_TRUE(empty.debugRows().empty());

    // base video, an annotation with its own two sounds, a standalone audio clip.
    const TrackHeaderLayout l(
        Rows{headerRow(false, -1, "Movie", 40), headerRow(false, 2, "Arrow", 30),
             headerRow(true, -1002, "Arrow sound", 22, true),
             headerRow(true, -1002, "Arrow sound 2", 22, true), headerRow(true, 0, "Music", 26)});
    const std::vector<double> tops{35, 35 + 40 + 6, 81 + 30 + 1, 112 + 22 + 1, 135 + 22 + 6};
    EXPECT_EQ(l.rowY(), tops);
    EXPECT_DOUBLE_EQ(l.contentH(), 163 + 26 + 6);
    const std::vector<std::pair<int, int>> cards{{0, 1}, {1, 4}, {4, 5}};
    EXPECT_EQ(l.cards(), cards);

    const nlohmann::json rows = l.debugRows();
    ASSERT_EQ(rows.size(), 5u);
    const double gaps[] = {6, 1, 1, 6, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(rows[i]["y"].get<double>(), tops[i]) << i;
        EXPECT_EQ(rows[i]["h"].get<double>(), l.rows()[i].rowH) << i;
        EXPECT_EQ(rows[i]["gap"].get<double>(), gaps[i]) << i;
        EXPECT_EQ(rows[i]["isAudio"].get<bool>(), l.rows()[i].isAudio) << i;
        EXPECT_EQ(rows[i]["index"].get<int>(), l.rows()[i].index) << i;
    }
    EXPECT_EQ(rows[2]["label"], "Arrow sound");
}

TEST(TrackHeaderLayout, AnInSetAudioRowAfterAnAudioRowIsACardOfItsOwn) {
    const TrackHeaderLayout l(Rows{headerRow(true, 0, "A"), headerRow(true, -1003, "B", 30, true)});
    const std::vector<std::pair<int, int>> cards{{0, 1}, {1, 2}};
    EXPECT_EQ(l.cards(), cards);
    // The gap rule is the timeline's and does not look at cards.
    EXPECT_DOUBLE_EQ(l.rowY()[1], 35 + 30 + 1);
}

TEST(TrackHeaderLayout, AnchorRectIsTheFirstMatchingRowLessTheCardInset) {
    const TrackHeaderLayout l(
        Rows{headerRow(false, -1, "Movie", 40), headerRow(true, 0, "Music", 26)});
    EXPECT_EQ(l.anchorRect(true, 0, 200), QRectF(0, 81, 194, 26));
    EXPECT_EQ(l.anchorRect(false, -1, 180), QRectF(0, 35, 174, 40));
    EXPECT_FALSE(l.anchorRect(false, 0, 200));
    EXPECT_FALSE(l.anchorRect(true, -1, 200));
}

TEST(TrackHeaderLayout, RowsAreHitFromTopToBottomEdgeAndGapsHitNothing) {
    const TrackHeaderLayout l(Rows{headerRow(false, -1, "A", 30), headerRow(false, 1, "B", 30)});
    struct Case {
        double y;
        std::optional<int> row;
    } cases[] = {{34.9, std::nullopt}, {35, 0}, {65, 0},  {66, std::nullopt},
                 {70.9, std::nullopt}, {71, 1}, {101, 1}, {101.5, std::nullopt}};
    for (const Case &c : cases)
        EXPECT_EQ(l.rowAt(c.y), c.row) << c.y;
}

TEST(TrackHeaderLayout, BadgesByRowKind) {
    auto base = headerRow(false, -1, "Movie");
    base.muted = true;
    auto ann = headerRow(false, 3, "Text");
    ann.hidden = true;
    ann.locked = true;
    auto audio = headerRow(true, 0, "Music");
    audio.solo = true;
    using B = TrackHeaderBadge;
    EXPECT_EQ(TrackHeaderLayout::lineBadges(base), (std::vector<B>{{"M", true, 0}}));
    EXPECT_EQ(TrackHeaderLayout::lineBadges(ann),
              (std::vector<B>{{"eye", false, 0}, {"lock", true, 1}}));
    EXPECT_EQ(TrackHeaderLayout::lineBadges(audio),
              (std::vector<B>{{"M", false, 0}, {"S", true, 1}}));
}

TEST(TrackHeaderLayout, TheEyeBadgeIsHitFromTenPointsLeftToTwoShortOfItsRightEdge) {
    const double width = 200;
    const TrackHeaderLayout l(Rows{headerRow(false, 4, "Arrow", 30)});
    // Drawn on the full-width row: slot 0's square is 15 wide, its right edge 4 from the column's.
    const QRectF drawn = TrackHeaderLayout::badgeRect(QRectF(0, 35, width, 30), 0);
    EXPECT_EQ(drawn, QRectF(177, 42.5, 15, 15));
    const double midY = drawn.center().y();
    struct Case {
        double x;
        const char *hit;
    } cases[] = {
        {drawn.left() - 10, "eye"},     {drawn.left() - 10.01, "lock"}, // lock's area reaches here
        {drawn.right() - 2.01, "eye"},  {drawn.right() - 2, nullptr},
        {drawn.right() - 0.5, nullptr},
    };
    for (const Case &c : cases) {
        const auto hit = l.badgeHit(0, QPointF(c.x, midY), width);
        if (c.hit) {
            ASSERT_TRUE(hit) << c.x;
            EXPECT_EQ(hit->kind, c.hit) << c.x;
        } else {
            EXPECT_FALSE(hit) << c.x;
        }
    }
    // Four points above and below the drawn square.
    EXPECT_TRUE(l.badgeHit(0, QPointF(drawn.center().x() - 6, drawn.top() - 4), width));
    EXPECT_FALSE(l.badgeHit(0, QPointF(drawn.center().x() - 6, drawn.top() - 4.01), width));
    EXPECT_FALSE(l.badgeHit(0, QPointF(drawn.center().x() - 6, drawn.bottom() + 4), width));
}

TEST(TrackHeaderLayout, ReorderArithmeticCountsOnlyNonAudioRows) {
    // Rows: 0 base, 1 annotation, 2 its sound, 3 standalone audio, 4 annotation.
    const TrackHeaderLayout l(Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Ann"),
                                   headerRow(true, -1001, "Ann sound", 30, true),
                                   headerRow(true, 0, "Music"), headerRow(false, 2, "Text")});
    EXPECT_EQ(l.dragRowFor(2), 1);
    EXPECT_EQ(l.dragRowFor(3), 3);
    EXPECT_EQ(l.dragRowFor(4), 4);

    // The base row dropped past the end goes after all three non-audio rows.
    EXPECT_EQ(l.reorderPositions(0, l.count()), std::make_pair(0, 3));
    EXPECT_EQ(l.reorderPositions(0, 99), std::make_pair(0, 3));
    // A press without movement: to = from.
    EXPECT_EQ(l.reorderPositions(4, 4), std::make_pair(2, 2));
    EXPECT_EQ(l.reorderPositions(1, 1), std::make_pair(1, 1));
    // Audio rows are never reported.
    EXPECT_FALSE(l.reorderPositions(3, 0));

    // Insertion: the first non-audio row whose top half (with its gap) lies below the pointer.
    const double top4 = l.rowY()[4];
    EXPECT_EQ(l.insertionIndex(0), 0); // the header band still maps onto the rows under it
    // Row 1's gap is 1 (its own sound follows): half of 30 + 1.
    EXPECT_EQ(l.insertionIndex(l.rowY()[1] + 15.4), 1);
    EXPECT_EQ(l.insertionIndex(l.rowY()[1] + 15.6), 4); // skips the audio rows
    EXPECT_EQ(l.insertionIndex(top4 + 17.9), 4);
    EXPECT_EQ(l.insertionIndex(top4 + 18), 5);

    EXPECT_DOUBLE_EQ(l.dropLineY(0), 32);
    EXPECT_DOUBLE_EQ(l.dropLineY(-3), 32);
    EXPECT_DOUBLE_EQ(l.dropLineY(4), top4 - 3);
    EXPECT_DOUBLE_EQ(l.dropLineY(5), l.rowBottom(4) + 3);
}

TEST(TrackHeaderLayout, TheEndDropLineSkipsTrailingStandaloneAudioRows) {
    const TrackHeaderLayout l(Rows{headerRow(false, -1, "Movie"), headerRow(false, 1, "Ann"),
                                   headerRow(true, -1001, "Ann sound", 30, true),
                                   headerRow(true, 0, "Music"), headerRow(true, 1, "Voice")});
    EXPECT_DOUBLE_EQ(l.dropLineY(5), l.rowBottom(2) + 3);
    const TrackHeaderLayout onlyAudio(Rows{headerRow(true, 0, "Music")});
    EXPECT_DOUBLE_EQ(onlyAudio.dropLineY(1), 38);
}

} // namespace
} // namespace pictavo::test
