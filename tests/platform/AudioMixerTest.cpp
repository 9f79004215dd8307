// The mixer: gain automation, segments placed and summed without clamping, bad segments
// refused.
#include "platform/AudioMixer.h"

#include <QDir>
#include <QFile>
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

// A file without sound adds nothing and is no failure; a file that cannot be read is one,
// named with its reason, and the tracks added around it stay.
TEST(AudioMixer, FilesThatCannotBeReadAreListedWhileSoundlessOnesAreSkipped) {
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=d=1:s=32x32:r=10",
                       "-pix_fmt", "yuv420p", d + "mute.mp4"});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << "ffmpeg is missing";
    QFile damaged(d + "damaged.wav");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, '\x5a'));
    damaged.close();

    AudioMixer m;
    ASSERT_EQ(m.addTrack(dcFile()), 0);
    const struct {
        const char *name;
        bool failure;
    } cases[] = {{"mute.mp4", false}, {"missing.wav", true}, {"damaged.wav", true}, {"", true}};
    std::vector<std::string> listed;
    for (const auto &c : cases) {
        const std::filesystem::path file = (d + c.name).toStdString();
        EXPECT_EQ(m.addTrack(file), -1) << c.name;
        const bool isListed = !m.unreadable().empty() && m.unreadable().back().file == file;
        EXPECT_EQ(isListed, c.failure) << "'" << c.name << "'";
        if (isListed)
            listed.push_back(m.unreadable().back().reason);
    }
    ASSERT_EQ(m.unreadable().size(), 3u);
    EXPECT_EQ(listed[0], "No such file or directory");
    EXPECT_EQ(listed[2], "not a regular file") << "the folder";
    ASSERT_EQ(m.addTrack(dcFile()), 1) << "a failure leaves the mixer as it was";
    EXPECT_EQ(m.trackCount(), 2);
}

// A file gone between adding its track and mixing: the reader names it, and the other tracks
// are still mixed; a mux with it fails before writing and leaves the movie already there.
TEST(AudioMixer, AFileGoneBeforeTheMixIsNamedAndTheMuxLeavesTheOldMovie) {
    QTemporaryDir dir;
    const QString gone = dir.path() + "/gone.wav", into = dir.path() + "/out.mov";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(dcFile().string()), gone));
    AudioMixer m;
    const int a = m.addTrack(dcFile()), b = m.addTrack(gone.toStdString());
    ASSERT_EQ(b, 1);
    m.insert(a, {0, 1, 0});
    m.insert(b, {0, 1, 0});
    ASSERT_TRUE(QFile::remove(gone));

    const auto reader = m.read({}, 0, 1);
    ASSERT_EQ(reader->unreadable().size(), 1u);
    EXPECT_EQ(reader->unreadable()[0].file, gone.toStdString());
    std::vector<float> mix(48000 * 2);
    ASSERT_EQ(reader->read(mix.data(), 48000), 48000u);
    EXPECT_FLOAT_EQ(mix[24000 * 2], 0.75f) << "the readable track is still mixed";

    QFile old(into);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the movie exported before");
    old.close();
    const auto error = m.mux(dcFile(), into.toStdString(), {}, 1);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->setup);
    EXPECT_EQ(error->unreadable, gone.toStdString());
    EXPECT_NE(error->text.find("gone.wav"), std::string::npos) << error->text;
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the movie exported before");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left beside it";
}
