// The track's clock over a scripted player and a hand-driven host clock: every case of the tick
// (clip map, reverse, lead-in, tail, removed ranges, ends with and without loop) and the
// transport around it, without a movie or a timer.
#include "video/playback/VideoTrack.h"

#include "../../support/EventuallyTrue.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace pictavo;

namespace {

// A player whose clock the test sets; it records what the track asks of it.
struct ScriptedPlayer : TrackPlayer {
    double time = 0;
    double playRate = 0;
    double volume = -1;
    double movieLength = 10;
    std::vector<std::string> calls;

    MovieInfo load() override { return {movieLength, QSizeF(64, 36), true}; }
    double currentTime() override { return time; }
    double rate() const override { return playRate; }
    void setRate(double r) override {
        if (r != playRate)
            calls.push_back(r == 0 ? "stop" : "rate " + std::to_string(r).substr(0, 4));
        playRate = r;
    }
    void seek(double seconds, std::function<void()> done) override {
        calls.push_back("seek " + std::to_string(seconds).substr(0, 5));
        time = seconds;
        if (done)
            QTimer::singleShot(0, done);
    }
    std::optional<QImage> playingFrame(double seconds) override { return frameAt(seconds); }
    std::optional<QImage> frameAccurate(double seconds) override {
        ++exactDecodes;
        return frameAt(seconds);
    }
    // Like the movie player, the seek's own decode is kept (when `keepsSeekFrame`).
    std::optional<QImage> seekedFrame(double seconds) override {
        if (!keepsSeekFrame || seconds != time)
            return std::nullopt;
        return frameAt(seconds);
    }
    bool keepsSeekFrame = false;
    int exactDecodes = 0;
    void setVolume(double v) override { volume = v; }

    // A 2 × 2 frame whose red level says its time in tenths of a second.
    static QImage frameAt(double t) {
        QImage image(2, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(std::min(int(std::lround(t * 10)), 255), 0, 0));
        return image;
    }
};

struct EmittedFrame {
    double output, source;
    std::optional<QImage> image;
};

class TrackTick : public ::testing::Test {
protected:
    // A ready movie track over a scripted player, paused at 0.
    void makeMovie(double length = 10) {
        auto player = std::make_unique<ScriptedPlayer>();
        player->movieLength = length;
        scripted = player.get();
        auto slot = std::make_shared<std::unique_ptr<TrackPlayer>>(std::move(player));
        track = std::make_unique<VideoTrack>(
            "movie.mp4", [slot](const std::filesystem::path &) { return std::move(*slot); },
            [this] { return host; });
        track->onReady = [this] { events.push_back("ready"); };
        track->onFrame = [this](double out, double src, std::optional<QImage> image) {
            if (frames.empty())
                events.push_back("frame");
            frames.push_back({out, src, std::move(image)});
        };
        track->onPlayStateChanged = [this] { ++stateChanges; };
        ASSERT_EVENTUALLY(track->isReady() && !frames.empty(), 5000);
        scripted->calls.clear();
        frames.clear();
    }
    void settle() { QCoreApplication::processEvents(); }
    // One tick after 1/30 s of host time.
    void step() {
        host += 1.0 / 30;
        track->tick();
        settle();
    }
    bool lastIsEmptyFrame() const {
        return !frames.empty() && frames.back().image &&
               frames.back().image->pixelColor(0, 0).alpha() == 0;
    }

    double host = 100;
    ScriptedPlayer *scripted = nullptr;
    std::unique_ptr<VideoTrack> track;
    std::vector<EmittedFrame> frames;
    std::vector<std::string> events;
    int stateChanges = 0;
};

} // namespace

TEST_F(TrackTick, ReadyComesBeforeTheFirstFrameAndTheFirstFrameIsTheStart) {
    makeMovie();
    EXPECT_EQ(events, (std::vector<std::string>{"ready", "frame"}));
    EXPECT_DOUBLE_EQ(track->timeline.duration, 10);
    EXPECT_DOUBLE_EQ(track->timeline.trimOut, 10);
    EXPECT_EQ(track->size, QSizeF(64, 36));
}

