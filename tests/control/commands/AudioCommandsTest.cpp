/*
 * These tests send audio commands as JSON through the fixture's dispatcher and check both the
 * reply and what the fake editor holds afterwards. The constructor lays out the video clips with
 * sound, the audio clips and the waveform peaks that the expected numbers are worked out from.
 * Within a test the requests build on each other, so a value set early is often the proof, later
 * on, that a refused request changed nothing.
 */
#include "DispatcherFixture.h"

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// A video project with three rectangles; annotations 1 and 3 (a fourth, added here) are video
// clips with sound, and two audio clips of a 10 s file lie at 0 … 4 and 6 … 10.
class AudioCommandsTest : public DispatcherFixture {
protected:
    // Annotation 2 gets no clipSound entry on purpose: it is the target that setClipAudio has to
    // refuse.
    AudioCommandsTest() : DispatcherFixture(4) {
        editor->videoMode = true;
        editor->clipSound[1] = {};
        editor->clipSound[3] = {};
        editor->fileSeconds["/m/tone.wav"] = 10;
        for (const double start : {0.0, 6.0}) {
            AudioClipFields clip;
            clip.path = "/m/tone.wav";
            clip.start = start;
            clip.duration = 4;
            editor->audio.push_back(clip);
        }
        // The peaks are all 0.5, so a level inside a clip is 0.5 at whatever moment is asked for,
        // and 0 can only mean that the clip is not sounding there.
        editor->peaksByFile["/m/tone.wav"] = std::vector<float>(600, 0.5f);
    }
};

TEST_F(AudioCommandsTest, MasterVolumeNeedsANumberThatIsNotAFlag) {
    // A volume of 3 is held to the upper bound of 2, and the reply tells the value kept rather
    // than the one sent.
    EXPECT_EQ(send({{"cmd", "setMasterVolume"}, {"volume", 3}}),
              json({{"ok", true}, {"masterVolume", 2}}));
    // A boolean, a text and null get the same answer as a missing volume. The 2 stored above has
    // to survive all three.
    for (const json &volume : {json(true), json("1"), json()})
        EXPECT_EQ(send({{"cmd", "setMasterVolume"}, {"volume", volume}}),
                  json({{"ok", false}, {"error", "missing volume (0..2, 1 = 100%)"}}))
            << volume;
    EXPECT_EQ(editor->masterVolume, 2);
    // An unknown key does not stop the command; it is only listed in ignoredKeys.
    EXPECT_EQ(send({{"cmd", "setMasterVolume"}, {"volume", 1}, {"foo", 1}})["ignoredKeys"],
              json({"foo"}));
}

// The targets are indices, index and id together, each once and ascending; a target that is
// no clip with sound stops everything before a change.
TEST_F(AudioCommandsTest, ClipAudioTargetsAreMergedAndCheckedFirst) {
    // Index 3 is named twice and ahead of 1, so a reply of exactly 1 and then 3 shows both the
    // merging and the sorting.
    const json reply =
        send({{"cmd", "setClipAudio"}, {"indices", {3, 1}}, {"index", 3}, {"volume", 0.5}});
    ASSERT_EQ(reply["ok"], true) << reply;
    EXPECT_EQ(reply["clips"].size(), 2u);
    EXPECT_EQ(reply["clips"][0]["index"], 1);
    EXPECT_EQ(reply["clips"][1]["index"], 3);
    // Two clips changed by one command make a single undo step.
    EXPECT_EQ(editor->mediaUndoSteps, 1);

    // The id is looked up from the index. Index 1 and the id of 3 name different clips, hence two
    // entries in the reply.
    const std::int64_t idOf3 = editor->ids.debugUID(3);
    EXPECT_EQ(send({{"cmd", "setClipAudio"}, {"index", 1}, {"id", idOf3}, {"muted", true}})["clips"]
                  .size(),
              2u);
    EXPECT_EQ(send({{"cmd", "setClipAudio"}, {"index", 1}, {"id", 99}}),
              json({{"ok", false}, {"error", "unknown id 99"}}));
    // Index 1 would be a good target, but 2 has no sound. Clip 1 still being at 0.5 below proves
    // that the targets are checked before the first volume is written.
    EXPECT_EQ(send({{"cmd", "setClipAudio"}, {"indices", {1, 2}}, {"volume", 0.1}}),
              json({{"ok", false},
                    {"error", "index 2 is not a video clip with audio (see audioMix.clipAudio)"}}));
    EXPECT_EQ(editor->clipSound[1].volume, 0.5);
    EXPECT_EQ(send({{"cmd", "setClipAudio"}, {"volume", 0.1}}),
              json({{"ok", false}, {"error", "missing index / id / indices"}}));
    // A flag is no volume: the clip keeps its own.
    send({{"cmd", "setClipAudio"}, {"index", 1}, {"volume", true}});
    EXPECT_EQ(editor->clipSound[1].volume, 0.5);
}

