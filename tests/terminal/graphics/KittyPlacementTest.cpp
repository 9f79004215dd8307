/*
 * Runs display, put and delete commands through a GraphicsFixture and compares three views of a
 * placement: what the delegate was given to draw, the strips left on buffer lines, and the record
 * in `placementsByKey`. `show` builds a transmit-and-display command and `cup` positions the
 * cursor, which decides where a picture without a parent lands. The tests go from cursor movement
 * and cropping through relative and virtual placements to scrolling and deletion, where strips and
 * records have to be kept in step.
 */
#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// Transmit and display of a w x h RGBA picture with extra keys.
std::string show(const std::string &keys, int w = 1, int h = 1) {
    return apc("a=T,f=32,s=" + std::to_string(w) + ",v=" + std::to_string(h) + "," + keys,
               b64(pixels(std::size_t(w * h))));
}

// Takes positions counted from 0, as the buffer does; the escape sequence counts from 1.
std::string cup(int row, int col) {
    return "\x1B[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

} // namespace

TEST(KittyPlacement, CursorMovesPastThePicture) {
    // Sizes round up to whole cells of 8 x 16. With c=10 a 200 x 100 picture is 80 pixels wide and
    // so 40 high, which is 3 rows: (2, 1) becomes (12, 4). Offsets of 4 and 10 make that 84 x 50
    // pixels, 11 columns by 4 rows, hence (13, 5).
    struct Case {
        const char *name;
        std::string keys;
        int w, h;
        bool cellSize;
        // Column first, then row, both from 0.
        std::pair<std::int64_t, std::int64_t> cursor; // from (2, 1)
    } cases[] = {
        {"c=10 keeps the aspect", "i=1,c=10", 200, 100, true, {12, 4}},
        {"pixel offsets add a cell each way", "i=1,c=10,X=4,Y=10", 200, 100, true, {13, 5}},
        {"natural size", "i=1", 20, 40, true, {5, 4}},
        {"c and r without a cell size move by index", "i=1,c=4,r=2", 3, 3, false, {6, 3}},
        {"without a cell size the host's movement stands", "i=1", 20, 40, false, {5, 4}},
        {"C=1 stays", "i=1,c=10,C=1", 200, 100, true, {2, 1}},
    };
    for (const auto &c : cases) {
        GraphicsFixture f;
        // The host now reports no cell size, so pixels cannot be turned into cells; c and r, if
        // given, are used as they are.
        if (!c.cellSize)
            f.delegate->cell.reset();
        f.feed(cup(1, 2));
        f.feed(show(c.keys, c.w, c.h));
        EXPECT_EQ(f.cursor(), c.cursor) << c.name;
    }
}

TEST(KittyPlacement, IndexMovementScrollsAtTheBottom) {
    GraphicsFixture f(20, 5);
    f.delegate->cell.reset();
    f.feed(cup(4, 1));
    f.feed(show("i=1,c=4,r=2"));
    EXPECT_EQ(f.cursor(), (std::pair<std::int64_t, std::int64_t>{5, 4}));
    // The cursor was on the last of 5 lines, so moving down by r=2 scrolls two lines away and
    // leaves its row at 4.
    EXPECT_EQ(f.t().activeBuffer().yBase(), 2);
}

TEST(KittyPlacement, ContextAndStripsCarryThePlacement) {
    GraphicsFixture f;
    f.feed(cup(3, 5));
    f.feed(show("i=9,p=4,z=-2,X=5,Y=-3", 8, 40));
    ASSERT_EQ(f.delegate->pictures.size(), 1u);
    const auto &ctx = f.delegate->pictures[0].context;
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->imageId, 9u);
    EXPECT_EQ(ctx->placementId, 4u);
    EXPECT_EQ(ctx->pixelOffsetX, 5);
    // The negative Y is held at 0.
    EXPECT_EQ(ctx->pixelOffsetY, 0);
    EXPECT_FALSE(f.g().placementContext()) << "set only during the call";
    // 40 pixels in lines of 16 take three lines, 3 to 5, and each has its own strip with the same
    // image and placement id.
    for (int line = 3; line < 6; ++line)
        EXPECT_EQ(f.stripsOn(line), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{9, 4}}))
            << line;
    EXPECT_TRUE(f.stripsOn(6).empty());
    const auto &rec = f.state().placementsByKey.at({9, 4});
    EXPECT_EQ(std::tuple(rec.col, rec.row, rec.cols, rec.rows, rec.zIndex),
              std::tuple(5, 3, 1, 3, -2));
    // X past the cell is held inside it.
    f.feed(show("i=9,p=5,X=20"));
    // The largest offset inside a cell 8 pixels wide.
    EXPECT_EQ(f.delegate->pictures.back().context->pixelOffsetX, 7);
}

