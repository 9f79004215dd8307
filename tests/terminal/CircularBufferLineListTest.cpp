/*
 * Checks a ring of terminal lines by its logical order, its physical start and the callbacks it
 * makes. Many tests fill a small ring with one-letter lines, act on it and read it back as a
 * string such as "BCD". That read uses the list's own index operator, which creates a line for an
 * empty slot. The fixture records each creation, so an empty record after a read shows that the
 * operation left no gaps.
 */
#include "terminal/buffer/CircularBufferLineList.h"
#include "terminal/buffer/TerminalImage.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// The factory lambda captures this, so a Ring must stay where it was built: a copy's factory would
// still record into the first object.
struct Ring {
    explicit Ring(std::int64_t maxLength, std::string_view lines = "") : list(maxLength) {
        list.makeEmpty = [this](std::int64_t slot) {
            made.push_back(slot);
            return lineOf("?");
        };
        for (char c : lines)
            list.push(lineOf(std::string(1, c)));
    }
    // The first character of each line in logical order.
    std::string contents() {
        std::string out;
        // An empty slot within the count shows up as '?' in the result and as an entry in made, so
        // check made after this call, not before.
        for (std::int64_t i = 0; i < list.count(); ++i)
            out += textOf(list[i])[0];
        return out;
    }
    CircularBufferLineList list;
    std::vector<std::int64_t> made;
};

} // namespace

TEST(CircularBufferLineList, PushDropsTheOldestWhenFull) {
    Ring r(3, "ABCD");
    EXPECT_EQ(r.contents(), "BCD");
    EXPECT_EQ(r.list.count(), 3);
    EXPECT_TRUE(r.made.empty());
}

TEST(CircularBufferLineList, RecycleRotatesTheOldestLineToTheEnd) {
    Ring r(3, "ABC");
    // The address is taken first because index 0 names line B once the ring has turned.
    BufferLine *oldest = &r.list[0];
    const auto recycled = r.list.recycle(Attribute::plainDefault);
    ASSERT_EQ(recycled.get(), oldest); // the same object, reused
    EXPECT_EQ(r.contents(), "BC.");
    EXPECT_EQ(textOf(*recycled), ".");

    Ring notFull(3, "AB");
    EXPECT_FALSE(notFull.list.recycleDiscarding(Attribute::plainDefault));
    EXPECT_EQ(notFull.list.startIndex(), 0);
    EXPECT_EQ(notFull.contents(), "AB");

    // A ring whose oldest slot was never filled rotates and returns nothing.
    CircularBufferLineList sparse(3);
    // Raising the count to the capacity makes the ring full without storing a line, so recycling
    // moves the start from 0 to 1 with nothing to hand back.
    sparse.setCount(3);
    EXPECT_EQ(sparse.recycle(Attribute::plainDefault), nullptr);
    EXPECT_EQ(sparse.startIndex(), 1);
    // True reports the rotation itself, even though the discarded slot held no line.
    EXPECT_TRUE(sparse.recycleDiscarding(Attribute::plainDefault));
    EXPECT_EQ(sparse.startIndex(), 2);
}

