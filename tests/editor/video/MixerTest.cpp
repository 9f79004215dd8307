/*
 * Checks the mixer column's arithmetic through Mixer's static functions. The plan turns a Choice
 * into a key and a list of strips that ends with the master, and the other tests take the shown
 * audio clip, the column width, the levels and the meter in turn. State carries over in the meter
 * test alone, where each setMeter call builds on the hold line left by the one before.
 */
#include "editor/video/Mixer.h"

#include "video/timeline/VUMeterView.h"

#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

std::vector<int> indices(const std::vector<Mixer::StripSpec> &strips) {
    std::vector<int> out;
    for (const auto &s : strips)
        out.push_back(s.index);
    return out;
}

TEST(Mixer, TheStripsAreOneSourceBesideTheMaster) {
    Mixer::Choice base;
    base.baseCandidate = true;
    base.baseVolume = 1.5;
    base.clipSound = Mixer::Choice::ClipSound{3, 0.5, true, false};
    // A strip's index tells its source: −2 is the base, −1 the master, an audio clip keeps its own
    // index, and a clip's sound is −1000 less the clip's index, so clip 3 is −1003 below.
    auto [key, strips] = Mixer::plan(base);
    EXPECT_EQ(indices(strips), (std::vector<int>{-2, -1})) << "the base wins over a clip";
    EXPECT_EQ(strips[0].volume, 1.5);
    EXPECT_TRUE(strips[0].showScale);
    EXPECT_FALSE(strips[1].showScale) << "the master hides its scale beside a source";
    EXPECT_TRUE(strips[1].isMaster);
    // The key still names the clip's sound although the base has taken its strip, so a change
    // there changes the key too.
    EXPECT_EQ(key, "B|C3|true|false|-");

    Mixer::Choice clip = base;
    clip.baseCandidate = false;
    std::tie(key, strips) = Mixer::plan(clip);
    EXPECT_EQ(indices(strips), (std::vector<int>{-1003, -1}));
    EXPECT_TRUE(strips[0].muted);
    EXPECT_EQ(key, "|C3|true|false|-");

    Mixer::Choice audio;
    audio.audio = Mixer::Choice::Audio{2, QStringLiteral("song.wav"), 0.7, false, true};
    audio.masterVolume = 0.25;
    std::tie(key, strips) = Mixer::plan(audio);
    EXPECT_EQ(indices(strips), (std::vector<int>{2, -1}));
    EXPECT_EQ(strips[0].name, QStringLiteral("song.wav"));
    EXPECT_EQ(strips[1].volume, 0.25);
    EXPECT_EQ(key, "|-|2|song.wav|false|true");

    std::tie(key, strips) = Mixer::plan(Mixer::Choice{});
    EXPECT_EQ(indices(strips), (std::vector<int>{-1}));
    EXPECT_TRUE(strips[0].showScale) << "a lone master shows its scale";
    EXPECT_EQ(key, "|-|-");
}

TEST(Mixer, TheShownAudioClipIsTheSelectedOneElseTheLowestOfTheSet) {
    EXPECT_EQ(Mixer::shownAudio(2, {0, 1}, 3), 2);
    EXPECT_EQ(Mixer::shownAudio(5, {1, 2}, 3), 1) << "an invalid selection falls back";
    EXPECT_EQ(Mixer::shownAudio(std::nullopt, {4, 1}, 3), 1);
    EXPECT_EQ(Mixer::shownAudio(std::nullopt, {3}, 3), std::nullopt);
    EXPECT_EQ(Mixer::shownAudio(-1, {}, 3), std::nullopt);
}

TEST(Mixer, TheColumnWidthFollowsTheStripsAndTheVisibility) {
    EXPECT_EQ(Mixer::width(true, 1), 84);
    EXPECT_EQ(Mixer::width(true, 2), 150);
    EXPECT_EQ(Mixer::width(false, 2), 0);
}

TEST(Mixer, LevelsComeFromPeaksAndPower) {
    const std::vector<float> peaks{0.1f, 0.2f, 0.3f};
    // 1/60 s lands on the second peak; times before the start or past the end hold to the first or
    // last one.
    EXPECT_FLOAT_EQ(Mixer::peakAt(peaks, 1.0 / 60), 0.2f);
    EXPECT_FLOAT_EQ(Mixer::peakAt(peaks, -1), 0.1f);
    EXPECT_FLOAT_EQ(Mixer::peakAt(peaks, 10), 0.3f);
    EXPECT_EQ(Mixer::peakAt({}, 0), 0);
    EXPECT_EQ(Mixer::powerLevel(0), 1);
    EXPECT_EQ(Mixer::powerLevel(-50), 0);
    EXPECT_EQ(Mixer::powerLevel(-80), 0);
    EXPECT_DOUBLE_EQ(Mixer::powerLevel(-25), 0.5);
}

TEST(Mixer, AMeterClampsItsLevelAndItsHoldLineFallsSixPercentAnUpdate) {
    VUMeterView meter;
    Mixer::setMeter(meter, 1.3);
    EXPECT_EQ(meter.level(), 1);
    EXPECT_EQ(meter.peakHold(), 1);
    Mixer::setMeter(meter, -0.2);
    EXPECT_EQ(meter.level(), 0);
    // The fall is a factor, not a fixed amount: 1 × 0.94, then 0.94 × 0.94 = 0.8836 and not 0.88.
    EXPECT_DOUBLE_EQ(meter.peakHold(), 0.94);
    Mixer::setMeter(meter, 0);
    EXPECT_DOUBLE_EQ(meter.peakHold(), 0.94 * 0.94);
    Mixer::setMeter(meter, 0.9);
    EXPECT_DOUBLE_EQ(meter.peakHold(), 0.9) << "a louder level lifts the line at once";
}

} // namespace
} // namespace pictavo::test