// The picture is 4 x 3. With x=2 only two columns are left, so w=50 is cut to 2 and the height
// stays 3. Positions start at 0, so x=4 and y=3 are the first ones outside; they are an error and
// nothing is drawn.
TEST(KittyPlacement, Crops) {
    struct Case {
        const char *name;
        std::string keys;
        std::optional<std::string> error;
        std::int64_t w, h;
    } cases[] = {
        {"inside", "x=1,y=1,w=2,h=1", std::nullopt, 2, 1},
        {"width cut back", "x=2,w=50", std::nullopt, 2, 3},
        {"x past the picture", "x=4", "EINVAL: bad crop", 0, 0},
        {"y past the picture", "y=3", "EINVAL: bad crop", 0, 0},
    };
    for (const auto &c : cases) {
        GraphicsFixture f;
        const auto got = f.run(show("i=1," + c.keys, 4, 3));
        if (c.error) {
            EXPECT_EQ(got, std::vector<std::string>{reply("Gi=1;" + *c.error)}) << c.name;
            EXPECT_TRUE(f.delegate->pictures.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(f.delegate->pictures.size(), 1u) << c.name;
        EXPECT_EQ(f.delegate->pictures[0].width, c.w) << c.name;
        EXPECT_EQ(f.delegate->pictures[0].height, c.h) << c.name;
    }
    // A whole-picture crop of a PNG hands it over decoded.
    GraphicsFixture f;
    f.feed(apc("a=T,i=1,f=100,x=0,y=0,w=5,h=4", b64(makePng(5, 4))));
    ASSERT_EQ(f.delegate->pictures.size(), 1u);
    EXPECT_TRUE(f.delegate->pictures[0].bitmap);
    EXPECT_EQ(f.delegate->pictures[0].bytes.size(), 5u * 4 * 4);
}

TEST(KittyPlacement, RelativePlacementsFollowTheirParent) {
    // 50 lines, so that the parent on row 40 and its child below it are on the screen without
    // scrolling.
    GraphicsFixture f(80, 50);
    f.feed(cup(40, 3));
    f.feed(show("i=1,p=1"));
    f.feed(cup(2, 2));
    EXPECT_EQ(f.run(show("i=2,p=2,P=1,Q=1,H=2,V=1")),
              std::vector<std::string>{reply("Gi=2,p=2;OK")});
    const auto &child = f.state().placementsByKey.at({2, 2});
    // Parent (row 40, column 3) plus V=1 and H=2. The cursor at (2, 2) has no say in the position
    // and is not moved.
    EXPECT_EQ(std::pair(child.row, child.col), (std::pair<std::int64_t, std::int64_t>{41, 5}));
    EXPECT_EQ(f.stripsOn(41), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 2}}));
    EXPECT_EQ(f.cursor(), (std::pair<std::int64_t, std::int64_t>{2, 2}));

    // Errors: no parent, a virtual placement with a parent, a parent cycle.
    EXPECT_EQ(f.run(show("i=3,p=1,P=8,Q=8")),
              std::vector<std::string>{reply("Gi=3;ENOPARENT: parent placement not found")});
    EXPECT_EQ(
        f.run(show("i=3,p=1,P=1,U=1")),
        std::vector<std::string>{reply("Gi=3;EINVAL: virtual placement cannot refer to parent")});
    f.feed(show("i=1,p=1,P=2,Q=2")); // the parent now hangs off its child
    EXPECT_EQ(f.run(show("i=3,p=1,P=1,Q=1")),
              std::vector<std::string>{reply("Gi=3;ENOPARENT: parent placement not found")});
}