TEST(CircularBufferLineList, Splice) {
    // An insertion that overflows drops lines from the front of the combined result. Inserting XY
    // at 1 in a full ABC gives AXYBC, and the last three, YBC, stay; at 0 it gives XYABC, so both
    // new lines are lost.
    struct Case {
        const char *name;
        std::int64_t maxLength;
        const char *before;
        std::int64_t start, deleteCount;
        const char *items;
        const char *after;
        std::vector<std::int64_t> changes;
    } cases[] = {
        {"replace one", 3, "ABC", 1, 1, "X", "AXC", {1, 2, 1}},
        {"delete only", 4, "ABCD", 1, 2, "", "AD", {1}},
        {"insert only", 5, "ABC", 1, 0, "XY", "AXYBC", {4, 3, 1, 2}},
        {"insert two into a full ring", 3, "ABC", 1, 0, "XY", "YBC", {0, 1, 2}},
        {"insert at the start of a full ring", 3, "ABC", 0, 0, "XY", "ABC", {0, 1, 2}},
        {"insert at the end of a full ring", 3, "ABC", 3, 0, "X", "BCX", {2}},
        {"delete one, insert two when full", 4, "ABCD", 2, 1, "XY", "BXYD", {2, 1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ring r(c.maxLength, c.before);
        std::vector<std::shared_ptr<BufferLine>> items;
        for (const char *p = c.items; *p; ++p)
            items.push_back(lineOf(std::string(1, *p)));
        // Order and repeats count. In "insert only", 4 and 3 come first for C and B, which move up
        // by two, then 1 and 2 for X and Y.
        std::vector<std::int64_t> changes;
        r.list.splice(c.start, c.deleteCount, items, [&](std::int64_t i) { changes.push_back(i); });
        EXPECT_EQ(r.contents(), c.after);
        EXPECT_EQ(changes, c.changes);
        EXPECT_TRUE(r.made.empty());
    }
}

TEST(CircularBufferLineList, ShiftElements) {
    // The source lines stay where they are unless overwritten, so moving C up by one gives ACC.
    // Running past a full ring drops the oldest: shifting B and C down in ABC gives ABBC, cut to
    // BBC. A refused call leaves the contents alone and reports one message; the negative start
    // uses offset 2 so that start+offset is 1 and only the start is at fault.
    struct Case {
        const char *name;
        std::int64_t maxLength;
        const char *before;
        std::int64_t start, count, offset;
        bool ok;
        const char *after;
        const char *diagnostic;
    } cases[] = {
        {"up by one", 3, "ABC", 2, 1, -1, true, "ACC", nullptr},
        {"down by one", 4, "ABC", 1, 2, 1, true, "ABBC", nullptr},
        {"down past the end of a full ring", 3, "ABC", 0, 3, 1, true, "ABC", nullptr},
        {"down past the end, shifted run", 3, "ABC", 1, 2, 1, true, "BBC", nullptr},
        {"to the top", 3, "ABC", 1, 1, -1, false, "ABC",
         "Assertion at start=1 count=1 offset=-1: start+offset <= 0"},
        {"negative count", 3, "ABC", 1, -1, 1, false, "ABC",
         "Assertion at start=1 count=-1 offset=1: count < 0"},
        {"negative start", 3, "ABC", -1, 1, 2, false, "ABC",
         "Assertion at start=-1 count=1 offset=2: start < 0"},
        {"start past the end", 3, "ABC", 3, 1, 1, false, "ABC",
         "Assertion at start=3 count=1 offset=1: start >= self.count"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DiagnosticCapture capture;
        Ring r(c.maxLength, c.before);
        EXPECT_EQ(r.list.shiftElements(c.start, c.count, c.offset), c.ok);
        EXPECT_EQ(r.contents(), c.after);
        if (c.diagnostic)
            EXPECT_EQ(capture.messages, std::vector<std::string>{c.diagnostic});
        else
            EXPECT_TRUE(capture.messages.empty());
    }
}

TEST(CircularBufferLineList, EmptySlotsAreMadeOnFirstRead) {
    Ring r(8, "AB");
    r.list.setCount(6);
    BufferLine &made = r.list[5];
    EXPECT_EQ(r.made, std::vector<std::int64_t>{5});
    // The same address and a single factory call show that the first read stored the line.
    EXPECT_EQ(&r.list[5], &made);
    EXPECT_EQ(r.made.size(), 1u);
    EXPECT_FALSE(r.list.hasLine(4));

    // The factory gets the physical slot once the ring has rotated.
    Ring full(3, "ABCD"); // startIndex 1
    // Logical index 1 with start 1 is physical slot (1 + 1) % 3 = 2, the number the factory must
    // receive.
    full.list.set(1, nullptr);
    (void)full.list[1];
    EXPECT_EQ(full.made, std::vector<std::int64_t>{2});
}

TEST(CircularBufferLineList, ChangingTheCapacityKeepsLogicalOrder) {
    Ring grow(3, "ABCDE"); // holds CDE, rotated
    grow.list.setMaxLength(5);
    EXPECT_EQ(grow.list.startIndex(), 0);
    EXPECT_EQ(grow.list.count(), 3);
    EXPECT_EQ(grow.contents(), "CDE");
    // F and G fill the two new slots; H is the sixth line for five slots and pushes out C.
    grow.list.push(lineOf("F"));
    grow.list.push(lineOf("G"));
    grow.list.push(lineOf("H"));
    EXPECT_EQ(grow.contents(), "DEFGH");

    Ring shrink(5, "ABCDE");
    // Three lines remain after the trim, exactly the new capacity, so shrinking has to move lines
    // but drop none.
    shrink.list.trimStart(2);
    shrink.list.setMaxLength(3);
    EXPECT_EQ(shrink.contents(), "CDE");
}

// Every slot index is taken modulo the length, so a ring without slots would divide by zero on
// its first read; it is refused where it would be made, which is also why no view of a ring ever
// meets one.
TEST(CircularBufferLineList, ARingWithoutSlotsStopsTheProcess) {
    EXPECT_DEATH(CircularBufferLineList(0), "a ring needs at least one slot");
    EXPECT_DEATH(
        {
            Ring ring(3, "AB");
            ring.list.setMaxLength(0);
        },
        "a ring needs at least one slot");
}

TEST(CircularBufferLineList, HugeCapacityCostsNothingUntilUsed) {
    // Reserving even eight bytes per slot up front would take about 16 GiB, so storage has to
    // follow the lines pushed.
    CircularBufferLineList ring(2147483647);
    ring.makeEmpty = [](std::int64_t) { return lineOf("."); };
    for (int i = 0; i < 10; ++i)
        ring.push(lineOf("x"));
    EXPECT_EQ(ring.count(), 10);
    int stored = 0;
    ring.forEachStoredLine([&](const BufferLine &) { ++stored; });
    EXPECT_EQ(stored, 10);
}

TEST(CircularBufferLineList, ReportsImagesEnteringAndLeaving) {
    struct Image : TerminalImage {
        std::int64_t pixelWidth() const override { return 1; }
        std::int64_t pixelHeight() const override { return 1; }
        std::int64_t col() const override { return 0; }
        void setCol(std::int64_t) override {}
    };
    CircularBufferLineList ring(2);
    int pushed = 0, recycled = 0;
    // Adding the bool counts only the lines that carry an image, so the plain line leaves the
    // total at 1.
    ring.onLinePushed = [&](bool images) { pushed += images; };
    ring.onLineRecycled = [&](bool images) { recycled += images; };
    auto withImage = lineOf("i");
    withImage->attach(std::make_shared<Image>());
    ring.push(withImage);
    ring.push(lineOf("p"));
    EXPECT_EQ(pushed, 1);
    ring.recycle(Attribute::plainDefault); // the image line
    EXPECT_EQ(recycled, 1);
    // This turn takes the plain line "p", so the count must not move.
    ring.recycle(Attribute::plainDefault);
    EXPECT_EQ(recycled, 1);
}
