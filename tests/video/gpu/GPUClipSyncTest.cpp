// GPU clip playback's timing: the stacking of hosts and overlays, pre-positioning, the play
// window, the source target, settle and correction seeks with their rate limit, the rebuild
// check, engagement and the master clock, all with a fake player and a fake host clock.
#include "video/gpu/GPUClipSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace pictavo;

namespace {

// Stands in for a real player with no time of its own: t moves only when a test sets it or a seek
// lands, and setRate merely records the rate. A test therefore decides exactly how far the player
// has drifted from the timeline before each tick.
struct FakePlayer : GPUClipPlayer {
    double t = 0;
    double playRate = 0;
    bool ready = true;
    bool completeSeeks = true;
    std::vector<double> seeks;
    // Holds the completion of the latest seek while completeSeeks is false. Calling it by hand
    // ends that seek; t has already jumped to the target by then.
    std::function<void()> pendingDone;
    int pauses = 0;

    double currentTime() override { return t; }
    double rate() const override { return playRate; }
    void setRate(double r) override { playRate = r; }
    void pause() override {
        playRate = 0;
        ++pauses;
    }
    void seek(double seconds, std::function<void()> done) override {
        seeks.push_back(seconds);
        t = seconds;
        if (completeSeeks)
            done();
        else
            pendingDone = std::move(done);
    }
    bool readyForDisplay() override { return ready; }
    int status() override { return ready ? 1 : 0; }
};

struct Rig {
    // Host clock in seconds, independent of the timeline time given to tick. It stands still
    // unless a test moves it, which is what makes the one-second and half-second limits testable
    // without waiting.
    double now = 100;
    // Borrowed pointers: the players belong to sync, so they are valid only as long as it lives.
    std::map<int, FakePlayer *> players;
    std::map<int, GPUClipSync::Described> annotations;
    std::unique_ptr<GPUClipSync> sync;

    // The annotations start out equal to the clips, so no rebuild is asked for until a test edits
    // them. The clock lambda keeps a pointer to this rig, so a rig must stay where it was
    // constructed.
    explicit Rig(std::vector<GPUClipSync::Clip> clips, bool ready = true) {
        for (const auto &c : clips)
            annotations[c.index] = {c.path, c.srcIn, c.tIn};
        sync = GPUClipSync::make(
            clips,
            [&, ready](const GPUClipSync::Clip &c) {
                auto p = std::make_unique<FakePlayer>();
                p->ready = ready;
                players[c.index] = p.get();
                return p;
            },
            [this] { return now; });
    }
    // Runs one sync without moving now. An index absent from annotations is reported as nullopt,
    // which is how a deleted object looks to the sync.
    void tick(double outT, bool playing = true, double rate = 1) {
        sync->sync(outT, rate, playing, [this](int i) -> std::optional<GPUClipSync::Described> {
            auto it = annotations.find(i);
            if (it == annotations.end())
                return std::nullopt;
            return it->second;
        });
    }
};

GPUClipSync::Clip clip(int index, double srcIn, double srcOut, double tIn, double tOut) {
    return {index, QString("/movies/%1.mp4").arg(index), srcIn, srcOut, tIn, tOut, 1};
}

using Layer = GPUClipSync::Layer;

} // namespace

TEST(GPUClipSync, EmptyClipListMakesNothing) {
    EXPECT_EQ(
        GPUClipSync::make(
            {}, [](const auto &) { return std::make_unique<FakePlayer>(); }, [] { return 0.0; }),
        nullptr);
}

TEST(GPUClipSync, HostsAndOverlaysStackBottomToTop) {
    // The top overlay has no upper end, so its range runs to the largest int. The gap's range is
    // half open: between hosts 2 and 5 it is 3 to 5, covering annotations 3 and 4.
    const int top = std::numeric_limits<int>::max();
    // Given out of order: the stacking follows the indices.
    EXPECT_EQ(GPUClipSync::stacking({clip(5, 0, 1, 0, 1), clip(2, 0, 1, 0, 1)}),
              (std::vector<Layer>{{Layer::Host, 2, 0, 0},
                                  {Layer::GapOverlay, -1, 3, 5},
                                  {Layer::Host, 5, 0, 0},
                                  {Layer::TopOverlay, -1, 6, top}}));
    // Neighbouring indices leave the empty range 3 to 3 between them, so no gap overlay is made.
    EXPECT_EQ(GPUClipSync::stacking({clip(2, 0, 1, 0, 1), clip(3, 0, 1, 0, 1)}),
              (std::vector<Layer>{{Layer::Host, 2, 0, 0},
                                  {Layer::Host, 3, 0, 0},
                                  {Layer::TopOverlay, -1, 4, top}}));
    Rig rig({clip(5, 0, 1, 0, 1), clip(2, 0, 1, 0, 1)});
    // The split is the lowest clip index, while clipIndices keeps the order in which the clips
    // were given.
    EXPECT_EQ(rig.sync->frontSplit(), 2);
    EXPECT_EQ(rig.sync->clipIndices(), (std::vector<int>{5, 2}));
}