// One tick of forward movie playback from a player time, with removed ranges and a tail.
TEST_F(TrackTick, ForwardMovieSteps) {
    const struct {
        const char *what;
        std::vector<removedranges::Range> removed;
        double tail;
        bool loop;
        double playerAt;
        double clockAfter;
        bool playingAfter;
        std::vector<std::string> calls;
    } cases[] = {
        {"plain", {}, 0, false, 4.0, 4.0, true, {}},
        {"into a removed range jumps over it", {{2, 3}}, 0, false, 2.0, 3.0, true, {"seek 3.000"}},
        {"just before a range plays on", {{2, 3}}, 0, false, 1.998, 1.998, true, {}},
        {"a range reaching the end ends",
         {{9.99, 12}},
         0,
         false,
         9.99,
         0,
         false,
         {"stop", "seek 0.000"}},
        {"the end rewinds to the trim start",
         {},
         0,
         false,
         9.985,
         0,
         false,
         {"stop", "seek 0.000"}},
        {"the end with loop starts over", {}, 0, true, 9.985, 0, true, {"seek 0.000"}},
        {"the end with a tail stops the player only", {}, 2, false, 9.985, 10, true, {"stop"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        makeMovie();
        track->timeline.removedRanges = c.removed;
        track->timeline.tailExtension = c.tail;
        track->loop = c.loop;
        track->play();
        scripted->time = c.playerAt;
        scripted->calls.clear();
        step();
        EXPECT_NEAR(track->currentTime, c.clockAfter, 1e-9);
        EXPECT_EQ(track->isPlaying(), c.playingAfter);
        EXPECT_EQ(scripted->calls, c.calls);
    }
}

TEST_F(TrackTick, NoFrameFromARemovedRangeIsShown) {
    makeMovie();
    track->timeline.removeRange(2, 3);
    track->seek(1.9);
    track->play();
    for (double t = 1.9; t < 3.5; t += 1.0 / 30) {
        if (scripted->time < 3)
            scripted->time = t; // the player runs on until told to seek
        step();
    }
    for (const EmittedFrame &f : frames)
        EXPECT_FALSE(f.source >= 2.0 + 0.001 && f.source < 3.0 - 0.001) << f.source;
    EXPECT_GE(track->currentTime, 3.0);
}

TEST_F(TrackTick, ReverseSkipsRangesBackwardsAndStopsAtTheTrimStart) {
    makeMovie();
    track->timeline.removeRange(2, 3);
    track->reversed = true;
    track->seek(2.9 + 1.0 / 30);
    track->play();
    step();
    EXPECT_NEAR(track->currentTime, 2.0, 1e-9);
    EXPECT_EQ(std::count(scripted->calls.begin(), scripted->calls.end(), "rate 1.00"), 0)
        << "reverse play never starts the player";
    track->seek(0.02);
    step();
    EXPECT_FALSE(track->isPlaying());
    EXPECT_DOUBLE_EQ(track->currentTime, 0);

    track->loop = true;
    track->seek(0.03); // more than 0.02 from trimIn: play() does not jump to trimOut first
    track->play();
    step();
    EXPECT_TRUE(track->isPlaying());
    EXPECT_DOUBLE_EQ(track->currentTime, 10) << "loop wraps to trimOut";
}

TEST_F(TrackTick, TheTailRunsOnTheWallClockWithTheEmptyFrame) {
    makeMovie();
    track->timeline.tailExtension = 2;
    track->play();
    scripted->time = 9.97;
    step();
    EXPECT_TRUE(scripted->playRate > 0) << "below 9.98 the player still plays";
    scripted->time = 9.985;
    step();
    EXPECT_EQ(scripted->playRate, 0);
    EXPECT_DOUBLE_EQ(track->currentTime, 10);
    EXPECT_FALSE(lastIsEmptyFrame()) << "at 10.000 the movie's last frame still shows";
    step();
    EXPECT_GT(track->currentTime, 10.001);
    EXPECT_TRUE(lastIsEmptyFrame());
    EXPECT_EQ(frames.back().output, frames.back().source);
    int ticks = 0;
    while (track->isPlaying() && ticks++ < 200)
        step();
    EXPECT_DOUBLE_EQ(track->currentTime, 12);
    EXPECT_NEAR(ticks, 59, 2) << "two seconds of 1/30 s ticks";
    EXPECT_TRUE(lastIsEmptyFrame());
}

TEST_F(TrackTick, TheTailFollowsHostTimeNotTickCount) {
    makeMovie();
    track->timeline.tailExtension = 2;
    track->seek(10.5);
    track->play();
    step(); // the first wall step is 1/30 s
    const double before = track->currentTime;
    host += 0.2; // a late tick
    track->tick();
    EXPECT_NEAR(track->currentTime - before, 0.2, 1e-9);
    host += 0.9; // too late to trust: one frame's worth
    track->tick();
    EXPECT_NEAR(track->currentTime - before, 0.2 + 1.0 / 30, 1e-9);
}

TEST_F(TrackTick, TheLeadInShowsTheEmptyFrameUntilTrimInThenStartsThePlayer) {
    makeMovie();
    track->timeline.trimIn = 1;
    track->seek(0.9);
    settle();
    EXPECT_TRUE(lastIsEmptyFrame());
    EXPECT_EQ(frames.back().output, 0.9);
    EXPECT_EQ(frames.back().source, 0.9);
    track->play();
    EXPECT_EQ(scripted->playRate, 0) << "the player waits in the lead-in";
    scripted->calls.clear();
    step();
    EXPECT_NEAR(track->currentTime, 0.9 + 1.0 / 30, 1e-9);
    step();
    step();
    EXPECT_DOUBLE_EQ(track->currentTime, 1);
    EXPECT_EQ(scripted->calls, (std::vector<std::string>{"seek 1.000", "rate 1.00"}));
}

TEST_F(TrackTick, ClipModeRunsOverTheMapAndEndsOrLoops) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "no loop");
        makeMovie();
        VideoClip a, b;
        a.trimIn = 5;
        a.trimOut = 5.1;
        b.trimIn = 1;
        b.trimOut = 1.1;
        b.reversed = true;
        track->timeline.clips = {a, b};
        track->timeline.rebuildClipTimeline();
        ASSERT_EQ(track->timeline.clipTimeline.size(), 6u);
        track->loop = loop;
        track->seek(0);
        track->play();
        std::vector<double> sources;
        for (int i = 0; i < 6; ++i) {
            step();
            sources.push_back(frames.back().source);
        }
        // 5, 5 1/30, 5 2/30, then the reversed clip from its end; the sixth step ends.
        EXPECT_NEAR(sources[0], 5 + 1.0 / 30, 1e-9);
        EXPECT_NEAR(sources[2], 1.1, 1e-9);
        EXPECT_EQ(scripted->playRate, 0) << "clip mode never plays the player";
        if (loop) {
            EXPECT_TRUE(track->isPlaying());
            EXPECT_DOUBLE_EQ(track->currentTime, 0);
        } else {
            EXPECT_FALSE(track->isPlaying());
            EXPECT_DOUBLE_EQ(track->currentTime, 0.2);
        }
    }
}

