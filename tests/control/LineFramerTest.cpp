#include "control/server/LineFramer.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(LineFramerTest, SplitsLinesAcrossReads) {
    struct Case {
        const char *name;
        std::vector<std::string> reads;
        std::vector<std::string> lines;
        std::size_t pending;
    } cases[] = {
        {"split over three reads", {"{\"cmd\"", ":\"pi", "ng\"}\n"}, {"{\"cmd\":\"ping\"}"}, 0},
        {"three in one read", {"a\nb\nc\n"}, {"a", "b", "c"}, 0},
        {"carriage return kept", {"x\r\n"}, {"x\r"}, 0},
        {"bare line feed", {"\n"}, {""}, 0},
        {"tail stays pending", {"a\nbc"}, {"a"}, 2},
        {"tail completed later", {"a\nbc", "d\n"}, {"a", "bcd"}, 0},
    };
    for (const Case &c : cases) {
        LineFramer framer;
        std::vector<std::string> lines;
        for (const auto &r : c.reads) {
            auto result = framer.feed(r);
            EXPECT_FALSE(result.oversize) << c.name;
            lines.insert(lines.end(), result.lines.begin(), result.lines.end());
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        EXPECT_EQ(framer.pending(), c.pending) << c.name;
    }
}

TEST(LineFramerTest, OversizeOnlyWithoutAnyLineFeed) {
    LineFramer framer;
    const std::string chunk(65536, 'a');
    for (std::size_t i = 0; i < LineFramer::maxPending / chunk.size(); ++i)
        ASSERT_FALSE(framer.feed(chunk).oversize);
    EXPECT_EQ(framer.pending(), LineFramer::maxPending); // exactly the limit stays pending
    EXPECT_TRUE(framer.feed("b").oversize);

    // A longer line whose line feed comes in the read that passes the limit is still a line.
    LineFramer second;
    for (std::size_t i = 0; i < LineFramer::maxPending / chunk.size(); ++i)
        ASSERT_FALSE(second.feed(chunk).oversize);
    const auto r = second.feed("xy\n");
    EXPECT_FALSE(r.oversize);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].size(), LineFramer::maxPending + 2);
}

} // namespace
} // namespace pictavo
