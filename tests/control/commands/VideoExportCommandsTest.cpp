#include "DispatcherFixture.h"

#include "control/commands/VideoExportCommands.h"

#include <QDir>
#include <thread>

namespace pictavo::test {
namespace {

using json = nlohmann::json;

class VideoExportCommandsTest : public DispatcherFixture {
protected:
    VideoExportCommandsTest() : DispatcherFixture(1) { editor->videoMode = true; }
    json status() { return send({{"cmd", "videoExportStatus"}}); }
};

// The status before any export, while one runs and after it: the outcome stays until the next
// export starts.
TEST_F(VideoExportCommandsTest, StatusFollowsAMovieExportFromStartToOutcome) {
    EXPECT_EQ(status(), json({{"ok", true}, {"done", false}, {"progress", 0}}));
    EXPECT_EQ(send({{"cmd", "videoExport"}}), json({{"ok", true}, {"started", true}}));
    host.exports.progress = 0.25;
    EXPECT_EQ(status(), json({{"ok", true}, {"done", false}, {"progress", 0.25}}));
    editor->finishExport();
    const json done{{"ok", true}, {"path", "/exports/auto.mov"}, {"done", true}};
    EXPECT_EQ(status(), done);
    EXPECT_EQ(status(), done);
}

// A requested path reaches the editor (a leading "~" as the home folder) and the reply says
// where the file will end up; an image editor's refusal shows only in the status.
TEST_F(VideoExportCommandsTest, ARequestedPathIsPassedOnAndARefusalShowsInTheStatus) {
    const json reply = send({{"cmd", "videoExport"}, {"path", "~/out/a.mp4"}});
    EXPECT_EQ(reply["started"], true);
    EXPECT_TRUE(reply["note"].get<std::string>().starts_with("will be placed at the requested"));
    ASSERT_EQ(editor->movieExports.size(), 1u);
    EXPECT_EQ(editor->movieExports[0], QDir::home().filePath("out/a.mp4").toStdString());
    editor->finishExport();

    editor->videoMode = false;
    EXPECT_EQ(send({{"cmd", "videoExport"}}), json({{"ok", true}, {"started", true}}));
    EXPECT_EQ(status(), json({{"ok", false}, {"error", "not video mode"}, {"done", true}}));
}

// A second movie export while one runs still answers "started", but its status is the refusal;
// the running export keeps its file and ends with its own outcome.
TEST_F(VideoExportCommandsTest, AMovieExportDuringAnotherIsRefusedInItsStatus) {
    send({{"cmd", "videoExport"}, {"path", "/tmp/first.mov"}});
    EXPECT_EQ(send({{"cmd", "videoExport"}, {"path", "/tmp/second.mov"}})["started"], true);
    EXPECT_EQ(status(), json({{"ok", false},
                              {"error", "a video export/save is already in progress"},
                              {"done", true}}));
    editor->finishExport();
    EXPECT_EQ(status()["path"], "/tmp/first.mov");
}

TEST_F(VideoExportCommandsTest, CancelEndsTheRunningExportCancelled) {
    send({{"cmd", "videoExport"}});
    EXPECT_EQ(send({{"cmd", "videoExportCancel"}}), json({{"ok", true}}));
    editor->finishExport();
    EXPECT_EQ(status(), json({{"ok", false}, {"cancelled", true}, {"done", true}}));
}

// The range, the clamps and the type check of the GIF export, each against what reached the
// editor.
TEST_F(VideoExportCommandsTest, GIFRangeClampsAndTypes) {
    struct Case {
        json request;
        json expected; // keys of the reply
        std::optional<std::pair<double, double>> range;
    };
    const std::vector<Case> cases{
        {{{"t0", 2}},
         {{"ok", true}, {"range", {2, 10}}, {"fps", 12}, {"maxWidth", 480}},
         std::pair(2.0, 10.0)},
        {{{"t1", 4}}, {{"range", {0, 4}}}, std::pair(0.0, 4.0)},
        {{{"fps", 60}, {"maxWidth", 8}}, {{"fps", 30}, {"maxWidth", 16}}, std::nullopt},
        {{{"fps", 0.2}, {"maxWidth", 9000}}, {{"fps", 1}, {"maxWidth", 4096}}, std::nullopt},
        {{{"path", "/tmp/a.png"}, {"foo", 1}},
         {{"requestedPath", "/tmp/a.png"}, {"ignoredKeys", {"foo"}}},
         std::nullopt},
    };
    for (const Case &c : cases) {
        json request = c.request;
        request["cmd"] = "videoExportGIF";
        const json reply = send(request);
        for (const auto &[key, value] : c.expected.items())
            EXPECT_EQ(reply[key], value) << request << " → " << reply;
        EXPECT_EQ(reply.contains("range"), c.range.has_value()) << reply;
        ASSERT_FALSE(editor->gifExports.empty());
        EXPECT_EQ(editor->gifExports.back().range, c.range) << request;
        editor->finishExport();
    }
    const std::size_t started = editor->gifExports.size();
    EXPECT_EQ(send({{"cmd", "videoExportGIF"}, {"fps", "12"}}),
              json({{"ok", false}, {"error", "fps: expected a number (got 12)"}}));
    EXPECT_EQ(send({{"cmd", "videoExportGIF"}, {"t0", 5}, {"t1", 5.01}}),
              json({{"ok", false}, {"error", "t0/t1: empty range (5.0..5.01)"}}));
    EXPECT_EQ(editor->gifExports.size(), started);
    // An empty path counts as none.
    EXPECT_FALSE(send({{"cmd", "videoExportGIF"}, {"path", ""}}).contains("requestedPath"));
    EXPECT_EQ(editor->gifExports.back().path, std::nullopt);
}

TEST_F(VideoExportCommandsTest, GIFRefusedAtTheStartAnswersTheRefusal) {
    send({{"cmd", "videoExport"}});
    EXPECT_EQ(send({{"cmd", "videoExportGIF"}}),
              json({{"ok", false}, {"error", "a video export/save is already in progress"}}));
    editor->finishExport();
    editor->videoMode = false;
    EXPECT_EQ(send({{"cmd", "videoExportGIF"}}),
              json({{"ok", false}, {"error", "not video mode"}}));
}

TEST_F(VideoExportCommandsTest, WithoutAnEditorOnlyTheStatusAnswers) {
    host.editors.clear();
    for (const char *cmd : {"videoExport", "videoExportGIF", "videoExportCancel"})
        EXPECT_EQ(send({{"cmd", cmd}}), json({{"ok", false}, {"error", "no editor"}})) << cmd;
    EXPECT_EQ(status()["done"], false);
}

// The exporter's thread writes the progress while the status is polled: every reply is a
// progress the exporter wrote (none torn, none outside 0 … 1), and never falls back.
TEST_F(VideoExportCommandsTest, StatusPolledWhileTheExporterWritesProgress) {
    send({{"cmd", "videoExport"}});
    std::atomic<bool> stop{false};
    std::thread exporter([&] {
        for (int i = 0; i <= 4000 && !stop; ++i)
            host.exports.progress = i / 4000.0;
    });
    double last = 0;
    for (int poll = 0; poll < 2000; ++poll) {
        const json reply = VideoExportCommands::status(host);
        ASSERT_EQ(reply["done"], false);
        const double p = reply["progress"].get<double>();
        ASSERT_GE(p, last);
        ASSERT_LE(p, 1.0);
        EXPECT_DOUBLE_EQ(std::round(p * 4000) / 4000, p);
        last = p;
    }
    stop = true;
    exporter.join();
}

// Whatever an exporter reports, the status holds its progress to 0 … 1.
TEST_F(VideoExportCommandsTest, StatusHoldsAStrayProgressToItsRange) {
    send({{"cmd", "videoExport"}});
    for (const auto &[written, shown] :
         std::vector<std::pair<double, double>>{{1.0000001, 1}, {-0.5, 0}, {std::nan(""), 0}}) {
        host.exports.progress = written;
        EXPECT_EQ(status()["progress"], shown) << written;
    }
}

} // namespace
} // namespace pictavo::test