TEST_F(TrackTick, Transport) {
    makeMovie();
    // Play near the end starts from the trim start.
    track->timeline.trimIn = 1;
    track->seek(9.99);
    scripted->calls.clear();
    track->play();
    EXPECT_EQ(scripted->calls.front(), "seek 1.000");
    EXPECT_EQ(stateChanges, 1);
    // Pause while paused still tells once.
    track->pause();
    track->pause();
    EXPECT_EQ(stateChanges, 3);
    // Seeks are held to the track and refuse what is no number.
    track->seek(-3);
    EXPECT_EQ(track->currentTime, 0);
    track->seek(50);
    EXPECT_EQ(track->currentTime, track->timeline.durationSafe());
    track->seek(5);
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        track->seek(bad);
        EXPECT_EQ(track->currentTime, 5) << bad;
    }
    // A seek's frame comes after the player has positioned itself, not before.
    settle();
    frames.clear();
    track->seek(4);
    EXPECT_TRUE(frames.empty());
    settle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.back().source, 4);
}

TEST_F(TrackTick, APausedSeekShowsThePlayersOwnDecodeAndABurstShowsOnlyTheLast) {
    makeMovie();
    settle();
    frames.clear();
    // The frame the player's seek decoded is shown: no second decode of it on this thread.
    scripted->keepsSeekFrame = true;
    scripted->exactDecodes = 0;
    track->seek(4);
    settle();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames.back().image);
    EXPECT_EQ(frames.back().image->pixelColor(0, 0).red(), 40);
    EXPECT_EQ(scripted->exactDecodes, 0);
    // A player without one: the exact frame is decoded once.
    scripted->keepsSeekFrame = false;
    track->seek(5);
    settle();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames.back().image->pixelColor(0, 0).red(), 50);
    EXPECT_EQ(scripted->exactDecodes, 1);

    // A burst of seeks before any completes shows one frame, the last one's.
    scripted->keepsSeekFrame = true;
    frames.clear();
    for (const double t : {1.0, 7.5, 2.2, 6.1})
        track->seek(t);
    settle();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames.back().source, 6.1);
    EXPECT_EQ(frames.back().image->pixelColor(0, 0).red(), 61);
    EXPECT_EQ(scripted->exactDecodes, 1);
}