TEST(KittyPlacement, OutOfRangeOriginKeepsTheOldPlacement) {
    GraphicsFixture f(20, 5);
    f.feed(show("i=1,p=1"));
    f.feed(cup(0, 0));
    f.feed(show("i=2,p=2"));
    // The parent is on row 0, so V=-1 asks for row -1. The range check has to come before the old
    // placement {2, 2} is taken away, or a refused command would erase it.
    EXPECT_EQ(f.run(show("i=2,p=2,P=1,Q=1,V=-1")),
              std::vector<std::string>{reply("Gi=2;EINVAL: placement out of range")});
    EXPECT_EQ(f.state().placementsByKey.count({2, 2}), 1u);
    EXPECT_EQ(f.stripsOn(0).size(), 2u);
    // The context is gone after a refused command too, so it cannot leak into the next picture.
    EXPECT_FALSE(f.g().placementContext());
}

TEST(KittyPlacement, VirtualPlacementsAreRecordsOnly) {
    GraphicsFixture f;
    f.feed(apc("a=t,i=7,f=32,s=1,v=1", b64(pixels(1))));
    f.feed(cup(2, 4));
    // Without p the terminal chooses the placement id: this put gets 1 and the next one 2.
    f.feed(apc("a=p,i=7,U=1,c=3,r=2"));
    f.feed(apc("a=p,i=7,U=1"));
    f.feed(apc("a=p,i=7,U=1,p=3"));
    // The same id again replaces the record, so the count stays at 3 and z becomes 5.
    f.feed(apc("a=p,i=7,U=1,p=3,z=5"));
    EXPECT_TRUE(f.delegate->pictures.empty());
    // Virtual placements draw nothing and leave the cursor at column 4, row 2, whatever c and r
    // say.
    EXPECT_EQ(f.cursor(), (std::pair<std::int64_t, std::int64_t>{4, 2}));
    auto &records = f.state().placementsByKey;
    EXPECT_EQ(records.size(), 3u);
    EXPECT_TRUE(records.at({7, 1}).isVirtual);
    EXPECT_EQ(std::tuple(records.at({7, 1}).col, records.at({7, 1}).row, records.at({7, 1}).cols),
              std::tuple(4, 2, 3));
    EXPECT_EQ(records.count({7, 2}), 1u);
    EXPECT_EQ(records.at({7, 3}).zIndex, 5);
    // Without ids a virtual transmit and display succeeds and keeps nothing.
    EXPECT_TRUE(f.run(show("U=1")).empty());
    EXPECT_EQ(records.size(), 3u);
}

TEST(KittyPlacement, RecordsFollowScrolling) {
    GraphicsFixture f(20, 10);
    f.feed(cup(3, 1));
    f.feed(show("i=1,p=1"));
    f.feed(show("i=2,p=2,P=1,Q=1,H=1,V=1"));
    ASSERT_EQ(f.state().placementsByKey.at({1, 1}).row, 3);
    // Two line feeds at the bottom of the region 1..9 scroll it up by two lines.
    f.feed("\x1B[2;10r" + cup(9, 0) + "\n\n");
    const auto &parent = f.state().placementsByKey.at({1, 1});
    const auto &child = f.state().placementsByKey.at({2, 2});
    EXPECT_EQ(parent.row, 1);
    // The child was on row 4, one below its parent, and moves up by the same two lines; its column
    // does not change.
    EXPECT_EQ(std::pair(child.row, child.col), (std::pair<std::int64_t, std::int64_t>{2, 2}));
    EXPECT_EQ(f.stripsOn(2), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 2}}));
}