TEST(GPUClipSync, OnlyLaterClipsArePrepositioned) {
    // No tick is needed: construction itself seeks a clip that starts later to its source start,
    // here 3. A start at 0.04 s still counts as immediate, one at 0.06 s does not.
    Rig rig({clip(0, 2, 8, 0.04, 6), clip(1, 3, 8, 0.06, 6)});
    EXPECT_TRUE(rig.players[0]->seeks.empty());
    EXPECT_EQ(rig.players[1]->seeks, std::vector<double>{3});
}

TEST(GPUClipSync, WindowAndTarget) {
    Rig rig({clip(0, 1, 5, 10, 14)});
    EXPECT_TRUE(rig.sync->inWindow(0, 10 - 0.01));
    EXPECT_FALSE(rig.sync->inWindow(0, 10 - 0.03));
    EXPECT_TRUE(rig.sync->inWindow(0, 14 + 0.01));
    EXPECT_FALSE(rig.sync->inWindow(0, 14 + 0.03));
    const auto &c = rig.sync->clip(0);
    // Source start plus time into the window: 1 + (12 - 10) = 3. At 20 the sum would be 11, so it
    // is held at 4.966, just short of the source end 5; at 9.99 it would be 0.99 and is held at
    // the source start 1.
    EXPECT_DOUBLE_EQ(GPUClipSync::target(c, 12), 3);
    EXPECT_DOUBLE_EQ(GPUClipSync::target(c, 20), 4.966);
    EXPECT_DOUBLE_EQ(GPUClipSync::target(c, 9.99), 1);
}

TEST(GPUClipSync, FirstSyncSettlesCloseOrSeeksFar) {
    struct Case {
        double off;
        bool seeks;
    };
    for (const Case k : {Case{0.04, false}, Case{0.06, true}}) {
        SCOPED_TRACE(k.off);
        Rig rig({clip(0, 0, 10, 0, 10)});
        // The target at 2 s is 2, so the player starts 0.04 or 0.06 s ahead, on either side of the
        // tolerance for a first sync.
        rig.players[0]->t = 2 + k.off;
        rig.tick(2);
        EXPECT_EQ(rig.players[0]->seeks.size(), k.seeks ? 1u : 0u);
        EXPECT_EQ(rig.sync->seekCount(), k.seeks ? 1 : 0);
        // Settled either way (the fake completes its seek) and so started at the rate.
        EXPECT_EQ(rig.players[0]->playRate, 1);
    }
}

TEST(GPUClipSync, RunningPlayerCorrectedOnlyBeyondQuarterSecondAndRateLimited) {
    Rig rig({clip(0, 0, 10, 0, 10)});
    FakePlayer &p = *rig.players[0];
    p.t = 1;
    // The player stands exactly on its target, so this first sync settles it without a seek. From
    // here on the wider tolerance for a running player applies.
    rig.tick(1);
    ASSERT_TRUE(p.seeks.empty());
    rig.now += 1;
    p.t = 1.8; // 0.2 s behind
    rig.tick(2);
    EXPECT_TRUE(p.seeks.empty());
    rig.now += 1;
    p.t = 2.7; // 0.3 s behind: corrected
    rig.tick(3);
    ASSERT_EQ(p.seeks, std::vector<double>{3});
    rig.now += 0.4;
    p.t = 3.0; // off again within 0.5 s: left alone
    rig.tick(3.4);
    EXPECT_EQ(p.seeks.size(), 1u);
    // Now 0.6 s after the last correction, so the limit has passed, and 0.5 s behind: a second
    // seek goes to 3.6.
    rig.now += 0.2;
    p.t = 3.1;
    rig.tick(3.6);
    EXPECT_EQ(p.seeks, (std::vector<double>{3, 3.6}));
    EXPECT_EQ(rig.sync->seekCount(), 2);
}

TEST(GPUClipSync, ChangedAnnotationAsksForRebuildWithoutTouchingPlayers) {
    Rig rig({clip(0, 0, 10, 0, 10)});
    // The player is far from its target of about 1 s, which would normally cause a seek. That none
    // happens, and the rate stays 0, shows the rebuild check comes before any player is touched.
    rig.players[0]->t = 5;
    rig.annotations[0].tIn += 0.002;
    rig.tick(1);
    EXPECT_TRUE(rig.sync->needsRebuild());
    EXPECT_TRUE(rig.players[0]->seeks.empty());
    EXPECT_EQ(rig.players[0]->playRate, 0);

    Rig within({clip(0, 0, 10, 0, 10)});
    // Half a millisecond lies within the tolerance for a changed start, whereas the 2 ms above did
    // not.
    within.annotations[0].tIn += 0.0005;
    within.tick(1);
    EXPECT_FALSE(within.sync->needsRebuild());

    Rig gone({clip(3, 0, 10, 0, 10)});
    gone.annotations.clear();
    gone.tick(1);
    EXPECT_TRUE(gone.sync->needsRebuild());
}

