#include "../ControlServerFixture.h"
#include "FakeCommandHost.h"

#include <QDir>
#include <QFile>

namespace pictavo::test {
namespace {

// The video export, sound, video object, look and snapshot commands over a real socket, against
// a video project of the fake host: four rectangles, clip sound on 1 and 3, two audio clips of a
// 10 s file at 0 … 4 and 6 … 10.
class VideoAudioTranscriptTest : public ControlServerFixture {};

TEST_F(VideoAudioTranscriptTest, Transcript) {
    QFile movie(QDir::home().filePath("pv-clip.mov"));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write(QByteArray(2048, 'm'));
    movie.close();

    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/clip.mov", 4);
    editor.videoMode = true;
    editor.clipSound[1] = {};
    editor.clipSound[3] = {};
    editor.fileSeconds["/m/tone.wav"] = 10;
    for (const double start : {0.0, 6.0}) {
        AudioClipFields clip;
        clip.path = "/m/tone.wav";
        clip.start = start;
        clip.duration = 4;
        editor.audio.push_back(clip);
    }
    editor.peaksByFile["/m/tone.wav"] = std::vector<float>(600, 0.5f);
    startServer();
    server->installDispatcher(host);
    const QString transcript =
        QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/video_audio.jsonl";
    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;

    EXPECT_EQ(editor.masterVolume, 2);
    EXPECT_EQ(editor.clipSound[1].volume, 0.5);
    EXPECT_EQ(editor.clipSound[3].volume, 0.5);
    EXPECT_FALSE(editor.clipSound[1].muted) << "a refused target list changes nothing";
    EXPECT_EQ(editor.mediaUndoSteps, 3); // master, the two clips together, the new audio clip
    EXPECT_EQ(editor.envelope, (std::vector<std::vector<double>>{{1, 1}, {2, 0.5}}));
    // The ripple delete moved the clip at 6 earlier by the 4 s deleted.
    ASSERT_EQ(editor.audio.size(), 2u);
    EXPECT_EQ(editor.audio[0].start, 2);
    EXPECT_EQ(editor.color.contrast, 2);
    EXPECT_EQ(editor.color.brightness, 0) << "only saturation was sent";
    EXPECT_EQ(editor.color.saturation, 0.5);
    EXPECT_EQ(editor.objectRefreshes, 0) << "a refused snapshot time moves nothing";
    // The first export keeps its own file; the second was refused, not started over it.
    EXPECT_EQ(editor.exportPath, "/exports/auto.mov");
    EXPECT_TRUE(editor.cancelRequested);
    editor.finishExport();
    EXPECT_EQ(*host.debugVideoBake(), nlohmann::json({{"ok", false}, {"cancelled", true}}));
    QFile::remove(movie.fileName());
}

} // namespace
} // namespace pictavo::test
