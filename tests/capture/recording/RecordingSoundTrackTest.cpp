// A recording's sound placed on the movie's clock: the samples each counted from the stream's
// start, those before the first frame left out, a late stream led in with silence, the sound cut
// at the last frame's end or made up to it with silence, and a failing movie reported once.
#include "capture/recording/RecordingSoundTrack.h"

#include <gtest/gtest.h>
#include <numeric>
#include <string>
#include <vector>

using namespace pictavo;

namespace {

// One channel at 100 frames a second: a frame is 10 ms, and each sample pushed is its own
// index in the stream (1, 2, 3 …), so what the movie got shows where each one went.
constexpr int kRate = 100;

struct Movie {
    int channels = 1;
    std::vector<float> samples;
    int refuseAfter = -1; // writes accepted before the movie fails
    int writes = 0;
    RecordingSoundTrack::Writer writer() {
        return [this](const float *s, int frames, std::string *error) {
            if (refuseAfter >= 0 && writes >= refuseAfter) {
                *error = "disk full";
                return false;
            }
            ++writes;
            samples.insert(samples.end(), s, s + frames * channels);
            return true;
        };
    }
};

std::vector<float> stream(int from, int count) {
    std::vector<float> s(static_cast<std::size_t>(count));
    std::iota(s.begin(), s.end(), float(from));
    return s;
}

TEST(RecordingSoundTrack, PlacesEachSampleAtItsTimeFromTheFirstFrameToTheLast) {
    // Samples are pushed in four runs: before the first frame's time is known, while recording,
    // after the stop (`line`) and after the last frame's end is known.
    const struct {
        const char *label;
        double timeZero; // seconds after the stream's start
        int before, running, stopped, after;
        double line, end;
        std::vector<float> expected;
    } cases[] = {
        // The stream began 30 ms before the first frame: its samples 1–3 are left out; the
        // sound read after the stop reaches the picture's end at 50 ms and is cut there.
        {"stream before the picture", 0.03, 4, 3, 3, 3, 0.04, 0.05, {4, 5, 6, 7, 8}},
        {"all of it held first", 0.03, 8, 0, 2, 0, 0.05, 0.05, {4, 5, 6, 7, 8}},
        {"none held", 0.03, 0, 7, 3, 0, 0.04, 0.05, {4, 5, 6, 7, 8}},
        // It began 20 ms after the first frame: silence first, then sample 1.
        {"stream after the picture", -0.02, 2, 1, 3, 2, 0.04, 0.05, {0, 0, 1, 2, 3}},
        // The server delivered less than the picture: the rest is silence.
        {"sound short of the end", 0.01, 1, 2, 0, 0, 0.03, 0.05, {2, 3, 0, 0, 0}},
        // The sound after the stop is held back and cut at the end, wherever the stop was.
        {"sound past the stop", 0, 0, 2, 5, 2, 0.02, 0.04, {1, 2, 3, 4}},
        {"sound delivered after the end", 0, 0, 1, 0, 5, 0.02, 0.03, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        Movie movie;
        RecordingSoundTrack track(kRate, 1, movie.writer());
        std::string error;
        int next = 1;
        const auto push = [&](int count) {
            const std::vector<float> s = stream(next, count);
            next += count;
            return track.push(s.data(), count, &error);
        };
        ASSERT_TRUE(push(c.before));
        track.setTimeZero(c.timeZero);
        ASSERT_TRUE(push(c.running));
        track.holdFrom(c.line);
        ASSERT_TRUE(push(c.stopped));
        track.setEnd(c.end);
        ASSERT_TRUE(push(c.after));
        ASSERT_TRUE(track.finish(&error)) << error;
        EXPECT_EQ(movie.samples, c.expected);
        EXPECT_EQ(track.framesWritten(), std::int64_t(c.expected.size()));
    }
}

TEST(RecordingSoundTrack, InterleavedChannelsMoveTogether) {
    Movie movie;
    movie.channels = 2;
    RecordingSoundTrack track(kRate, 2, movie.writer());
    const std::vector<float> s = stream(1, 8); // four stereo frames: (1,2) (3,4) (5,6) (7,8)
    std::string error;
    track.setTimeZero(0.01);
    track.setEnd(0.02);
    ASSERT_TRUE(track.push(s.data(), 4, &error));
    ASSERT_TRUE(track.finish(&error));
    EXPECT_EQ(movie.samples, (std::vector<float>{3, 4, 5, 6}));
}

TEST(RecordingSoundTrack, TheWaitForTheEndEndsWhenTheSoundReachesIt) {
    Movie movie;
    RecordingSoundTrack track(kRate, 1, movie.writer());
    std::string error;
    track.setTimeZero(0);
    track.setEnd(0.03);
    const std::vector<float> s = stream(1, 2);
    ASSERT_TRUE(track.push(s.data(), 2, &error));
    EXPECT_FALSE(track.waitForEnd(0.01)) << "two of three frames are not the end";
    ASSERT_TRUE(track.push(s.data(), 2, &error));
    EXPECT_TRUE(track.waitForEnd(0.01));
    EXPECT_EQ(movie.samples.size(), 3u);
}

TEST(RecordingSoundTrack, AMovieThatRefusesSoundFailsOnceAndTakesNoMore) {
    Movie movie;
    movie.refuseAfter = 1;
    RecordingSoundTrack track(kRate, 1, movie.writer());
    std::string error;
    track.setTimeZero(0);
    const std::vector<float> s = stream(1, 3);
    EXPECT_TRUE(track.push(s.data(), 3, &error));
    EXPECT_FALSE(track.push(s.data(), 3, &error));
    EXPECT_EQ(error, "disk full");
    error.clear();
    EXPECT_FALSE(track.push(s.data(), 3, &error));
    EXPECT_EQ(error, "disk full");
    EXPECT_FALSE(track.waitForEnd(0.01));
    EXPECT_FALSE(track.finish(&error)) << "a movie with a hole in its sound is no recording";
    EXPECT_EQ(movie.samples.size(), 3u);
    EXPECT_EQ(movie.writes, 1);
}

TEST(RecordingSoundTrack, SoundHeldBeforeTheFirstFrameIsBounded) {
    Movie movie;
    RecordingSoundTrack track(kRate, 1, movie.writer());
    std::string error;
    // Twice what is held: the oldest half goes, it lies before any first frame to come.
    const int most = int(RecordingSoundTrack::heldSecondsAtMost * kRate);
    const std::vector<float> s = stream(1, 2 * most);
    ASSERT_TRUE(track.push(s.data(), int(s.size()), &error));
    track.holdFrom(0);
    track.setTimeZero(0); // taken as the first frame at the oldest sample kept
    track.setEnd(0.02);
    ASSERT_TRUE(track.finish(&error));
    EXPECT_EQ(movie.samples, (std::vector<float>{float(most + 1), float(most + 2)}));
}

} // namespace
