/*
 * Checks which columns of a given row a selection covers, for selections dragged in either
 * direction and over one or several rows.
 */
#include "terminal/view/SelectionSnapshot.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

TEST(SelectionSnapshot, ColumnsSelectedOnEachRow) {
    using Range = std::optional<std::pair<std::int64_t, std::int64_t>>;
    struct Case {
        const char *name;
        Position start, end;
        std::int64_t row, n;
        Range expected;
    };
    // Positions are column then row, and the result excludes its end: 2 to 5 selects columns 2, 3
    // and 4. The last column is the exception, since an end at 79 of 80 gives 80 and so includes
    // it. A range that would hold no columns is reported as nullopt, not as an empty pair.
    const Case cases[] = {
        {"backwards on one row", {5, 2}, {2, 2}, 2, 80, std::pair{2, 5}},
        {"forwards on one row", {2, 2}, {5, 2}, 2, 80, std::pair{2, 5}},
        {"into the last column", {70, 1}, {79, 1}, 1, 80, std::pair{70, 80}},
        {"back from the last column", {79, 1}, {70, 1}, 1, 80, std::pair{70, 80}},
        {"empty", {4, 1}, {4, 1}, 1, 80, std::nullopt},
        {"other row", {2, 2}, {5, 2}, 3, 80, std::nullopt},
        {"first of three rows", {10, 3}, {4, 5}, 3, 80, std::pair{10, 80}},
        {"middle row", {10, 3}, {4, 5}, 4, 80, std::pair{0, 80}},
        {"last row", {10, 3}, {4, 5}, 5, 80, std::pair{0, 4}},
        {"upwards, top row", {4, 5}, {10, 3}, 3, 80, std::pair{10, 80}},
        {"upwards, bottom row", {4, 5}, {10, 3}, 5, 80, std::pair{0, 4}},
        {"below", {10, 3}, {4, 5}, 6, 80, std::nullopt},
        {"row drawn narrower", {10, 3}, {4, 5}, 3, 40, std::pair{10, 40}},
        {"starts past the row", {50, 3}, {4, 5}, 3, 40, std::nullopt},
        {"ends at column 0", {10, 3}, {0, 5}, 5, 80, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SelectionSnapshot selection{true, c.start, c.end, 80};
        EXPECT_EQ(selection.columnsOn(c.row, c.n), c.expected);
    }
    // An inactive selection covers nothing, whatever its positions say.
    EXPECT_EQ((SelectionSnapshot{false, {0, 0}, {9, 0}, 80}.columnsOn(0, 80)), std::nullopt);
}
