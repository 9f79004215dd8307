/*
 * Checks the keyframe bar's pure functions with tables of key times and playhead times. The
 * counter and the arrows share one idea, that a key close enough to the playhead counts as being
 * under it, and both accept keys in any order.
 */
#include "editor/video/KeyframeBarModel.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Times = std::vector<double>;

// The reach of a key lies between 0.032 and 0.034 s: 0.968 still names key 1, while 0.966 names
// none and shows a dash.
TEST(KeyframeBarModel, TheCounterNamesTheKeyUnderThePlayhead) {
    const struct {
        Times times;
        double t;
        const char *text;
    } cases[] = {
        {{}, 4, "0"},
        {{1, 2, 3}, 2.02, "2 / 3"},
        {{3, 1, 2}, 2.02, "2 / 3"}, // counted in time order
        {{1, 2, 3}, 2.04, "– / 3"},
        {{1, 2, 3}, 0.968, "1 / 3"},
        {{1, 2, 3}, 0.966, "– / 3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyframeBarModel::counterText(c.times, c.t), QString::fromUtf8(c.text)) << c.t;
}

// Rounding comes first and cutting second: 12.399 becomes 12.40 and shows .4, while 12.35 stays
// and shows .3. So 59.995 carries into the next minute.
TEST(KeyframeBarModel, TheTimeCodeRoundsToHundredthsAndShowsTenths) {
    const struct {
        double t;
        const char *code;
    } cases[] = {
        {75.36, "01:15.3"},  {-3, "00:00.0"},    {0, "00:00.0"},
        {59.995, "01:00.0"}, {0.005, "00:00.0"}, {6000, "100:00.0"},
        {12.349, "00:12.3"}, {12.35, "00:12.3"}, {12.399, "00:12.4"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyframeBarModel::timeCode(c.t), QString::fromLatin1(c.code)) << c.t;
}

TEST(KeyframeBarModel, TheArrowsSkipTheKeyUnderThePlayheadAndNeverWrap) {
    const Times keys{3, 1, 2};
    EXPECT_EQ(KeyframeBarModel::previousKey(keys, 2.02), 1.0);
    EXPECT_EQ(KeyframeBarModel::nextKey(keys, 2.02), 3.0);
    EXPECT_EQ(KeyframeBarModel::nextKey(keys, 3.0), std::nullopt);
    EXPECT_EQ(KeyframeBarModel::previousKey(keys, 1.0), std::nullopt);
    // At 1.04 the key at 1 is out of reach, so it counts as an earlier key and not as the current
    // one.
    EXPECT_EQ(KeyframeBarModel::previousKey(keys, 1.04), 1.0);
    EXPECT_EQ(KeyframeBarModel::nextKey({}, 0), std::nullopt);
}

TEST(KeyframeBarModel, TheDiamondTableKeysTwentyTwoSliders) {
    const auto &table = KeyframeBarModel::diamondTable();
    ASSERT_EQ(table.size(), 22u);
    // A set drops repeats, so its size matches the table's only if no slider appears twice.
    std::set<std::string> sliders;
    for (const auto &d : table)
        sliders.insert(d.slider);
    EXPECT_EQ(sliders.size(), 22u) << "each slider once";
    EXPECT_EQ(sliders.count("widthEndLS"), 0u) << "the end width carries no diamond";
}

} // namespace
} // namespace pictavo