TEST_F(AudioCommandsTest, MixerLevelDefaultsAndTheEnvelopesNumbers) {
    // The request is taken by value so that the command name can be added to it. A reply without a
    // numeric level throws and fails the test.
    const auto level = [&](json request) {
        request["cmd"] = "mixerLevel";
        return send(request)["level"].get<double>();
    };
    // There are two audio clips, so 5 names none: the answer is -1, which differs from the 0 of a
    // silent moment.
    EXPECT_EQ(level({{"clip", 5}}), -1);
    // Clip 1 runs from 6 to 10, so second 5 lies before it and second 7 inside it.
    EXPECT_EQ(level({{"clip", 1}, {"t", 5}}), 0);
    EXPECT_EQ(level({{"clip", 1}, {"t", 7}}), 0.5);
    EXPECT_EQ(level({{"t", 1}}), 0.5);              // clip 0 by default
    EXPECT_EQ(level({{"clip", "1"}, {"t", 7}}), 0); // a text is no clip: clip 0, past its end

    // The points arrive out of order and one has no second number. The editor ends up with the two
    // whole points, sorted by time.
    send({{"cmd", "setVideoVolumeEnvelope"}, {"points", {{2, 0.5}, {1, 1}, {3}}}});
    EXPECT_EQ(editor->envelope, (std::vector<std::vector<double>>{{1, 1}, {2, 0.5}}));
    // Each point keeps its numbers only; a point that is no array is dropped.
    send({{"cmd", "setVideoVolumeEnvelope"}, {"points", {{4, "x", 0.2}, 7, {true, 5, 1}}}});
    // Dropping what is not a number moves the rest up: {true, 5, 1} becomes time 5 and level 1.
    EXPECT_EQ(editor->envelopeSent, (std::vector<std::vector<double>>{{4, 0.2}, {5, 1}}));
    // Leaving out the points clears the envelope instead of being refused.
    EXPECT_EQ(send({{"cmd", "setVideoVolumeEnvelope"}}), json({{"ok", true}}));
    EXPECT_TRUE(editor->envelope.empty());
}

TEST_F(AudioCommandsTest, AddAudioReadsPathStartAndTypes) {
    EXPECT_EQ(send({{"cmd", "videoAddAudio"}, {"path", ""}}),
              json({{"ok", false}, {"error", "missing path (audio file)"}}));
    // The path is checked before the types: the bad volume is only reported once a path is given,
    // as in the next request.
    EXPECT_EQ(send({{"cmd", "videoAddAudio"}, {"volume", "x"}}),
              json({{"ok", false}, {"error", "missing path (audio file)"}}));
    EXPECT_EQ(send({{"cmd", "videoAddAudio"}, {"path", "/m/tone.wav"}, {"volume", "x"}}),
              json({{"ok", false}, {"error", "volume: expected a number (got x)"}}));
    // Both t and start are given and t wins, so the clip starts at 2. Volume 3 is held to 2, and
    // the fade of 100 to 10, the seconds of the file. The new clip goes behind the two existing
    // ones, at index 2.
    const json added = send({{"cmd", "videoAddAudio"},
                             {"path", "/m/tone.wav"},
                             {"t", 2},
                             {"start", 5},
                             {"volume", 3},
                             {"fadeIn", 100}});
    ASSERT_EQ(added["ok"], true) << added;
    EXPECT_EQ(added["audioIndex"], 2);
    EXPECT_EQ(added["clip"]["start"], 2);
    EXPECT_EQ(added["clip"]["volume"], 2);
    EXPECT_EQ(added["clip"]["fadeIn"], 10);
    // Without t, start is used.
    EXPECT_EQ(
        send({{"cmd", "videoAddAudio"}, {"path", "/m/tone.wav"}, {"start", 5}})["clip"]["start"],
        5);
}

