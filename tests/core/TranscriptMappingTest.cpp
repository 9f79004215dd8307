/*
 * Checks how speech segments given in source time are placed on a timeline through a list of
 * clips. Each test hands segments, word runs, clips and a tolerance to TM::map, then compares the
 * pieces and the number of segments left unplaced. A clip is written as id, source start, source
 * end and timeline start, so a piece lands at timeline start plus its offset into the clip.
 */
#include "core/TranscriptMapping.h"

#include <gtest/gtest.h>

using namespace pictavo;
using TM = TranscriptMapping;

namespace {

constexpr double eps = 0.001;

// Word runs of one segment "hello big world" spoken from 5 to 7 s.
const std::vector<TM::Run> words = {{5.0, 5.6, "hello "}, {5.7, 6.3, "big "}, {6.4, 7.0, "world"}};

} // namespace

TEST(TranscriptMappingTest, WholeSegmentMovesToTimeline) {
    const auto r = TM::map({{5, 7, "hello big world", 0.9}}, words, {{3, 0, 60, 10}}, eps);
    ASSERT_EQ(r.mapped.size(), 1u);
    EXPECT_EQ(r.mapped[0], (TM::Mapped{15, 17, "hello big world", 0.9, 0, 5, 7, 3, false}));
    EXPECT_EQ(r.unmapped, 0);
}

TEST(TranscriptMappingTest, ClippedPiecesTakeTheirWordsOnly) {
    struct Case {
        const char *name;
        std::vector<TM::Clip> clips;
        std::vector<TM::Run> runs;
        std::vector<TM::Mapped> mapped;
        // Counts segments that gave no piece, not failed matches: two clips that both miss the one
        // segment still give 1.
        std::int64_t unmapped;
    } cases[] = {
        {"clip starts inside the segment",
         {{1, 6, 60, 0}},
         words,
         {{0, 1, "big world", std::nullopt, 0, 6, 7, 1, true}},
         0},
        {"without runs a clipped piece keeps the whole text",
         {{1, 6, 60, 0}},
         {},
         {{0, 1, "hello big world", std::nullopt, 0, 6, 7, 1, true}},
         0},
        {"a cut of no more than eps is not a cut",
         {{1, 5.0009765625, 60, 0}},
         words,
         {{0, 1.9990234375, "hello big world", std::nullopt, 0, 5.0009765625, 7, 1, false}},
         0},
        {"overlap of eps or less places nothing",
         {{1, 6.9995, 60, 0}, {2, 0, 5.001, 0}},
         words,
         {},
         1},
        {"clip whose runs all lie outside drops the piece", {{1, 5.0, 5.2, 100}}, words, {}, 1},
        {"the same range twice gives two pieces, ordered by timeline start",
         {{7, 0, 60, 30}, {8, 0, 60, 10}},
         words,
         {{15, 17, "hello big world", std::nullopt, 0, 5, 7, 8, false},
          {35, 37, "hello big world", std::nullopt, 0, 5, 7, 7, false}},
         0},
        {"a segment cut in two", // first half runs from 5 to 6, second half from 6 to 7
         {{1, 6, 7, 2}, {2, 0, 6, 0}},
         words,
         {{2, 3, "big world", std::nullopt, 0, 6, 7, 1, true},
          {5, 6, "hello ", std::nullopt, 0, 5, 6, 2, true}},
         0},
        {"no clips", {}, words, {}, 1},
    };
    for (const Case &c : cases) {
        // The expected words fit a rule by run midpoint. "big " runs from 5.7 to 6.3, midpoint
        // 6.0, so a clip starting at 6 takes it and one ending at 6 does not. With a clip ending
        // at 5.2, "hello " stays out, because its midpoint is 5.3.
        const auto r = TM::map({{5, 7, "hello big world", std::nullopt}}, c.runs, c.clips, eps);
        EXPECT_EQ(r.mapped, c.mapped) << c.name;
        EXPECT_EQ(r.unmapped, c.unmapped) << c.name;
    }
}

TEST(TranscriptMappingTest, EmptyTextPiecesAndStableOrder) {
    // A clipped segment without text is still placed, with empty text.
    auto r = TM::map({{5, 7, "", std::nullopt}}, {{0, 1, "zz"}}, {{1, 6, 60, 0}}, eps);
    // The only run lies outside the clip, which drops a piece that has text but not one whose
    // segment text is empty.
    ASSERT_EQ(r.mapped.size(), 1u);
    EXPECT_EQ(r.mapped[0].text, "");

    // Pieces starting together keep production order (segment order, then clip order), and
    // overlapping pieces are allowed.
    r = TM::map({{0, 2, "a", std::nullopt}, {10, 12, "b", std::nullopt}, {20, 30, "c", 0.5}}, {},
                {{1, 0, 2, 0}, {2, 10, 12, 0}, {3, 20, 30, 1}}, eps);
    ASSERT_EQ(r.mapped.size(), 3u);
    EXPECT_EQ(r.mapped[0].text, "a");
    EXPECT_EQ(r.mapped[1].text, "b");
    EXPECT_EQ(r.mapped[1].sourceSegmentIndex, 1);
    EXPECT_EQ(r.mapped[2].text, "c");
    EXPECT_EQ(r.mapped[2].conf, 0.5);
    EXPECT_EQ(r.unmapped, 0);

    // A run exactly at the clip's end belongs to the next clip (half-open range).
    r = TM::map({{0, 4, "x m y", std::nullopt}}, {{0, 2, "x"}, {1.5, 2.5, "m"}, {2, 4, "y"}},
                {{1, 0, 2, 0}, {2, 2, 4, 10}}, eps);
    // The run "m" has its midpoint at 2.0, where the first clip ends and the second starts. Run
    // texts are joined without a separator, hence "my".
    ASSERT_EQ(r.mapped.size(), 2u);
    EXPECT_EQ(r.mapped[0].text, "x");
    EXPECT_EQ(r.mapped[1].text, "my");
}
