/*
 * Checks how a timeline row or an audio clip is turned into the values of its settings and how
 * edited values are stored back. Reading resolves an open end against the clip's length; applying
 * to a row clamps the values and compares them with those the settings opened with, so that an
 * untouched span stays as it was. Audio clips take another path with fewer limits.
 */
#include "editor/video/TrackSettings.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Values = TrackSettings::Values;

Annotation row(double tIn, double tOut) {
    Annotation a(Tool::rect, {0, 0}, {20, 20}, Color::rgba(1, 0, 0));
    a.animTIn = tIn;
    a.animTOut = tOut;
    return a;
}

TEST(TrackSettings, TheSummaryOfAnOpenEndedRowRunsToTheClipsEnd) {
    // An end of -1 means open, so the 10 s length stands in for it and 10 - 2 = 8 is shown. The
    // name passed in is used only when the row has none of its own.
    const auto s = TrackSettings::annotationSummary(row(2, -1), QStringLiteral("矩形"), 10);
    EXPECT_EQ(s, (TrackSettings::Summary{QStringLiteral("矩形"), 2, 8}));
    EXPECT_EQ(TrackSettings::annotationSummary(row(5, 3), QString(), 10).duration, 0)
        << "an end before the start shows no length";
    Annotation named = row(0, 1);
    named.trackName = QStringLiteral("Title");
    EXPECT_EQ(TrackSettings::annotationSummary(named, QStringLiteral("矩形"), 10).name,
              QStringLiteral("Title"));
}

TEST(TrackSettings, TheSettingsOpenWithTheRowsValues) {
    const Values v = TrackSettings::annotationValues(row(1, -1), QStringLiteral("Row"), 3);
    EXPECT_EQ(v.name, QStringLiteral("Row"));
    EXPECT_EQ(v.start, 1);
    EXPECT_EQ(v.duration, 2);
    EXPECT_EQ(TrackSettings::annotationValues(row(5, 3), QString(), 10).duration, -2)
        << "the settings show a reversed span as it is";
}

TEST(TrackSettings, AnApplyClampsWhatItStoresOnARow) {
    // The end is worked out from the start as typed, before that is raised to 0: start -1 with
    // length 3 ends at 2, not 3. It is then kept at least 0.05 after the stored start, so -1 with
    // 0.5 gives 0 to 0.05. The fourth value is the fade-in and the last the level, stored as
    // opacity.
    const struct {
        const char *what;
        Values v;
        double tIn, tOut, opacity, fadeIn;
    } cases[] = {
        {"level above one", {"n", 1, 2, 0, 0, 1.4}, 1, 3, 1, 0},
        {"negative fade", {"n", 1, 2, -1, 0, 0.5}, 1, 3, 0.5, 0},
        {"too short", {"n", 2, 0.01, 0, 0, 1}, 2, 2.05, 1, 0},
        {"negative start", {"n", -1, 3, 0, 0, 1}, 0, 2, 1, 0},
        {"negative start, short", {"n", -1, 0.5, 0, 0, 1}, 0, 0.05, 1, 0},
        {"negative level", {"n", 1, 2, 0.3, 0, -2}, 1, 3, 0, 0.3},
    };
    for (const auto &c : cases) {
        Annotation a = row(1, 3);
        TrackSettings::applyToAnnotation(a, c.v, Values{"old", 1, 2, 0, 0, 1});
        EXPECT_DOUBLE_EQ(a.animTIn, c.tIn) << c.what;
        EXPECT_DOUBLE_EQ(a.animTOut, c.tOut) << c.what;
        EXPECT_DOUBLE_EQ(a.opacity, c.opacity) << c.what;
        EXPECT_DOUBLE_EQ(a.animFadeIn, c.fadeIn) << c.what;
    }
    Annotation empty = row(1, 3);
    empty.trackName = QStringLiteral("before");
    TrackSettings::applyToAnnotation(empty, Values{"", 1, 2, 0, 0, 1}, Values{"x", 1, 2});
    EXPECT_TRUE(empty.trackName.isEmpty()) << "an empty name is stored";
}

TEST(TrackSettings, AnOpenEndedRowStaysOpenUntilItsSpanIsEdited) {
    // The open end reads as a length of 8 here. Only the comparison with these opened values keeps
    // an apply from writing 10 as a fixed end.
    const Values opened = TrackSettings::annotationValues(row(2, -1), QStringLiteral("Row"), 10);
    Annotation a = row(2, -1);
    Values renamed = opened;
    renamed.name = QStringLiteral("Renamed");
    renamed.volume = 0.5;
    TrackSettings::applyToAnnotation(a, renamed, opened);
    EXPECT_EQ(a.animTOut, -1) << "a rename keeps the row open-ended";
    EXPECT_EQ(a.opacity, 0.5);

    // A changed length closes the row: start 2 + 4 = 6.
    Values longer = opened;
    longer.duration = 4;
    TrackSettings::applyToAnnotation(a, longer, opened);
    EXPECT_EQ(a.animTOut, 6);
}

TEST(TrackSettings, AnAudioNameThatOnlyRepeatsTheFileIsNotStored) {
    AudioClip clip;
    clip.path = QStringLiteral("/music/song.m4a");
    clip.duration = 7;
    const Values opened = TrackSettings::audioValues(clip);
    EXPECT_EQ(opened.name, QStringLiteral("song.m4a"));
    Values v = opened;
    v.start = -2;
    v.duration = 1;
    // A level above one is kept on an audio clip, while on a row it is cut to 1.
    v.volume = 1.7;
    v.fadeIn = -1; // the popover keeps fades positive; an audio apply copies them as they come
    TrackSettings::applyToAudio(clip, v);
    // The name still equals the file's own name, so customName stays empty and the shown name goes
    // on coming from the path.
    EXPECT_TRUE(clip.customName.isEmpty());
    EXPECT_EQ(clip.start, 0);
    EXPECT_EQ(clip.duration, 7) << "an audio clip's length is not set here";
    EXPECT_EQ(clip.volume, 1.7);
    EXPECT_EQ(clip.fadeIn, -1);
    v.name = QStringLiteral("Intro");
    TrackSettings::applyToAudio(clip, v);
    EXPECT_EQ(clip.customName, QStringLiteral("Intro"));
    EXPECT_EQ(TrackSettings::audioSummary(clip).name, QStringLiteral("Intro"));
}

} // namespace
} // namespace pictavo
