/*
 * Checks which cells answer with a hyperlink payload, by feeding a linked stretch to a headless
 * terminal and asking cell by cell, including positions outside the buffer.
 */
#include "terminal/view/LinkPayload.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(LinkPayload, CellsOfALinkAnswerWithIt) {
    auto headless = HeadlessTerminal::create();
    // "ab" plain, then a linked wide character and a linked "c", then plain "d".
    headless->feed("ab\x1b]8;;https://example.org/x\x1b\\\xe4\xb8\x80"
                   "c\x1b]8;;\x1b\\d");
    Terminal &t = headless->terminal();
    // Rows are counted from the start of the buffer's lines, so the first screen row is yBase; -1
    // and the line count lie just outside.
    const std::int64_t row = t.activeBuffer().yBase();
    struct Case {
        std::int64_t col, row;
        bool linked;
    };
    const Case cases[] = {
        {1, row, false},  {2, row, true},
        {3, row, true}, // right half of the wide character
        {4, row, true},   {5, row, false},
        {-4, row, false}, // clamped to column 0
        {2, -1, false},   {2, t.activeBuffer().lines().count(), false},
    };
    for (const Case &c : cases) {
        const auto payload = LinkPayload::at(t, headless->hostLock(), Position{c.col, c.row});
        if (c.linked) {
            ASSERT_TRUE(payload) << c.col;
            // Looks for the URI inside the payload, which need not consist of the URI alone.
            EXPECT_NE(payload->find("https://example.org/x"), std::string::npos) << *payload;
        } else {
            EXPECT_FALSE(payload) << c.col << "," << c.row;
        }
    }
}