TEST_F(AudioCommandsTest, AudioClipEditsAndDeletesUseTheAudioIndex) {
    const char *missing = "missing index (audio clip index from audioClips.audio[].index)";
    for (const char *cmd : {"setAudioClip", "deleteAudioClip"}) {
        EXPECT_EQ(send({{"cmd", cmd}}), json({{"ok", false}, {"error", missing}})) << cmd;
        // An index sent as text counts as missing, whereas 7 is a number that is out of range and
        // gets the message with the clip count.
        EXPECT_EQ(send({{"cmd", cmd}, {"index", "1"}}), json({{"ok", false}, {"error", missing}}));
        EXPECT_EQ(send({{"cmd", cmd}, {"index", 7}})["error"],
                  "bad audio index 7 (audio clip count 2 — list them with audioClips)");
    }
    // An object id never stands in for an audio index.
    EXPECT_EQ(send({{"cmd", "setAudioClip"}, {"id", editor->ids.debugUID(1)}})["error"], missing);

    // A request with no setting to change fails, yet it still names the keys it did not know.
    const json nothing = send({{"cmd", "setAudioClip"}, {"index", 0}, {"foo", 1}});
    EXPECT_EQ(nothing["ok"], false);
    EXPECT_EQ(nothing["ignoredKeys"], json({"foo"}));

    // Ripple closes the gap: removing the clip at 0 … 4 moves the later one from 6 to 2. That clip
    // also takes over index 0, which is where it is read below.
    const json rippled = send({{"cmd", "deleteAudioClip"}, {"index", 0}, {"ripple", true}});
    EXPECT_EQ(rippled,
              json({{"ok", true}, {"deleted", "tone.wav"}, {"audioCount", 1}, {"rippled", true}}));
    EXPECT_EQ(send({{"cmd", "audioClips"}})["audio"][0]["start"], 2);
}

TEST_F(AudioCommandsTest, OutsideVideoModeTheEditsAnswerNotVideoMode) {
    editor->videoMode = false;
    const json notVideo{{"ok", false}, {"error", "not video mode"}};
    EXPECT_EQ(send({{"cmd", "audioMix"}}), notVideo);
    EXPECT_EQ(send({{"cmd", "setMasterVolume"}, {"volume", 1}}), notVideo);
    EXPECT_EQ(send({{"cmd", "setClipAudio"}, {"index", 1}}), notVideo);
    EXPECT_EQ(send({{"cmd", "videoAddAudio"}, {"path", "/m/tone.wav"}}), notVideo);
    // Listing the clips works outside video mode. setBaseAudio answers ok as well, but leaves
    // baseMuted as it was.
    EXPECT_EQ(send({{"cmd", "audioClips"}})["ok"], true);
    EXPECT_EQ(send({{"cmd", "setBaseAudio"}, {"muted", true}}), json({{"ok", true}}));
    EXPECT_FALSE(editor->baseMuted);
    // The unknown keys are attached to a refusal too.
    EXPECT_EQ(send({{"cmd", "audioMix"}, {"foo", 1}})["ignoredKeys"], json({"foo"}));
}

} // namespace
} // namespace pictavo::test
