/*
 * Checks how a terminal decides that a frame is owed and what a captured frame contains. The first
 * half drives the damage counters directly: requests advance a sequence, a submitted frame records
 * the sequence it saw, and the two are compared together with any pending full request. The second
 * half feeds text to a small headless terminal and captures snapshots, handing row keys from one
 * capture to the next to see which rows may be reused in place of carrying cells. The captures
 * within a test share one snapshot counter and one damage object, so their order matters to the
 * numbers expected.
 */
#include "terminal/core/RenderSnapshot.h"
#include "terminal/buffer/Buffer.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HeadlessTerminal.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// The action runs on a newly built damage object, and needsFrame is the answer expected
// afterwards.
struct DamageCase {
    const char *name;
    std::function<void(RenderDamage &)> act;
    bool needsFrame;
};

const DamageCase damageCases[] = {
    {"fresh", [](RenderDamage &) {}, false},
    {"one bump", [](RenderDamage &d) { d.bump("test"); }, true},
    {"bumped, then the frame that started from it was presented",
     [](RenderDamage &d) {
         d.bump("test");
         // Stands in for a presented frame: seq and lastSubmitted are both 1, so nothing is owed.
         d.lastSubmitted.store(d.seq.load());
     },
     false},
    {"a full request with nothing else new",
     [](RenderDamage &d) {
         d.requestFull("test");
         // The sequences now match, so only the pending full request can still demand a frame.
         d.lastSubmitted.store(d.seq.load());
     },
     true},
    {"a full request consumed by the frame input",
     [](RenderDamage &d) {
         d.requestFull("test");
         d.lastSubmitted.store(d.seq.load());
         // Taking the request resets it to 0; with the sequences equal as well, no reason for a
         // frame remains.
         d.forceFull.exchange(0);
     },
     false},
    {"a geometry change",
     [](RenderDamage &d) {
         d.geometryChanged("test");
         // A caught-up sequence must not hide a geometry change.
         d.lastSubmitted.store(d.seq.load());
     },
     true},
    {"the sequence wraps past the largest value",
     [](RenderDamage &d) {
         d.seq.store(std::numeric_limits<std::uint64_t>::max());
         d.lastSubmitted.store(std::numeric_limits<std::uint64_t>::max());
         // The bump carries seq from the maximum to 0 while lastSubmitted stays at the maximum. A
         // test for seq being greater would miss this frame, so the two have to be compared for
         // inequality.
         d.bump("test");
     },
     true},
};

} // namespace

TEST(RenderDamage, NeedsFrame) {
    for (const auto &c : damageCases) {
        SCOPED_TRACE(c.name);
        RenderDamage d;
        c.act(d);
        EXPECT_EQ(d.needsFrame(), c.needsFrame);
    }
}

TEST(RenderDamage, RequestsChangeTheirCountersInOrder) {
    RenderDamage d;
    std::vector<std::string> heard;
    d.setOnBump([&](std::string_view reason) {
        // The bump's own counters are already written when the reason is heard.
        heard.push_back(std::string(reason) + " seq=" + std::to_string(d.seq.load()) +
                        " full=" + std::to_string(d.forceFull.load()) +
                        " epoch=" + std::to_string(d.epoch.load()));
    });
    d.bump("sliceEpilogue(source:)");
    d.requestFull("viewDidMoveToWindow()");
    d.geometryChanged("syncRenderThreadSurfaceGeometry()");
    // Each request is heard exactly once and advances seq by one, whatever other counter it
    // touches. The full count is still 1 after the geometry change.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "sliceEpilogue(source:) seq=1 full=0 epoch=0",
                         "viewDidMoveToWindow() seq=2 full=1 epoch=0",
                         "syncRenderThreadSurfaceGeometry() seq=3 full=1 epoch=1",
                     }));
    EXPECT_EQ(d.seq.load(), 3u);
}