TEST(GPUClipSync, ClockOnlyFromAFittingMasterThatAdvances) {
    // Timeline span 8 s over 4 s of source: no master, no clock however it plays.
    Rig none({clip(0, 0, 4, 0, 8)});
    for (int i = 0; i < 5; ++i) {
        none.players[0]->t = i * 0.1;
        none.tick(i * 0.1);
        none.now += 0.1;
        EXPECT_FALSE(none.sync->clockTime().has_value());
    }
    EXPECT_FALSE(none.sync->pauseAndSnapshot().has_value());

    // The longer source wins; its clock maps back to timeline time.
    Rig rig({clip(0, 0, 3, 0, 3), clip(1, 10, 16, 2, 8)});
    // All three times lie in both windows, so both clips play and the choice of master is a real
    // one. Clip 1 has 6 s of source against 3 s; its player ends at 10.7, which maps back to 2 +
    // (10.7 - 10) = 2.7.
    for (double t : {2.5, 2.6, 2.7}) {
        rig.players[0]->t = t;
        rig.players[1]->t = 10 + t - 2;
        rig.tick(t);
        rig.now += 0.1;
    }
    ASSERT_TRUE(rig.sync->engaged());
    EXPECT_NEAR(*rig.sync->clockTime(), 2.7, 1e-9);
    // Stalled for three syncs: the clock is withheld so the owner can fall back to its own.
    for (int i = 0; i < 3; ++i)
        rig.tick(2.7);
    EXPECT_FALSE(rig.sync->clockTime().has_value());
    // The snapshot still answers where clockTime does not: a stalled player has a valid position,
    // and pausing stops it there.
    EXPECT_NEAR(*rig.sync->pauseAndSnapshot(), 2.7, 1e-9);
    EXPECT_EQ(rig.players[1]->playRate, 0);
}

TEST(GPUClipSync, EngagesWhenReadyOrAfterOneSecond) {
    Rig ready({clip(0, 0, 10, 0, 10)});
    ready.tick(0);
    EXPECT_TRUE(ready.sync->engaged());
    EXPECT_TRUE(ready.sync->hostVisible(0));

    // Clip 1 isn't due until 20 s, so only clip 0 can hold engagement back. With a player that
    // never gets ready, 0.9 s of host time is too early and 1.1 s is past the limit.
    Rig never({clip(0, 0, 10, 0, 10), clip(1, 0, 10, 20, 30)}, false);
    never.tick(0);
    EXPECT_FALSE(never.sync->engaged());
    EXPECT_FALSE(never.sync->hostVisible(0));
    never.now += 0.9;
    never.tick(0.9);
    EXPECT_FALSE(never.sync->engaged());
    never.now += 0.2;
    never.tick(1.1);
    EXPECT_TRUE(never.sync->engaged());
    EXPECT_TRUE(never.sync->hostVisible(0));
    EXPECT_FALSE(never.sync->hostVisible(1)); // before its window

    // A seek still running inside the window holds engagement back.
    Rig seeking({clip(0, 0, 10, 0, 10)});
    seeking.players[0]->completeSeeks = false;
    // Three seconds off the target of 1, so the first sync has to seek, and the held completion
    // keeps that seek running.
    seeking.players[0]->t = 4;
    seeking.tick(1);
    EXPECT_FALSE(seeking.sync->engaged());
    seeking.players[0]->pendingDone();
    seeking.tick(1);
    EXPECT_TRUE(seeking.sync->engaged());
}

TEST(GPUClipSync, PausedOrOutsideWindowDeactivates) {
    Rig rig({clip(0, 0, 10, 0, 5)});
    rig.tick(1);
    ASSERT_EQ(rig.players[0]->playRate, 1);
    rig.tick(1, false);
    EXPECT_EQ(rig.players[0]->playRate, 0);
    EXPECT_EQ(rig.players[0]->pauses, 1);
    // Playing again inside the window reactivates the clip, so the tick at 6, past its end at 5,
    // has something to pause and the count reaches 2.
    rig.tick(1);
    rig.tick(6);
    EXPECT_EQ(rig.players[0]->pauses, 2);
    EXPECT_FALSE(rig.sync->hostVisible(0));
    const auto items = rig.sync->debugItems(6);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["active"], false);
    // Status comes from the player, not from the window: an inactive clip still reports 1 while
    // its player is ready.
    EXPECT_EQ(items[0]["status"], 1);
}