TEST(KittyPlacementDeletion, RemovesStripsAndRecords) {
    // Command coordinates count from 1: x=1,y=1 is the cell (0, 0) and x=11 is column 10. The
    // range x=9,y=8 is given backwards and still covers images 8 and 9. With d=q both cell and z
    // must match, and the picture at (0, 0) does not have z=3, so nothing goes.
    struct Case {
        const char *name;
        std::string command;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> remaining;
    } cases[] = {
        {"all visible", "d=a", {}},
        {"by image and placement", "d=i,i=7,p=2", {{7, 1}, {8, 1}, {9, 1}}},
        {"by image", "d=i,i=7", {{8, 1}, {9, 1}}},
        {"by range", "d=r,x=9,y=8", {{7, 1}, {7, 2}}},
        {"at a cell", "d=p,x=1,y=1", {{7, 2}, {8, 1}, {9, 1}}},
        {"at a cell with z", "d=q,x=1,y=1,z=3", {{7, 1}, {7, 2}, {8, 1}, {9, 1}}},
        {"in a column", "d=x,x=11", {{7, 1}, {7, 2}, {9, 1}}},
        {"in a row", "d=y,y=3", {{7, 1}, {9, 1}}},
        {"by z", "d=z,z=4", {{7, 1}, {7, 2}, {8, 1}}},
        {"at the cursor", "d=c", {{7, 1}, {7, 2}, {8, 1}}},
    };
    for (const auto &c : cases) {
        GraphicsFixture f;
        f.feed(show("i=7,p=1,C=1"));              // (0, 0)
        f.feed(cup(2, 0) + show("i=7,p=2,C=1"));  // (0, 2)
        f.feed(cup(2, 10) + show("i=8,p=1,C=1")); // (10, 2)
        // C=1 leaves the cursor on this picture, which is what the case "at the cursor" relies on.
        f.feed(cup(5, 20) + show("i=9,p=1,z=4,C=1"));
        f.feed(apc("a=d," + c.command));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> left;
        for (const auto &[key, record] : f.state().placementsByKey)
            left.emplace_back(key.imageId, key.placementId);
        // Sorted here, so that the comparison does not depend on the order in which the map is
        // walked.
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.remaining) << c.name;
        std::size_t strips = 0;
        for (int line = 0; line < 24; ++line)
            strips += f.stripsOn(line).size();
        // Each picture is one pixel and so has a single strip; a count that differs means that
        // strips and records no longer agree.
        EXPECT_EQ(strips, c.remaining.size()) << c.name;
    }
}

TEST(KittyPlacementDeletion, VisibleDeletionLeavesScrollback) {
    GraphicsFixture f(20, 5);
    f.feed(cup(2, 0));
    f.feed(show("i=1,p=1,C=1", 8, 48)); // lines 2, 3, 4
    // The last strip's line feed scrolled once; two more put the top strip above the screen.
    f.feed(cup(4, 0) + "\n\n");
    ASSERT_EQ(f.t().activeBuffer().yBase(), 3);
    f.feed(apc("a=d,d=a"));
    EXPECT_EQ(f.stripsOn(2).size(), 1u) << "the strip above the screen stays";
    EXPECT_TRUE(f.stripsOn(3).empty());
    EXPECT_TRUE(f.stripsOn(4).empty());
    // The record goes as a whole, although one of its strips remains in the scrollback.
    EXPECT_TRUE(f.state().placementsByKey.empty());
}

// A virtual placement has no strip to find, so the deletion has to match the cell in its record:
// x=5 is column 4. The lower-case form keeps the image itself.
TEST(KittyPlacementDeletion, RecordWithoutStripsIsRemovedByItsCell) {
    GraphicsFixture f;
    f.feed(apc("a=t,i=5,f=32,s=1,v=1", b64(pixels(1))));
    f.feed(cup(0, 4) + apc("a=p,i=5,U=1"));
    f.feed(apc("a=d,d=x,x=5"));
    EXPECT_TRUE(f.state().placementsByKey.empty());
    EXPECT_EQ(f.state().imagesById.count(5), 1u);
}
