#include "document/payload/AudioClipDict.h"

#include <gtest/gtest.h>

using namespace pictavo;
using nlohmann::ordered_json;

// The reply's keys, their order, and the values derived from the clip (file name, name, end,
// source out).
TEST(AudioClipDict, ReplyCarriesEveryKeyWithDerivedEndsAndNames) {
    AudioClipFields clip;
    clip.path = QStringLiteral("/home/u/Music/take 2.m4a");
    clip.start = 1.5;
    clip.duration = 4.25;
    clip.srcIn = 10;
    clip.volume = 0.8;
    clip.fadeIn = 0.5;
    clip.fadeOut = 1;
    clip.muted = true;
    clip.hidden = true;
    clip.linkGroup = 3;
    const ordered_json d = AudioClipDict::of(clip, 2);
    const ordered_json expected = ordered_json::parse(R"({
        "index": 2, "path": "take 2.m4a", "fullPath": "/home/u/Music/take 2.m4a",
        "name": "take 2.m4a", "start": 1.5, "duration": 4.25, "end": 5.75, "srcIn": 10,
        "srcOut": 14.25, "volume": 0.8, "fadeIn": 0.5, "fadeOut": 1, "muted": true,
        "locked": false, "hidden": true, "linkGroup": 3})");
    EXPECT_EQ(d, expected); // ordered: the keys in reply order
    EXPECT_TRUE(d["index"].is_number_integer());
    EXPECT_TRUE(d["linkGroup"].is_number_integer());

    clip.customName = QStringLiteral("ナレーション");
    EXPECT_EQ(AudioClipDict::of(clip, 0)["name"], "ナレーション");
    EXPECT_EQ(AudioClipDict::of(clip, 0)["path"], "take 2.m4a") << "the file name stays";
}

TEST(AudioClipDict, LastPathComponent) {
    const struct {
        const char *path, *last;
    } cases[] = {
        {"/a/b/c.wav", "c.wav"}, {"c.wav", "c.wav"}, {"/a/b/", "b"},
        {"/a//", "a"},           {"/", "/"},         {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AudioClipDict::lastPathComponent(QString::fromUtf8(c.path)).toStdString(), c.last)
            << c.path;
}

// Without the video model nothing can be listed: the answer is none, not an empty list that
// would claim the editor has no clips. With a source, the clips come in order with their index.
TEST(AudioClipDict, ListIsNoneUntilVideoModeInstallsItsSource) {
    EXPECT_FALSE(AudioClipDict::list(AudioClipSource{}));

    AudioClipFields a, b;
    a.path = QStringLiteral("/x/a.wav");
    b.path = QStringLiteral("/x/b.wav");
    const AudioClipSource empty{[] { return std::vector<AudioClipFields>{}; }};
    ASSERT_TRUE(AudioClipDict::list(empty));
    EXPECT_EQ(*AudioClipDict::list(empty), ordered_json::array());
    const AudioClipSource two{[&] { return std::vector<AudioClipFields>{a, b}; }};
    const auto listed = AudioClipDict::list(two);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ((*listed)[0]["index"], 0);
    EXPECT_EQ((*listed)[0]["path"], "a.wav");
    EXPECT_EQ((*listed)[1]["index"], 1);
    EXPECT_EQ((*listed)[1]["path"], "b.wav");
}