TEST_F(TrackTick, TheEnvelopeSetsTheSoundLevel) {
    makeMovie();
    track->volume.points = {{0, 0.2}, {10, 2.0}};
    track->seek(5);
    settle();
    EXPECT_NEAR(scripted->volume, 1.0, 1e-9) << "held to 1";
    track->seek(0);
    settle();
    EXPECT_NEAR(scripted->volume, 0.2, 1e-9);
    track->baseMuted = true;
    track->seek(1);
    settle();
    EXPECT_EQ(scripted->volume, 0);
}

TEST_F(TrackTick, NothingRunsAfterTeardownOrOnceTheTrackIsGone) {
    makeMovie();
    track->seek(3); // its completion is still queued
    track->teardown();
    settle();
    EXPECT_TRUE(frames.empty());
    track->seek(2);
    track.reset(); // a completion still queued must not touch the gone track
    settle();

    VideoTrack blank(QSizeF(4, 4), 1, Color::rgba(1, 1, 1));
    bool called = false;
    blank.onReady = [&] { called = true; };
    blank.onFrame = [&](double, double, std::optional<QImage>) { called = true; };
    blank.teardown(); // before its ready call ran
    settle();
    EXPECT_FALSE(called);
}

namespace {

// A scripted player whose loading lasts until the test lets it end.
struct SlowLoadingPlayer : ScriptedPlayer {
    std::atomic<bool> mayEnd{false};
    MovieInfo load() override {
        while (!mayEnd.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return ScriptedPlayer::load();
    }
};

} // namespace

// The loading sets up the player on another thread (its decoder, its sound, its length): until
// the track is ready, nothing the transport, the tick or an exact frame does reaches the player.
TEST_F(TrackTick, NothingReachesThePlayerWhileItLoads) {
    auto player = std::make_unique<SlowLoadingPlayer>();
    SlowLoadingPlayer *loading = player.get();
    auto slot = std::make_shared<std::unique_ptr<TrackPlayer>>(std::move(player));
    track = std::make_unique<VideoTrack>(
        "movie.mp4", [slot](const std::filesystem::path &) { return std::move(*slot); },
        [this] { return host; });
    track->onFrame = [this](double out, double src, std::optional<QImage> image) {
        frames.push_back({out, src, std::move(image)});
    };
    track->play();
    step();
    track->seek(3);
    track->setPlaybackRate(2);
    track->play();
    step();
    EXPECT_FALSE(track->frameAccurate(1));
    track->pause();
    EXPECT_TRUE(loading->calls.empty()) << loading->calls.front();
    EXPECT_EQ(loading->exactDecodes, 0);
    EXPECT_EQ(loading->volume, -1);
    EXPECT_TRUE(frames.empty());

    loading->mayEnd = true;
    ASSERT_EVENTUALLY(track->isReady() && !frames.empty(), 5000);
    EXPECT_FALSE(loading->calls.empty()) << "the ready track does not drive its player";
}

TEST(TrackBlank, IsItsColourEverywhereWithinBounds) {
    const struct {
        QSizeF size;
        double duration;
        QSize wantSize;
        double wantDuration;
    } cases[] = {
        {{64, 36}, 3, {64, 36}, 3},
        {{1, 0}, 0.01, {2, 2}, 0.1},
        {{1e9, std::nan("")}, 1e12, {16384, 2}, 24 * 3600},
    };
    for (const auto &c : cases) {
        VideoTrack blank(c.size, c.duration, Color::rgba(0, 1, 0));
        EXPECT_EQ(blank.size, QSizeF(c.wantSize));
        EXPECT_DOUBLE_EQ(blank.timeline.duration, c.wantDuration);
        if (c.wantSize.width() > 1000)
            continue; // 16384 × 2 is fine to make, but one is enough
        for (double t : {0.0, c.wantDuration / 2, c.wantDuration * 7})
            EXPECT_EQ(blank.frameAccurate(t)->pixelColor(1, 1), QColor(0, 255, 0)) << t;
    }
}

TEST(TrackBlank, PlaysToItsEndAndStops) {
    VideoTrack blank(QSizeF(8, 8), 0.2, Color::rgba(1, 0, 0));
    std::vector<double> times;
    bool ready = false;
    blank.onReady = [&] { ready = true; };
    blank.onFrame = [&](double t, double, std::optional<QImage> image) {
        EXPECT_TRUE(ready);
        EXPECT_TRUE(image.has_value());
        times.push_back(t);
    };
    ASSERT_EVENTUALLY(!times.empty(), 2000);
    blank.play();
    ASSERT_EVENTUALLY(!blank.isPlaying(), 3000);
    EXPECT_DOUBLE_EQ(blank.currentTime, 0.2);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}