TEST(RenderSnapshot, RowsAreReusedOnlyOnAnExactKeyMatch) {
    auto host = makeTerminal(6, 3, 50);
    Terminal &t = host->terminal();
    host->feed("ab\r\ncd");
    std::uint64_t counter = 0;
    RenderDamage damage;
    const RenderSnapshot first = captureRenderSnapshot(t, {}, counter, damage);
    ASSERT_EQ(first.rows.size(), 3u);
    const RenderRowKey key0 = first.rows[0].key;

    // The change is applied to a copy of row 0's key, which is then offered as the previous key;
    // full asks for cells regardless of keys.
    struct Case {
        const char *name;
        std::function<void(RenderRowKey &)> change;
        bool full;
        bool reuse;
    };
    const Case cases[] = {
        {"equal in all four fields", [](RenderRowKey &) {}, false, true},
        {"another host generation", [](RenderRowKey &k) { k.hostGeneration += 1; }, false, false},
        {"another line object", [](RenderRowKey &k) { k.renderID += 1; }, false, false},
        {"changed content", [](RenderRowKey &k) { k.lineGeneration += 1; }, false, false},
        {"another style revision", [](RenderRowKey &k) { k.styleRevision += 1; }, false, false},
        {"equal, but a full capture was asked for", [](RenderRowKey &) {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RenderRowKey previous = key0;
        c.change(previous);
        const std::map<std::int64_t, RenderRowKey> keys{{0, previous}};
        // Generation and revision keep the defaults of the first capture, so the unedited key can
        // match exactly.
        const RenderSnapshot s = captureRenderSnapshot(t, {c.full, &keys}, counter, damage);
        ASSERT_EQ(s.rows.size(), 3u);
        EXPECT_EQ(s.rows[0].payload.isReuse(), c.reuse);
        if (c.reuse) {
            EXPECT_EQ(s.rows[0].payload.reuseKey, key0);
        } else {
            ASSERT_TRUE(s.rows[0].payload.cells);
            EXPECT_EQ(s.rows[0].payload.cells->size(), 6u);
            EXPECT_EQ(s.rows[0].payload.cells->at(1).character, U"b");
        }
        EXPECT_FALSE(s.rows[1].payload.isReuse()) << "no previous key for this row";
        // Supplying keys rules out a baseline even when row 0 fails to match; here only the full
        // flag makes one.
        EXPECT_EQ(s.isFullBaseline, c.full);
    }

    // Present but empty: every row carries cells, yet it is no full baseline.
    const std::map<std::int64_t, RenderRowKey> none;
    const RenderSnapshot empty = captureRenderSnapshot(t, {false, &none}, counter, damage);
    EXPECT_FALSE(empty.isFullBaseline);
    for (const RenderRow &row : empty.rows)
        EXPECT_FALSE(row.payload.isReuse());
    EXPECT_TRUE(first.isFullBaseline) << "no previous keys at all";

    // A change of the line's content changes its key.
    host->feed("e");
    // The cursor stood after "cd", so the "e" lands in row 1 and row 0 must keep its key.
    const RenderSnapshot after = captureRenderSnapshot(t, {}, counter, damage);
    EXPECT_EQ(after.rows[0].key, first.rows[0].key);
    EXPECT_NE(after.rows[1].key, first.rows[1].key);
}

TEST(RenderSnapshot, GeometryCursorAndCounters) {
    auto host = makeTerminal(6, 3, 50);
    Terminal &t = host->terminal();
    // Six lines in three rows push three into history, leaving the cursor after the "6" in the
    // last row.
    host->feed("1\r\n2\r\n3\r\n4\r\n5\r\n6");
    Buffer &b = t.activeBuffer();
    ASSERT_EQ(b.yBase(), 3);
    std::uint64_t counter = 41;
    RenderDamage damage;
    damage.bump("a");
    damage.geometryChanged("b");
    t.beginSynchronizedOutput();
    // The 7 and 5 must reach both the snapshot and its row keys, and the 9 the geometry.
    // Synchronized output is active only around this capture.
    const RenderSnapshot s = captureRenderSnapshot(t, {false, nullptr, 7, 5, 9}, counter, damage);
    t.endSynchronizedOutput();
    EXPECT_EQ(s.snapshotSequence, 42u);
    EXPECT_EQ(counter, 42u);
    EXPECT_EQ(s.hostGeneration, 7u);
    EXPECT_EQ(s.styleRevision, 5u);
    EXPECT_EQ(s.rows[0].key.styleRevision, 5u);
    EXPECT_EQ(s.rows[0].key.hostGeneration, 7u);
    EXPECT_EQ(s.geometry, (GeometrySnapshot{6, 3, 3, 3, false, 9}));
    EXPECT_EQ(s.cacheEpoch, 1u);
    EXPECT_EQ(s.damageSeen, 2u);
    EXPECT_TRUE(s.syncOutputActive);
    EXPECT_EQ(s.cursor.x, 1);
    EXPECT_EQ(s.cursor.y, 2) << "with yDisp = yBase the buffer's cursor row";
    EXPECT_EQ(s.cursor.style, t.options().cursorStyle);

    // Scrolled back by more than the rows below the cursor: the cursor lies below the viewport.
    b.setYDisp(0);
    const RenderSnapshot back = captureRenderSnapshot(t, {}, counter, damage);
    EXPECT_EQ(back.snapshotSequence, s.snapshotSequence + 1);
    // The cursor's buffer row is 3 + 2 = 5 and the viewport starts at 0, so y is 5. It is not
    // clamped to the last visible row, 2.
    EXPECT_EQ(back.cursor.y, 5);
    EXPECT_EQ(back.rows[0].payload.cells->at(0).character, U"1");

    // A viewport reaching past the ring: fewer rows, each at its true viewport row.
    b.setYDisp(b.lines().count() - 2);
    // With n stored lines the viewport starts at n - 2, so only its first two rows have a line
    // behind them.
    const RenderSnapshot past = captureRenderSnapshot(t, {}, counter, damage);
    ASSERT_EQ(past.rows.size(), 2u);
    EXPECT_EQ(past.rows[0].viewportRow, 0);
    EXPECT_EQ(past.rows[1].viewportRow, 1);
}

TEST(RenderSnapshot, ResolvedCells) {
    auto host = makeTerminal(6, 2, 0);
    Terminal &t = host->terminal();
    // UTF-8 for e, the combining accent U+0301 and the wide character U+4E2D. The accent joins
    // column 0, and the wide character covers columns 1 and 2.
    host->feed("e\xcc\x81\xe4\xb8\xad");
    const BufferLine &line = *t.getLine(0);
    const auto cells = resolveRenderCells(t, line, 8);
    ASSERT_EQ(cells.size(), 8u) << "exactly the asked columns, the last stored cell repeated";
    EXPECT_EQ(cells[0].character, U"e\u0301");
    // Two code points cannot be held as one, so the cell stores a code beyond the Unicode range,
    // which has to be resolved through the terminal to get its text.
    EXPECT_GT(cells[0].code, 0x400000);
    EXPECT_EQ(cells[1].character, U"\u4E2D");
    EXPECT_EQ(cells[1].width, 2);
    // The second half of the wide character keeps its own entry, so the index into the cells
    // remains the column number.
    EXPECT_EQ(cells[2].width, 0);
    EXPECT_EQ(cells[2].character, U" ") << "code 0 reads as a space";
    // The line has six columns, so column 7 is filled from the last one, 5.
    EXPECT_EQ(cells[7], cells[5]);
}
