/*
 * Checks which annotation and key segment EasingSection::plan chooses from the mode, the
 * selection, a timeline key and a remembered segment, and the layout key made from that choice.
 */
#include "editor/video/EasingSection.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// The keys sit at 0, 1, 2 and so on; n keys bound n - 1 segments.
Annotation withKeys(std::size_t n) {
    Annotation a(Tool::rect, {0, 0}, {40, 40}, Color::rgba(1, 0, 0));
    for (std::size_t k = 0; k < n; ++k) {
        AnimKeyframe key;
        key.t = double(k);
        a.animKeys.push_back(key);
    }
    return a;
}

TEST(EasingSection, ThePlanShowsTwoKeysOrMoreAndHoldsTheSegment) {
    const std::vector<Annotation> list{withKeys(1), withKeys(2), withKeys(4)};
    using Key = EasingSection::KeyRef;
    // The segment is clamped to the last one: key 3 of four gives segment 2, and segment 5 with
    // two keys gives 0. A timeline key overrides the selection. A stale index stays as the target,
    // 9 in a list of three, so shown must be checked before the target is used.
    const struct {
        const char *what;
        bool video;
        std::set<std::int64_t> selection;
        std::optional<Key> key;
        std::int64_t segment;
        bool shown;
        std::int64_t target, expected;
    } cases[] = {
        {"one key", true, {0}, std::nullopt, 0, false, 0, 0},
        {"two keys from segment 5", true, {1}, std::nullopt, 5, true, 1, 0},
        {"the last key clamps", true, {}, Key{2, 3}, 0, true, 2, 2},
        {"the timeline's key wins", true, {1}, Key{2, 1}, 0, true, 2, 1},
        {"image mode", false, {2}, std::nullopt, 1, false, -1, 0},
        {"two selected", true, {1, 2}, std::nullopt, 1, false, -1, 0},
        {"a stale index", true, {9}, std::nullopt, 1, false, 9, 0},
    };
    for (const auto &c : cases) {
        const auto p = EasingSection::plan(c.video, list, c.selection, c.key, c.segment);
        EXPECT_EQ(p.shown, c.shown) << c.what;
        EXPECT_EQ(p.target, c.target) << c.what;
        EXPECT_EQ(p.segment, c.expected) << c.what;
    }
    const auto shown = EasingSection::plan(true, list, {2}, std::nullopt, 0);
    // Shown, target and key count; the segment is not part of it.
    EXPECT_EQ(shown.layoutKey(), QStringLiteral("true|2|4"));
    EXPECT_EQ(EasingSection::plan(false, list, {}, std::nullopt, 0).layoutKey(),
              QStringLiteral("false|-1|0"));
}

} // namespace
} // namespace pictavo
