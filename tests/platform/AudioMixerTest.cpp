// The mixer: gain automation, segments placed and summed without clamping, bad segments
// refused.
#include "platform/AudioMixer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// dc.wav: 2 s of a constant 0.75 at 48 kHz stereo float.
std::filesystem::path dcFile() {
    static QTemporaryDir dir;
    static const bool made = [] {
        QProcess p;
        p.start("ffmpeg",
                {"-v", "error", "-y", "-f", "lavfi", "-i", "aevalsrc=0.75|0.75:s=48000:d=2", "-c:a",
                 "pcm_f32le", dir.path() + "/dc.wav"});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }();
    EXPECT_TRUE(made);
    return std::filesystem::path(dir.path().toStdString()) / "dc.wav";
}

} // namespace

TEST(AudioMixer, GainHoldsBetweenRampsAndAfterThem) {
    const AudioMixer::InputParameters p{0, 0.5, {{1, 2, 0, 1}, {4, 1, 1, 0.25}}};
    const struct {
        double t, gain;
    } cases[] = {{0, 0.5}, {0.99, 0.5},  {1, 0},    {2, 0.5},   {3, 1},
                 {3.5, 1}, {4.5, 0.625}, {5, 0.25}, {100, 0.25}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(p.gainAt(c.t), c.gain) << c.t;
}

TEST(AudioMixer, TracksSumWithoutClampingAndOnlyWhereTheySound) {
    AudioMixer m;
    const int a = m.addTrack(dcFile()), b = m.addTrack(dcFile());
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    m.insert(a, {0, 1, 0});     // 0–1 s
    m.insert(b, {0.5, 1, 0.5}); // 0.5–1.5 s
    // Refused: a bad track, a negative place, no length, a time that is no number.
    m.insert(7, {0, 1, 0});
    m.insert(a, {0, 1, -1});
    m.insert(a, {0, 0, 1});
    m.insert(a, {NAN, 1, 1});
    EXPECT_EQ(m.segments(a).size(), 1u);
    const auto reader = m.read({{b, 2, {}}}, 0, 2);
    std::vector<float> mix(2 * 48000 * 2);
    ASSERT_EQ(reader->read(mix.data(), 2 * 48000), 2u * 48000);
    const auto at = [&](double t) { return mix[std::size_t(t * 48000) * 2 + 1]; };
    EXPECT_FLOAT_EQ(at(0.25), 0.75f);
    EXPECT_FLOAT_EQ(at(0.75), 0.75f + 1.5f) << "above full scale, kept";
    EXPECT_FLOAT_EQ(at(1.25), 1.5f);
    EXPECT_FLOAT_EQ(at(1.75), 0.0f);
    EXPECT_EQ(reader->read(mix.data(), 10), 0u);
}

TEST(AudioMixer, FilesWithoutSoundAddNoTrack) {
    QTemporaryDir dir;
    AudioMixer m;
    EXPECT_EQ(m.addTrack(dir.path().toStdString()), -1);
    EXPECT_EQ(m.addTrack(dir.path().toStdString() + "/missing.wav"), -1);
    EXPECT_EQ(m.trackCount(), 0);
    EXPECT_FALSE(m.hasSegments());
}
