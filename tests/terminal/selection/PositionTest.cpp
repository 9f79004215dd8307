// Positions order row first, then column, negative values included.
#include "terminal/support/Position.h"

#include <gtest/gtest.h>

using pictavo::term::Position;
using R = Position::compareResult;

TEST(Position, OrdersRowFirstThenColumn) {
    struct Case {
        Position a, b;
        R expected;
    };
    // Positions are written column first, yet {79, 4} comes before {0, 5}, because row 4 is above
    // row 5 whatever the columns say.
    const Case cases[] = {
        {{79, 4}, {0, 4}, R::after},  {{79, 4}, {0, 5}, R::before}, {{0, -1}, {0, 0}, R::before},
        {{3, 12}, {3, 12}, R::equal}, {{0, 5}, {79, 4}, R::after},  {{-2, 1}, {-1, 1}, R::before},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.debugDescription() + " vs " + c.b.debugDescription());
        EXPECT_EQ(Position::compare(c.a, c.b), c.expected);
        // The predicates and operator== must agree with compare, so exactly one of the three holds
        // for a pair.
        EXPECT_EQ(c.a.isBefore(c.b), c.expected == R::before);
        EXPECT_EQ(c.a.isAfter(c.b), c.expected == R::after);
        EXPECT_EQ(c.a == c.b, c.expected == R::equal);
    }
    EXPECT_EQ(Position({3, 12}).debugDescription(), "col=3 row=12");
}
