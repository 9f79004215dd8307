/*
 * Drives GPUPlaybackControl without a GPU: the fixture's hooks join the control to plain fields,
 * so a test sets the track, the annotations and the fake clock, calls update or step, and reads
 * back what changed. Time has two sources, the fake playback's clock and the wall clock in now,
 * and neither moves unless a test moves it. The fake exists once play has made the control call
 * the build hook, so a test calls play before it touches fake. The gap between the stepped time
 * and the playback clock then decides whether the control holds, slews or jumps.
 */
#include "editor/video/GPUPlaybackControl.h"

#include "document/Annotation.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace pictavo::test {
namespace {

// Scripted playback: a test writes clock, snapshot or rebuild and the control reads them on its
// next call. clockTime and timebaseTime both answer from clock, so the two can't disagree here,
// and an unset clock means no time is known.
struct FakePlayback : GPUPlaybackControl::Playback {
    void sync(double outT, double, bool) override { synced.push_back(outT); }
    std::optional<double> clockTime() const override { return clock; }
    std::optional<double> timebaseTime(double) const override { return clock; }
    std::optional<double> pauseAndSnapshot() override { return snapshot; }
    bool needsRebuild() const override { return rebuild; }
    bool engaged() const override { return true; }
    bool clockPending() const override { return pending; }
    int seekCount() const override { return 0; }
    std::vector<int> clipIndices() const override { return indices; }
    nlohmann::json debugItems(double) const override { return nlohmann::json::array(); }
    void teardown() override { *tornDown = true; }

    std::optional<double> clock, snapshot;
    bool rebuild = false, pending = false;
    std::vector<int> indices{0};
    std::vector<double> synced;
    // Shared rather than a plain bool, because the control destroys the fake after teardown; a
    // test copies this pointer first and can still read the flag.
    std::shared_ptr<bool> tornDown = std::make_shared<bool>(false);
};

class GPUControl : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        movie = dir.filePath("clip.mp4");
        // One character is enough: eligibility needs the file to exist, not to decode.
        std::ofstream(movie.toStdString()) << "x";
        annotations = {clip()};
        track.baseHidden = true;
        track.clips = 1;
        track.trimOut = 100;
        track.timelineDuration = 100;
    }

    Annotation clip() const {
        Annotation a(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
        a.videoObjectPath = movie;
        a.videoSrcIn = 0;
        a.videoSrcOut = 10;
        a.animTIn = 0;
        // A negative end leaves the window open, which clipsFor turns into the largest double.
        a.animTOut = -1;
        return a;
    }

    GPUPlaybackControl::Hooks hooks() {
        GPUPlaybackControl::Hooks h;
        // Hands out a copy of track, so the control's changes to the time come back only through
        // setTrackTime.
        h.track = [this] { return hasTrack ? std::optional(track) : std::nullopt; };
        h.setTrackTime = [this](double t) {
            track.currentTime = t;
            trackTimes.push_back(t);
        };
        h.annotations = [this] { return &annotations; };
        h.hasTransitions = [this] { return transitions; };
        h.build = [this](std::vector<GPUPlaybackControl::Clip> clips, std::vector<Annotation>) {
            built = clips;
            auto p = std::make_unique<FakePlayback>();
            // The control owns the playback and fake merely observes it. The pointer dangles once
            // that playback is dropped, until a new build overwrites it.
            fake = p.get();
            return p;
        };
        h.setLinkActive = [this](bool on) { linkActive = on; };
        h.refreshObjects = [this](double t) { refreshedAt.push_back(t); };
        h.forgetShownTimes = [this] { ++forgotten; };
        return h;
    }

    void play() {
        track.playing = true;
        control.update(false);
        ASSERT_TRUE(fake);
    }

    QTemporaryDir dir;
    QString movie;
    std::vector<Annotation> annotations;
    GPUPlaybackControl::TrackState track;
    bool hasTrack = true, transitions = false, linkActive = false;
    std::vector<GPUPlaybackControl::Clip> built;
    FakePlayback *fake = nullptr;
    std::vector<double> trackTimes, refreshedAt;
    int forgotten = 0;
    double now = 50;
    // Declared last so that the fields its hooks capture are built before it and outlive it.
    GPUPlaybackControl control{hooks(), [this] { return now; }};
};

// Blocks are added from the weakest to the strongest and none is taken away, so each expected
// reason also proves that it outranks the ones before it.
TEST_F(GPUControl, TheSessionBlocksInOrder) {
    EXPECT_FALSE(control.sessionBlock());
    Annotation spot(Tool::spotlight, {0, 0}, {5, 5}, Color::rgba(0, 0, 0));
    spot.timelineHidden = true;
    annotations.push_back(spot);
    EXPECT_FALSE(control.sessionBlock()) << "a spotlight hidden on the timeline does not block";
    annotations.back().timelineHidden = false;
    EXPECT_EQ(control.sessionBlock(), "spotlight");
    transitions = true;
    EXPECT_EQ(control.sessionBlock(), "transitions");
    track.reversed = true;
    EXPECT_EQ(control.sessionBlock(), "reversed");
    track.clips = 2;
    EXPECT_EQ(control.sessionBlock(), "multiClip");
    track.baseHidden = false;
    EXPECT_EQ(control.sessionBlock(), "baseVisible");
    track.playing = true;
    control.update(false);
    EXPECT_FALSE(control.playback());
    // A blocked session still plays: no playback is built and the link is switched on in its
    // place.
    EXPECT_TRUE(linkActive);
    EXPECT_EQ(control.debugInfo()["sessionBlock"], "baseVisible");
    hasTrack = false;
    EXPECT_EQ(control.sessionBlock(), "noTrack");
}

