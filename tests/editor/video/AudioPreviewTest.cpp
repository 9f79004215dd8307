/*
 * Drives AudioPreview with a fake player and a hand-set clock, so volume, seeking and start or
 * pause decisions are checked without sound or waiting. A test registers files first, which
 * creates the players through the fixture's factory, then calls sync with a snapshot and a track
 * time and reads back what the players were told. Host time (now) and track time (the second
 * argument of sync) are independent, so a test that imitates steady playback has to advance both.
 */
#include "editor/video/AudioPreview.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace pictavo::test {
namespace {

// A player that keeps time on the test's clock and records what it was told.
struct FakePlayer : AudioPreviewPlayer {
    explicit FakePlayer(double *clock) : clock(clock) {}
    bool isPlaying() const override { return playing; }
    // While playing, the position runs on from pos by the host time since the last play or seek,
    // times the rate: pos 10, one second later at rate 1, reads 11. pos itself stays still
    // meanwhile, so a test can subtract from it to fake drift.
    double position() const override { return playing ? pos + (*clock - since) * rate : pos; }
    void setPosition(double s) override {
        pos = s;
        // Without a new anchor the time played before the seek would be added to the new position.
        since = *clock;
        ++seeks;
    }
    void setVolume(double v) override { volume = v; }
    void setRate(double r) override { rate = r; }
    void play() override {
        playing = true;
        since = *clock;
    }
    void pause() override {
        // Must come before playing is cleared: position() ignores the clock once paused, and the
        // time played would be lost.
        pos = position();
        playing = false;
    }
    std::pair<double, double> averagePowerDb() const override { return {-20, -20}; }
    double *clock;
    bool playing = false;
    // The volume starts below any expected gain, so one that was never set cannot pass a check.
    double pos = 0, since = 0, volume = -1, rate = 1;
    int seeks = 0;
};

class AudioPreviewFixture : public ::testing::Test {
protected:
    AudioPreviewFixture()
        : preview(
              [this](const std::filesystem::path &p) -> std::unique_ptr<AudioPreviewPlayer> {
                  // A path containing "broken" stands for a file that does not open.
                  if (p.string().find("broken") != std::string::npos)
                      return nullptr;
                  auto f = std::make_unique<FakePlayer>(&now);
                  // The preview owns the player; made keeps only a raw pointer, which dangles once
                  // the preview drops that player. Its size therefore counts successful opens, not
                  // living players.
                  made.push_back(f.get());
                  return f;
              },
              [this] { return now; }) {}

    static AudioClip clip(double start, double duration) {
        AudioClip c;
        c.path = QStringLiteral("/m/a.wav");
        c.start = start;
        c.duration = duration;
        return c;
    }
    // Valid only for a slot that holds a player, since the pointer is dereferenced. The cast holds
    // because the factory makes nothing but FakePlayer.
    FakePlayer &player(std::size_t k) {
        return *static_cast<FakePlayer *>(preview.audioClipPlayer(k));
    }

