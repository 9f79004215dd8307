/*
 * Checks how two drawn frames are compared to find the pixel bands to draw again, and how far the
 * quads of a row reach. The damage tests start from two equal ten-row frames, change one or both,
 * and compare the exact list of spans. Spans come out sorted by rising pixel row, counted from the
 * bottom. Row spans are set by hand here, while caret spans come from spanOf and so carry its
 * spare pixel.
 */
#include "terminal/view/gpu/FrameDamage.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// Ten rows of 20 pixels each, row 0 at the top (pixel rows 180-200), drawn at 100 × 200.
DrawnFrame tenRows() {
    DrawnFrame f;
    f.valid = true;
    f.drawable = QSize(100, 200);
    f.clearColor = QColor(30, 30, 30);
    f.generation = 3;
    // Neighbouring spans share a bound: row 0 is 180-200, row 1 is 160-180, row 9 is 0-20. Serials
    // run from 100 to 109, so the 500 and above set by the tests differ from each of them.
    for (std::int64_t r = 0; r < 10; ++r)
        f.rows[r] = DrawnRow{std::uint64_t(100 + r), {int(180 - 20 * r), int(200 - 20 * r)}};
    return f;
}

CursorDrawData caretAt(float x, float y) {
    CursorDrawData c;
    c.shape.push_back(ColorCell{{x, y}, {8, 20}, {1, 0.8f, 0.2f, 1}});
    return c;
}

void setCaret(DrawnFrame &f, CursorDrawData c) {
    // Measured before the move, which may leave c without its shape.
    f.cursorSpan = spanOf(c);
    f.cursor = std::move(c);
}

// What must be drawn again between two frames drawn into the same framebuffer: nothing for the
// same frame, the old and new reach of a changed row (a tall glyph included), both places of a
// moved caret, and the whole drawable when the framebuffer cannot be trusted or everything
// around the rows changed.
TEST(FrameDamage, SpansCoverWhatChangedAndOnlyThat) {
    using Spans = std::vector<PixelSpan>;
    struct Case {
        const char *name;
        std::function<void(DrawnFrame &before, DrawnFrame &after)> change;
        Spans expected;
    };
    const Spans whole{{0, 200}};
    const std::vector<Case> cases{
        {"unchanged", [](DrawnFrame &, DrawnFrame &) {}, {}},
        {"never drawn", [](DrawnFrame &b, DrawnFrame &) { b.valid = false; }, whole},
        {"resized", [](DrawnFrame &, DrawnFrame &a) { a.drawable = QSize(100, 220); }, {{0, 220}}},
        {"new clear colour", [](DrawnFrame &, DrawnFrame &a) { a.clearColor = QColor(0, 0, 0); },
         whole},
        {"rows dropped at once", [](DrawnFrame &, DrawnFrame &a) { a.generation = 4; }, whole},
        {"one row rebuilt",
         [](DrawnFrame &, DrawnFrame &a) { a.rows[2].serial = 500; },
         {{140, 160}}},
        {"rebuilt row now reaching into the next",
         [](DrawnFrame &, DrawnFrame &a) {
             // Row 2 sits at 140-160, so 130 reaches ten pixels down into row 3.
             a.rows[2] = {500, {130, 160}};
         },
         {{130, 160}}},
        {"rebuilt row that reached into the next before",
         [](DrawnFrame &b, DrawnFrame &a) {
             // The new span is 140-160, yet the old pixels at 130-140 and 160-162 must be cleared
             // too.
             b.rows[2].span = {130, 162};
             a.rows[2].serial = 500;
         },
         {{130, 162}}},
        {"a row gone", [](DrawnFrame &, DrawnFrame &a) { a.rows.erase(9); }, {{0, 20}}},
        {"a row new", [](DrawnFrame &b, DrawnFrame &) { b.rows.erase(0); }, {{180, 200}}},
        {"neighbour rows merge",
         [](DrawnFrame &, DrawnFrame &a) {
             a.rows[3].serial = 500;
             a.rows[4].serial = 501;
         },
         {{100, 140}}},
        {"apart rows stay apart",
         [](DrawnFrame &, DrawnFrame &a) {
             a.rows[0].serial = 500;
             a.rows[9].serial = 501;
         },
         {{0, 20}, {180, 200}}},
        {"caret moved",
         [](DrawnFrame &b, DrawnFrame &a) {
             // The caret covers 180-200; a spare pixel on each side makes 179-201, cut to the
             // drawable's 200. At 100 nothing is cut, giving 99-121.
             setCaret(b, caretAt(8, 180));
             setCaret(a, caretAt(8, 100));
         },
         {{99, 121}, {179, 200}}},
        {"caret same",
         [](DrawnFrame &b, DrawnFrame &a) {
             setCaret(b, caretAt(8, 180));
             setCaret(a, caretAt(8, 180));
         },
         {}},
        {"caret hidden",
         [](DrawnFrame &b, DrawnFrame &) { setCaret(b, caretAt(16, 40)); },
         {{39, 61}}},
        {"four bands stay four",
         [](DrawnFrame &, DrawnFrame &a) {
             // Rows 5 and 6 touch at pixel 80 and form 60-100, so five rows make four bands, which
             // the default limit leaves apart.
             for (std::int64_t r : {0, 2, 5, 6, 9})
                 a.rows[r].serial = 600 + std::uint64_t(r);
         },
         {{0, 20}, {60, 100}, {140, 160}, {180, 200}}},
    };
    for (const Case &c : cases) {
        // Built anew for each case, so no change carries over into the next.
        DrawnFrame before = tenRows(), after = tenRows();
        c.change(before, after);
        EXPECT_EQ(damagedSpans(before, after), c.expected) << c.name;
    }
}

TEST(FrameDamage, ManyBandsJoinTheClosestFirst) {
    DrawnFrame before = tenRows(), after = tenRows();
    for (std::int64_t r : {0, 2, 4, 5, 9})
        after.rows[r].serial = 700 + std::uint64_t(r);
    // Bands 0-20, 80-120, 140-160, 180-200: gaps 60, 20, 20; joined twice at most 2 remain.
    const std::vector<PixelSpan> two{{0, 20}, {80, 200}};
    EXPECT_EQ(damagedSpans(before, after, 2), two);
    const std::vector<PixelSpan> one{{0, 200}};
    // With one span allowed the gap of 60 is closed as well, at the price of drawing unchanged
    // rows again.
    EXPECT_EQ(damagedSpans(before, after, 1), one);
}

TEST(FrameDamage, SpanOfRowReachesEveryQuadWithAPixelToSpare) {
    RowDrawData row;
    row.backgroundCells.push_back(ColorCell{{0, 100}, {8, 20}, {1, 1, 1, 1}});
    EXPECT_EQ(spanOf(row), (PixelSpan{99, 121}));
    // A glyph hanging below its row, and a picture above it.
    row.glyphCellsGray.push_back(TextCell{{0, 95.5f}, {8, 10}, {0, 0}, {1, 1}, {1, 1, 1, 1}});
    row.overImages.push_back(ImageQuad{QImage(), TextCell{{0, 110}, {8, 30.2f}, {}, {}, {}}});
    // Fractions round outward, then the spare pixel is added: 95.5 goes to 95 and 94, and the
    // picture's end at 140.2 goes to 141 and 142.
    EXPECT_EQ(spanOf(row), (PixelSpan{94, 142}));
    EXPECT_TRUE(spanOf(RowDrawData{}).empty());
}

} // namespace
