#include "../ControlServerFixture.h"
#include "FakeCommandHost.h"
#include "TestMovie.h"

#include "control/commands/VideoLoadCommands.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

// The video commands over a real socket: the frame's rows against a real canvas, the loading
// branch of the application with its real file check on media made by ffmpeg.
class VideoTranscriptTest : public ControlServerFixture {
protected:
    void SetUp() override {
        ControlServerFixture::SetUp();
        startServer();
        ControlHooks hooks;
        hooks.startAsync = [this](const std::string &cmd, const json &request,
                                  CommandEditor *target, ControlHooks::Completion done) {
            return VideoLoadCommands::start(cmd, request, target, host, std::move(done));
        };
        server->setHooks(hooks);
        server->installDispatcher(host);
    }

    bool ffmpeg(const QStringList &args) {
        QProcess p;
        p.start("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args);
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    FakeCommandHost host;
    FakeEditor &editor = host.open("/work/docs/shot.png", 3);
    QTemporaryDir dir;
};

TEST_F(VideoTranscriptTest, Transcript) {
    if (!makeTestMovie(dir.filePath("clip.mp4"), 5) ||
        !ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=32x32:rate=10", "-frames:v", "3",
                 dir.filePath("anim.GIF")}))
        GTEST_SKIP() << "ffmpeg is missing";
    std::ofstream(dir.filePath("notes.txt").toStdString()) << "not a movie\n";

    // The transcript names the media folder $DIR.
    QFile source(QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/transcripts/video.jsonl");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString transcript = dir.filePath("video.jsonl");
    QFile replay(transcript);
    ASSERT_TRUE(replay.open(QIODevice::WriteOnly));
    replay.write(QString::fromUtf8(source.readAll()).replace("$DIR", dir.path()).toUtf8());
    replay.close();

    EXPECT_EQ(runPython({script("transcripts/replay.py"), QString::number(port), transcript}), 0)
        << output;
    // The failed opens cost the first editor nothing; the switch, the reload and the new window
    // reached the editors as asked.
    const std::string clip = dir.filePath("clip.mp4").toStdString();
    EXPECT_EQ(editor.videoCalls,
              (std::vector<std::string>{
                  "seek 2.500000", "play", "bar 168.000000", "protect", "enter " + clip,
                  "enter " + dir.path().toStdString() + "/./clip.mp4 force"}));
    // The new window became the front editor: the blank canvas and the save went to it.
    ASSERT_EQ(host.editorCount(), 2);
    EXPECT_EQ(host.editors[1]->videoCalls,
              (std::vector<std::string>{"enter " + dir.filePath("anim.GIF").toStdString(),
                                        "protect", "blank 640x360 3.000000",
                                        "save " + dir.filePath("Blank.pvvproj").toStdString()}));
}

} // namespace
} // namespace pictavo::test