    // The order matters: the preview's callbacks and its players use now and made, so both are
    // declared before it and outlive it.
    double now = 100;
    std::vector<FakePlayer *> made;
    AudioPreview preview;
};

TEST(AudioPreviewGain, FadesScaleTheVolumeLinearlyAndShortFadesAreIgnored) {
    struct Case {
        double volume, fadeIn, fadeOut, length, e, gain;
    };
    // e is the time since the clip's start. Each fade is a factor from 0 to 1: 0.5 s into a 1 s
    // fade-in gives 0.8 * 0.5 = 0.4, and two 3 s fades met at 2 s of 4 give 2/3 * 2/3 = 4/9. The
    // 0.01 s fades would give a tenth of the volume if they were applied.
    const Case cases[] = {
        {0.8, 1, 1, 4, 0.5, 0.4}, // start 2, heard at 2.5
        {0.8, 1, 1, 4, 3.5, 0.4}, // at 5.5
        {0.8, 1, 1, 4, 2, 0.8},   // at 4
        {1, 0.01, 0, 4, 0.001, 1}, {1, 0, 0.01, 4, 3.999, 1},
        {1, 3, 3, 4, 2, 4.0 / 9}, // both fades at once
        {1, 2, 0, 4, 0, 0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(AudioPreview::gain(c.volume, c.fadeIn, c.fadeOut, c.length, c.e), c.gain, 1e-6)
            << "e " << c.e << " fades " << c.fadeIn << "/" << c.fadeOut;
}

TEST_F(AudioPreviewFixture, ThePlayerVolumeIsTheFadedGainTimesTheMaster) {
    AudioClip c = clip(2, 4);
    c.fadeIn = c.fadeOut = 1;
    c.volume = 0.8;
    AudioPreview::Snapshot m;
    m.audioClips = {c};
    m.masterVolume = 0.5;
    preview.setAudioClipFiles({c.path}, false);
    // Track time 4 is 2 s into the clip, clear of both 1 s fades: 0.8 * 0.5 = 0.4. At 2.5 the
    // fade-in is half done, which halves that to 0.2.
    preview.sync(m, 4, true);
    EXPECT_NEAR(player(0).volume, 0.4, 1e-6);
    EXPECT_TRUE(player(0).playing);
    EXPECT_NEAR(player(0).pos, 2, 1e-9) << "two seconds into the file";
    preview.sync(m, 2.5, true);
    EXPECT_NEAR(player(0).volume, 0.2, 1e-6);
}

TEST_F(AudioPreviewFixture, DriftIsToleratedUpToItsLimitAndSeeksAreSpacedOut) {
    AudioPreview::Snapshot m;
    m.audioClips = {clip(0, 100)};
    preview.setAudioClipFiles({m.audioClips[0].path}, false);
    FakePlayer &p = player(0);

    preview.sync(m, 10, true); // starts: a seek at now
    ASSERT_EQ(p.seeks, 1);
    now += 1;
    // The clock has moved 1 s, so the player would read 11; lowering the anchor makes it 10.7.
    p.pos -= 0.3; // 0.3 s behind
    preview.sync(m, 11, true);
    EXPECT_EQ(p.seeks, 1) << "0.3 s of drift is kept";
    p.pos -= 0.1; // 0.4 s behind
    preview.sync(m, 11, true);
    EXPECT_EQ(p.seeks, 2) << "0.4 s is re-seeked";
    EXPECT_NEAR(p.position(), 11, 1e-9);
    now += 0.3;
    // The player reads 10.9 against 11.3, which is drift enough, but the last seek was only 0.3 s
    // ago.
    p.pos -= 0.4;
    preview.sync(m, 11.3, true);
    EXPECT_EQ(p.seeks, 2) << "not within 0.5 s of the last seek";
    // The drift is still 0.4 s, now 0.6 s after the last seek, so only the spacing rule has
    // changed its answer.
    now += 0.3;
    preview.sync(m, 11.6, true);
    EXPECT_EQ(p.seeks, 3);
}

TEST_F(AudioPreviewFixture, APlayerNeverSeekedCountsAsSeekedAtHostTimeZero) {
    preview.setAudioClipFiles({QStringLiteral("/m/a.wav")}, false);
    FakePlayer &p = player(0);
    // Set directly rather than through play(), so the preview has no seek on record. The player
    // reads 0.4 and then 0.6, far from 5, so only the spacing rule can hold the seek back.
    p.playing = true; // started elsewhere: no seek recorded here
    now = 0.4;
    preview.keepInStep(p, 5, 1, 1);
    EXPECT_EQ(p.seeks, 0) << "host time 0.4 is within 0.5 s of 0";
    now = 0.6;
    preview.keepInStep(p, 5, 1, 1);
    EXPECT_EQ(p.seeks, 1);
}

TEST_F(AudioPreviewFixture, SoloMuteAndTheClipsWindowDecideWhoPlays) {
    AudioPreview::Snapshot m;
    // At track time 1 the first two clips overlap and the third, heard from 5 to 7, is not due
    // yet.
    m.audioClips = {clip(0, 10), clip(0, 10), clip(5, 2)};
    m.track = AudioPreview::TrackInfo{20, 20, 0, false, 1.5};
    preview.setAudioClipFiles({m.audioClips[0].path, m.audioClips[1].path, m.audioClips[2].path},
                              false);
    preview.sync(m, 1, true);
    EXPECT_TRUE(player(0).playing && player(1).playing);
    EXPECT_FALSE(player(2).playing) << "before its start";
    EXPECT_EQ(player(0).rate, 1.5) << "the track's rate";

    // Solo entries are indices into audioClips.
    m.soloedClips = {1};
    preview.sync(m, 1, true);
    EXPECT_FALSE(player(0).playing) << "soloing clip 1 pauses clip 0";
    EXPECT_TRUE(player(1).playing);

    m.soloedClips.clear();
    m.audioClips[1].muted = true;
    preview.sync(m, 1, true);
    EXPECT_TRUE(player(0).playing);
    EXPECT_FALSE(player(1).playing);

    // Soloing only a clip's sound silences every audio clip.
    preview.setClipSoundFiles({{4, "/x/src-1.m4a"}}, false);
    AudioPreview::ClipSound s;
    s.on = s.solo = true;
    // With no out point the sound runs to the track's end, so time 1 lies inside it.
    s.tIn = 0;
    m.clipSounds[4] = s;
    preview.sync(m, 1, true);
    EXPECT_FALSE(player(0).playing);
    EXPECT_TRUE(static_cast<FakePlayer *>(preview.clipSoundPlayer(4))->playing);

    preview.sync(m, 1, false);
    EXPECT_EQ(preview.playingCount(), 0) << "stopped playback pauses everything";
}

TEST_F(AudioPreviewFixture, AClipSoundRunsToItsOutPointOrTheTracksEnd) {
    AudioPreview::ClipSound s;
    s.on = true;
    s.tIn = 2;
    const AudioPreview::TrackInfo track{10, 8, 3, false, 1};
    // 8 + 3 = 11 is later than the duration of 10, and the later one counts.
    EXPECT_EQ(AudioPreview::clipSoundEnd(s, track), 11) << "trimOut plus tail beats duration";
    AudioPreview::TrackInfo hidden = track;
    hidden.baseHidden = true;
    hidden.trimOut = 0;
    hidden.tailExtension = -1;
    // With the base hidden the duration of 10 no longer counts, and 0 - 1 = -1 is raised to a
    // floor of 0.01.
    EXPECT_EQ(AudioPreview::clipSoundEnd(s, hidden), 0.01);
    EXPECT_EQ(AudioPreview::clipSoundEnd(s, std::nullopt), 0);
    // An explicit out point wins over the track's end, 4 against 11.
    s.tOut = 4;
    EXPECT_EQ(AudioPreview::clipSoundEnd(s, track), 4);

    preview.setClipSoundFiles({{0, "/x/a.m4a"}}, false);
    auto *p = static_cast<FakePlayer *>(preview.clipSoundPlayer(0));
    AudioPreview::Snapshot m;
    m.track = track;
    s.srcIn = 1;
    m.clipSounds[0] = s;
    // Source position: 3 - 2 (in point) + 1 (srcIn) = 2.
    preview.sync(m, 3, true);
    EXPECT_TRUE(p->playing);
    EXPECT_NEAR(p->pos, 2, 1e-9) << "source offset plus one second in";
    // The out point is exclusive: at exactly 4 the sound is already over.
    preview.sync(m, 4, true);
    EXPECT_FALSE(p->playing) << "past its out point";
    m.clipSounds[0].hidden = true;
    preview.sync(m, 3, true);
    EXPECT_FALSE(p->playing);
}

TEST_F(AudioPreviewFixture, PlayersAreRebuiltOnlyWhenTheirFilesChange) {
    preview.setAudioClipFiles({QStringLiteral("/m/a.wav"), QStringLiteral("/m/broken.wav")}, false);
    EXPECT_EQ(made.size(), 1u);
    EXPECT_FALSE(preview.audioClipPlayer(1)) << "a file that does not open leaves its slot empty";
    preview.setAudioClipFiles({QStringLiteral("/m/a.wav"), QStringLiteral("/m/broken.wav")}, false);
    EXPECT_EQ(made.size(), 1u);
    preview.setAudioClipFiles({QStringLiteral("/m/a.wav"), QStringLiteral("/m/broken.wav")}, true);
    EXPECT_EQ(made.size(), 1u) << "a forced rebuild keeps the player of an unchanged file";
    EXPECT_FALSE(preview.setClipSoundFiles({}, false)) << "the empty set is built already";
    EXPECT_TRUE(preview.setClipSoundFiles({{1, "/x/a.m4a"}}, false));
    EXPECT_FALSE(preview.setClipSoundFiles({{1, "/x/a.m4a"}}, false));
    // The result is true because the key changed from 1 to 2, yet nothing is opened: the player is
    // matched by its file.
    EXPECT_TRUE(preview.setClipSoundFiles({{2, "/x/a.m4a"}}, false));
    EXPECT_EQ(made.size(), 2u) << "the clip sound moved to another annotation keeps its player";
}

// Adding clips one at a time, as the editor does, opens each file once; the players of files
// left as they were stay, paused, each in the slot of its clip.
TEST_F(AudioPreviewFixture, ARebuildOpensOnlyTheFilesThatAreNewOrChangedOnDisk) {
    // Real files are needed here because a change on disk is told by the modification time.
    QTemporaryDir dir;
    const auto write = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        return f.fileName();
    };
    const QString a = write("a.wav"), b = write("b.wav");
    std::vector<QString> paths;
    for (int n = 1; n <= 20; ++n) {
        paths.push_back(n % 2 ? a : b); // the same file twice needs two players
        // Forced each time: reopening everything would make 1 + 2 + ... + 20 = 210 players instead
        // of 20.
        preview.setAudioClipFiles(paths, true);
    }
    ASSERT_EQ(made.size(), 20u) << "one file opened per clip added, not every clip's again";
    for (std::size_t k = 0; k < 20; ++k)
        EXPECT_EQ(preview.audioClipPlayer(k), made[k]);

    // A playing player is paused by the rebuild, and the next sync starts it afresh.
    AudioPreview::Snapshot m;
    for (const QString &p : paths) {
        AudioClip c = clip(0, 10);
        c.path = p;
        m.audioClips.push_back(c);
    }
    preview.sync(m, 2, true);
    EXPECT_TRUE(made[1]->playing);
    paths.erase(paths.begin()); // the first clip deleted
    preview.setAudioClipFiles(paths, true);
    EXPECT_EQ(made.size(), 20u);
    ASSERT_EQ(preview.audioClipPlayers().size(), 19u);
    // made[1] plays b.wav, whose ten clips all remain, so its player still exists and may be read.
    // A player of a.wav might be the one dropped.
    EXPECT_FALSE(made[1]->playing);
    EXPECT_EQ(preview.playingCount(), 0);
    // A set, so that one player filling two slots would show as fewer than 19.
    std::set<AudioPreviewPlayer *> kept;
    for (std::size_t k = 0; k < 19; ++k)
        kept.insert(preview.audioClipPlayer(k));
    EXPECT_EQ(kept.size(), 19u);
    EXPECT_FALSE(kept.count(nullptr));

    // A file written again (a new modification time) is opened anew for each of its clips.
    QFile::remove(b);
    write("b.wav");
    // Set 5 s ahead so the time differs even where the file system's clock is too coarse to tell
    // the two writes apart.
    std::filesystem::last_write_time(
        b.toStdString(), std::filesystem::file_time_type::clock::now() + std::chrono::seconds(5));
    preview.setAudioClipFiles(paths, true);
    EXPECT_EQ(made.size(), 30u) << "the ten clips of b.wav";
}

} // namespace
} // namespace pictavo::test