TEST_F(GPUControl, ClipsAndEligibilityReasons) {
    Annotation shadowed = clip();
    shadowed.shadowsOn = true;
    shadowed.shadowStrength = 0.5;
    // Carries both a shadow and a rotation, and the expected "rotated" shows that rotation is
    // reported first.
    Annotation rotatedToo = shadowed;
    rotatedToo.rotation = 0.3;
    Annotation gone = clip();
    gone.videoObjectPath = dir.filePath("gone.mp4");
    annotations = {clip(), shadowed, rotatedToo, gone};
    const auto clips = GPUPlaybackControl::clipsFor(annotations);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].tOut, std::numeric_limits<double>::max()) << "an open end";
    const auto info = control.debugInfo();
    EXPECT_EQ(info["clipEligibility"],
              (nlohmann::json{{"0", "ok"}, {"1", "shadow"}, {"2", "rotated"}, {"3", "missing"}}));
    EXPECT_EQ(info.size(), 10u);
}

TEST_F(GPUControl, ALaggingClockIsHeldThenTakenOnceItCatchesUp) {
    play();
    track.currentTime = 4;
    fake->clock = 2; // two seconds behind
    control.step(4);
    EXPECT_TRUE(control.hold());
    EXPECT_DOUBLE_EQ(track.currentTime, 4);
    // Half a second keeps the hold within its limit, so it is the clock coming to 0.034 s of the
    // stepped time that ends it.
    now += 0.5;
    fake->clock = 3.999;
    control.step(4.033);
    EXPECT_TRUE(control.anchored());
    EXPECT_FALSE(control.hold());
    EXPECT_DOUBLE_EQ(track.currentTime, 3.999);
    EXPECT_EQ(control.corrections(), 1);
}

TEST_F(GPUControl, AHoldGivesUpAfterOneAndAHalfSecondsThenJumpsOnce) {
    play();
    fake->clock = 2;
    control.step(4);
    // The hold ends by timeout with the clock still about 2 s behind. This step only anchors; the
    // jump to 2 and its count come with the next one.
    now += 1.6;
    control.step(4.033);
    EXPECT_TRUE(control.anchored());
    EXPECT_FALSE(control.hold());
    EXPECT_EQ(control.corrections(), 0);
    control.step(4.066);
    EXPECT_DOUBLE_EQ(track.currentTime, 2);
    EXPECT_EQ(control.corrections(), 1);
}

TEST_F(GPUControl, AnchoredClocksSlewSmallGapsAndJumpLargeOnes) {
    play();
    fake->clock = 1;
    control.step(1);
    ASSERT_TRUE(control.anchored());
    // Counted after anchoring, so the checks below see only what the later steps add.
    const int corrections = control.corrections();
    // A gap of 0.2 s is slewed: the step to 5 lands on 5.004, and no correction is counted.
    fake->clock = 5.2;
    control.step(5);
    EXPECT_NEAR(track.currentTime, 5.004, 1e-12);
    EXPECT_EQ(control.corrections(), corrections);
    fake->clock = 5.005; // within 0.008: left alone
    track.currentTime = 5;
    control.step(5);
    EXPECT_DOUBLE_EQ(track.currentTime, 5);
    // A gap of 0.6 s is too wide to slew, so the clock's time is taken at once and counted.
    fake->clock = 5.6;
    control.step(5);
    EXPECT_DOUBLE_EQ(track.currentTime, 5.6);
    EXPECT_EQ(control.corrections(), corrections + 1);
}

TEST_F(GPUControl, PausingCarriesANearSnapshotBackAndIgnoresAFarOne) {
    // From 3, a snapshot at 3.4 is carried back to the track, while one at 4.5 is ignored and the
    // track stays at 3.
    for (double away : {0.4, 1.5}) {
        track.currentTime = 3;
        play();
        auto tornDown = fake->tornDown;
        fake->snapshot = 3 + away;
        const int forgottenBefore = forgotten;
        track.playing = false;
        control.update(false);
        EXPECT_FALSE(control.playback());
        EXPECT_TRUE(*tornDown);
        EXPECT_FALSE(linkActive);
        EXPECT_EQ(forgotten, forgottenBefore + 1);
        EXPECT_DOUBLE_EQ(track.currentTime, away < 1 ? 3.4 : 3) << away;
        ASSERT_FALSE(refreshedAt.empty());
        // The objects must be redrawn at the time the track ends on, so the refresh has to use the
        // time after the snapshot was applied.
        EXPECT_DOUBLE_EQ(refreshedAt.back(), track.currentTime);
        // Cleared so that the check in play proves the next round built a new playback.
        fake = nullptr;
    }
}

TEST_F(GPUControl, ARebuildWhilePlayingRealignsAndAnIneligibleObjectIsDroppedFromIt) {
    play();
    fake->clock = 0;
    control.step(0);
    ASSERT_TRUE(control.anchored());
    const int corrections = control.corrections();
    auto firstTornDown = fake->tornDown;
    fake->rebuild = true;
    control.step(0.033);
    EXPECT_TRUE(*firstTornDown);
    ASSERT_TRUE(control.playback());
    // The new playback has no clock yet, so the old anchor must not carry over to it.
    EXPECT_FALSE(control.anchored());
    EXPECT_EQ(control.corrections(), corrections);

    // The second fake never asks for a rebuild, so its teardown shows that step itself notices the
    // object is no longer eligible. With no clip left, nothing is built.
    annotations[0].flipH = true;
    auto secondTornDown = fake->tornDown;
    control.step(0.066);
    EXPECT_TRUE(*secondTornDown);
    EXPECT_FALSE(control.playback()) << "the flipped object is left to the per-frame drawing";
}

} // namespace
} // namespace pictavo::test
