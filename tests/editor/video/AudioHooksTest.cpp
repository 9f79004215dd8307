/*
 * JSON options go through AudioHooks::editClip, and each case checks the returned clip together
 * with the report of what was applied, invalid or ignored. Every call starts from a fresh
 * ten-second clip, so no case builds on an earlier one. The remaining tests cover the ranges of a
 * new clip, the error texts and the history rows, for which real files are written to a temporary
 * folder.
 */
#include "editor/video/AudioHooks.h"
#include "document/payload/DraftMark.h"

#include <QTemporaryDir>
#include <fstream>

#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using nlohmann::json;

AudioClip tenSeconds() {
    AudioClip c;
    c.path = QStringLiteral("/m/a.wav");
    c.duration = 10;
    return c;
}

TEST(AudioHooks, OptionsApplyInOrderAndReportWhatTheyRefused) {
    // start "abc" falls back to t.
    auto e = AudioHooks::editClip(tenSeconds(), json{{"start", "abc"}, {"t", 4}}, 10);
    // The fallback counts as applied, yet the refused key is still reported, so a caller can see
    // both.
    EXPECT_TRUE(e.applied);
    EXPECT_EQ(e.clip.start, 4);
    EXPECT_EQ(e.invalidKeys, (std::map<std::string, std::string>{{"start", "expected a number"}}));

    e = AudioHooks::editClip(tenSeconds(), json{{"muted", 1}}, 10);
    EXPECT_FALSE(e.applied) << "1 is no boolean";
    EXPECT_FALSE(e.clip.muted);
    EXPECT_EQ(e.invalidKeys.at("muted"), "expected a boolean");

    // Moving the in-point to 2 leaves the end at 10, so the length drops to 8. The mere presence
    // of a duration key turns this shortening off, even when its value is refused.
    e = AudioHooks::editClip(tenSeconds(), json{{"srcIn", 2}}, 10);
    EXPECT_EQ(e.clip.srcIn, 2);
    EXPECT_EQ(e.clip.duration, 8) << "the end in the file stays";
    e = AudioHooks::editClip(tenSeconds(), json{{"srcIn", 2}, {"duration", 20}}, 10);
    EXPECT_EQ(e.clip.duration, 8) << "the given duration, held to the file";
    e = AudioHooks::editClip(tenSeconds(), json{{"srcIn", 2}, {"duration", "x"}}, 10);
    EXPECT_EQ(e.clip.duration, 10) << "an invalid duration still keeps the length";
    // srcOut alone would give 5 - 2 = 3 seconds.
    e = AudioHooks::editClip(tenSeconds(), json{{"srcIn", 2}, {"srcOut", 5}, {"duration", 1}}, 10);
    EXPECT_EQ(e.clip.duration, 1) << "duration wins over srcOut";
    e = AudioHooks::editClip(tenSeconds(), json{{"srcOut", 5}}, 10);
    EXPECT_EQ(e.clip.duration, 5);

    e = AudioHooks::editClip(tenSeconds(),
                             json{{"foo", 1}, {"volume", 0.5}, {"cmd", "x"}, {"bar", 2}}, 10);
    EXPECT_EQ(e.clip.volume, 0.5);
    // "cmd" is neither applied nor reported as ignored. The unknown keys come sorted, because a
    // json object keeps its keys in order, not in the order given.
    EXPECT_EQ(e.ignoredKeys, (std::vector<std::string>{"bar", "foo"}));

    // The duration has to be applied before the fades: 9 would fit the old ten seconds but is cut
    // to the new 3.
    e = AudioHooks::editClip(
        tenSeconds(), json{{"duration", 3}, {"fadeIn", 9}, {"fadeOut", -1}, {"volume", 7}}, 10);
    EXPECT_EQ(e.clip.fadeIn, 3) << "fades are held to the new duration";
    EXPECT_EQ(e.clip.fadeOut, 0);
    EXPECT_EQ(e.clip.volume, 2);

    // A refused name does not stop the other options from applying.
    e = AudioHooks::editClip(tenSeconds(), json{{"name", 5}, {"hidden", true}}, 10);
    EXPECT_TRUE(e.clip.hidden);
    EXPECT_EQ(e.invalidKeys.at("name"), "expected a string");
    e = AudioHooks::editClip(tenSeconds(), json{{"volume", true}}, 10);
    EXPECT_FALSE(e.applied) << "a boolean is no number";
}

TEST(AudioHooks, ANewClipIsPlacedAndHeldToItsRanges) {
    // The start of -3 becomes 0, the volume of 3 becomes 2, and the fade-in of 99 is cut to the
    // clip's 5 seconds. The absent fade-out gives 0.
    const AudioClip c = AudioHooks::newClip("/m/a.wav", 5, -3, 3, 99, std::nullopt);
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.volume, 2);
    EXPECT_EQ(c.fadeIn, 5);
    EXPECT_EQ(c.fadeOut, 0);
    EXPECT_EQ(c.rowH, 20);
    EXPECT_EQ(c.linkGroup, 0);
}

TEST(AudioHooks, TheErrorTextsNameTheIndexAndTheCount) {
    // Indices count from 0, so 3 is the first bad one for three clips.
    EXPECT_EQ(AudioHooks::badIndexText(3, 3),
              "bad audio index 3 (audio clip count 3 \u2014 list them with audioClips)");
    EXPECT_EQ(AudioHooks::noAudioText("/x/pic.png"),
              "no audio track in pic.png (need wav/m4a/mp3/aac, or a video with sound)");
}

// Six history entries give four rows, in order, with the current file and the drafts marked.
TEST(AudioHooks, TheHistoryReportListsTheFirstFourEntries) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::filesystem::path> files;
    for (int i = 1; i <= 6; ++i) {
        files.push_back(std::filesystem::path(dir.path().toStdString()) /
                        ("shot-" + std::to_string(i) + ".png"));
        std::ofstream(files.back()) << "png";
    }
    DraftMark::set(files[1], true);
    // This draft is the fifth entry, past the four reported, so its mark must not show up in any
    // row.
    DraftMark::set(files[4], true);
    // Reading the mark back tells whether it could be stored here; if not, every row is expected
    // to say false.
    const bool drafts = DraftMark::isSet(files[1]); // a file system without user attributes
    const json rows = AudioHooks::historyRows(files, files[2]);
    ASSERT_EQ(rows.size(), 4u) << rows.dump();
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i]["file"], "shot-" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(rows[i]["isCurrent"], i == 2) << i;
        EXPECT_EQ(rows[i]["draft"], drafts && i == 1) << i;
    }
    // A shorter history is not padded, and an empty one gives an empty array, not null, even with
    // a current file.
    EXPECT_EQ(AudioHooks::historyRows({files[0], files[1]}, std::nullopt).size(), 2u);
    EXPECT_EQ(AudioHooks::historyRows({}, files[0]), json::array());
}

} // namespace
} // namespace pictavo::test
