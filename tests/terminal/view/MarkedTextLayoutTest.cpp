#include "terminal/view/widget/MarkedTextLayout.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(MarkedTextLayout, PiecesAreCentredInTheirCells) {
    // Glyphs 6 points wide, wide ones 14.
    const auto measure = [](const QString &, bool wide) { return wide ? 14.0 : 6.0; };
    struct Case {
        const char *name;
        QString text;
        double slot;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"two wide", QString::fromUtf8("日本"), 32, {1, 17}},
        {"kana", QString::fromUtf8("にほん"), 48, {1, 17, 33}},
        {"narrow then wide", QString::fromUtf8("aあ"), 24, {1, 9}},
        // e and a combining accent are one piece in one cell.
        {"combining", QString::fromUtf8("e\xcc\x81x"), 16, {1, 9}},
    };
    for (const Case &c : cases) {
        const auto layout = MarkedTextLayout::of(c.text, 8, measure);
        EXPECT_EQ(layout.slotWidth, c.slot) << c.name;
        ASSERT_EQ(layout.pieces.size(), c.xs.size()) << c.name;
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(layout.pieces[i].x, c.xs[i]) << c.name << " piece " << i;
        EXPECT_EQ(layout.lead, c.xs[0]) << c.name;
    }
    // A glyph wider than its slot starts at the slot's edge.
    const auto wide = MarkedTextLayout::of("W", 8, [](const QString &, bool) { return 11.0; });
    EXPECT_EQ(wide.pieces[0].x, 0);
    EXPECT_EQ(MarkedTextLayout::of("ab", 0, measure).slotWidth, 0) << "cells not measured yet";
}
