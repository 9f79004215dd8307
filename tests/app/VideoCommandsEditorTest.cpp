#include "EditorControlFixture.h"
#include "TestMovie.h"
#include "app/ControlWiring.h"
#include "canvas/CanvasView.h"
#include "control/server/ControlServer.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Settings.h"
#include "video/model/VideoProjectStore.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;
using test::closeEveryEditor;

namespace {

// The video commands through the application's own wiring against real editor windows, on
// media made by ffmpeg.
class VideoCommandsEditorTest : public test::EditorControlFixture {
protected:
    // A movie of `seconds` with a picture and a sound; empty when ffmpeg is missing.
    std::string movie(const char *name, int seconds) {
        const QString path = dir.filePath(name);
        return test::makeTestMovie(path, seconds) ? path.toStdString() : std::string();
    }

    AnnotationEditor *current() { return AnnotationEditor::debugCurrent(); }

    // A rectangle added through the control server and shown from tIn to tOut, the timeline
    // brought up to date; its index, or -1 when the shape was refused.
    int addRectShown(AnnotationEditor &editor, double tIn, double tOut) {
        const json added = send(
            {{"cmd", "addShape"}, {"shape", "rect"}, {"x", 10}, {"y", 10}, {"w", 40}, {"h", 20}});
        if (added.value("ok", false) != true)
            return -1;
        CanvasDocument &doc = editor.canvas()->document();
        const std::size_t index = doc.annotations().size() - 1;
        Annotation rect = doc.annotations()[index];
        rect.animTIn = tIn;
        rect.animTOut = tOut;
        doc.replaceAnnotation(index, rect);
        editor.videoMode().syncVideoTimelineNow();
        return int(index);
    }
};

TEST_F(VideoCommandsEditorTest, OpensAMovieSeeksPlaysAndSavesItsProject) {
    const std::string clip = movie("clip.mp4", 5);
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    std::ofstream(dir.filePath("notes.txt").toStdString()) << "text\n";

    // Without an editor: the playback rows that need one say so, the blind ones answer.
    EXPECT_EQ(send({{"cmd", "videoInfo"}})["error"], "no editor");
    EXPECT_EQ(send({{"cmd", "togglePlay"}}), json({{"ok", true}}));
    EXPECT_EQ(send({{"cmd", "setBarHeight"}}), json({{"ok", true}}));

    json reply = async({{"cmd", "openVideo"}, {"path", clip}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["note"], "opened");
    EXPECT_NEAR(reply.value("videoDuration", 0.0), 5, 0.1) << reply.dump();
    EXPECT_EQ(send({{"cmd", "editorCount"}})["count"], 1);
    AnnotationEditor *editor = current();
    ASSERT_TRUE(editor && editor->isVideoMode());

    const json history = send({{"cmd", "historyDebug"}});
    EXPECT_EQ(history["isVideoMode"], true) << history.dump();
    EXPECT_EQ(history["trackURL"], clip) << history.dump();
    // The history rows are the sidebar's first four files.
    ASSERT_TRUE(history["rows"].is_array()) << history.dump();
    EXPECT_EQ(history["rows"].size(),
              std::min<std::size_t>(4, editor->historySidebar().urls().size()));
    EXPECT_EQ(send({{"cmd", "headLog"}})["ok"], true);

    // A bad file costs the open movie nothing.
    const json before = send({{"cmd", "currentFile"}});
    EXPECT_EQ(before["videoDuration"], reply["videoDuration"]);
    reply = async({{"cmd", "openVideo"}, {"path", dir.filePath("notes.txt").toStdString()}});
    EXPECT_EQ(reply, json({{"ok", false},
                           {"error", "no video track in notes.txt — not a file this app can "
                                     "open as video"}}));
    EXPECT_EQ(send({{"cmd", "currentFile"}}), before);
    const std::string gone = dir.filePath("gone.mp4").toStdString();
    EXPECT_EQ(async({{"cmd", "openVideo"}, {"path", gone}})["error"], "file not found: " + gone);

    // The same path again is already open and ready.
    reply = async({{"cmd", "openVideo"}, {"path", clip}});
    EXPECT_EQ(reply["ready"], true) << reply.dump();
    EXPECT_EQ(reply["note"].get<std::string>().rfind("already open", 0), 0u);

    // The seek answers the viewport after the timeline followed.
    reply = send({{"cmd", "videoSeek"}, {"t", 2.5}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_DOUBLE_EQ(reply["t"].get<double>(), 2.5);
    EXPECT_DOUBLE_EQ(editor->videoMode().track()->currentTime, 2.5);
    EXPECT_EQ(send({{"cmd", "videoSeek"}, {"t", "2"}})["error"], "missing t");
    EXPECT_DOUBLE_EQ(editor->videoMode().track()->currentTime, 2.5);
    EXPECT_EQ(send({{"cmd", "timelineViewport"}})["t"], 2.5);
    EXPECT_EQ(send({{"cmd", "timelineRows"}})["ok"], true);

    send({{"cmd", "togglePlay"}});
    EXPECT_TRUE(editor->videoMode().track()->isPlaying());
    send({{"cmd", "togglePlay"}});
    EXPECT_FALSE(editor->videoMode().track()->isPlaying());

    // The bar's preferred height is at least 180.
    send({{"cmd", "setBarHeight"}});
    EXPECT_EQ(editor->videoMode().preferredVideoBarHeight(), 180);
    send({{"cmd", "setBarHeight"}, {"h", 400}});
    EXPECT_EQ(editor->videoMode().preferredVideoBarHeight(), 400);

    // The project is saved without a dialog, beside the movie.
    reply = async({{"cmd", "videoSaveProject"}});
    EXPECT_EQ(reply["ok"], true) << reply.dump();
    // A movie's first save copies it into the save folder and writes the sidecar beside it.
    ASSERT_TRUE(reply["path"].is_string()) << reply.dump();
    EXPECT_TRUE(std::filesystem::exists(reply["path"].get<std::string>())) << reply.dump();
}

// A terminal bound to a document, without a view.
class BoundSession : public TerminalSession {
public:
    explicit BoundSession(std::string key) : key_(std::move(key)) {}
    std::string sessionID() const override { return "S1"; }
    std::string registryKey() const override { return key_; }
    void setRegistryKey(const std::string &key) override { key_ = key; }
    RegisteredEditor *homeEditor() const override { return nullptr; }
    bool isBusy() const override { return false; }
    void shutdown() override {}

private:
    std::string key_;
};

// Another spelling of the open path switches in place; reload re-reads the project sidecar; a
// drag on the timeline moves the bar by the dragged time; an editor bound to a terminal keeps its
// movie and the next one opens in a new window.
TEST_F(VideoCommandsEditorTest, SpellingsReloadsDragsAndTerminals) {
    const std::string clip = movie("clip.mp4", 5), other = movie("other.mp4", 2);
    if (clip.empty() || other.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    ASSERT_EQ(async({{"cmd", "openVideo"}, {"path", clip}})["ok"], true);
    AnnotationEditor *editor = current();
    ASSERT_TRUE(editor);

    const std::string dotted = dir.path().toStdString() + "/./clip.mp4";
    json reply = async({{"cmd", "openVideo"}, {"path", dotted}});
    EXPECT_EQ(reply["note"], "switched within the current window (terminal preserved)")
        << reply.dump();
    EXPECT_EQ(send({{"cmd", "editorCount"}})["count"], 1);

    // A rectangle shown from 0.5 to 2 s; dragging its bar 1 s later goes through the timeline's
    // own mouse handling and moves its window 1 s later. The editor's side of an interval move
    // comes with the timeline's editing work: the test stands in for it, storing the window.
    ASSERT_EQ(addRectShown(*editor, 0.5, 2), 1);
    CanvasDocument &doc = editor->canvas()->document();
    VideoTimelineView *timeline = editor->videoMode().timelineView();
    ASSERT_TRUE(timeline);
    std::vector<std::tuple<int, double, double>> moves;
    const auto editorMove = timeline->onMoveInterval;
    timeline->onMoveInterval = [&](int index, double tIn, double tOut) {
        moves.emplace_back(index, tIn, tOut);
        Annotation moved = doc.annotations()[std::size_t(index)];
        moved.animTIn = tIn;
        moved.animTOut = tOut;
        doc.replaceAnnotation(std::size_t(index), moved);
        editor->videoMode().syncVideoTimelineNow();
        if (editorMove)
            editorMove(index, tIn, tOut);
    };
    EXPECT_EQ(send({{"cmd", "timelineDrag"}, {"ann", 1}, {"fromT", 1}, {"toT", 2}}),
              json({{"ok", true}}));
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(std::get<0>(moves.back()), 1);
    EXPECT_NEAR(std::get<1>(moves.back()), 1.5, 0.05);
    EXPECT_NEAR(std::get<2>(moves.back()), 3, 0.05);
    EXPECT_NEAR(doc.annotations()[1].animTIn, 1.5, 0.05);
    // No row for that annotation: nothing is dragged.
    moves.clear();
    send({{"cmd", "timelineDrag"}, {"ann", 7}, {"fromT", 1}, {"toT", 2}});
    EXPECT_TRUE(moves.empty());
    timeline->onMoveInterval = editorMove;
    const json viewport = send({{"cmd", "timelineViewport"}});
    EXPECT_GT(viewport.value("contentW", 0.0), 0) << viewport.dump();

    // A sidecar written behind the editor's back is read by reload: the reversed base stays.
    VideoProject reversed;
    reversed.trimOut = 5;
    reversed.reversed = true;
    ASSERT_TRUE(VideoProjectStore::save(reversed, dotted));
    reply = async({{"cmd", "openVideo"}, {"path", dotted}, {"reload", true}});
    EXPECT_EQ(reply["ready"], true) << reply.dump();
    EXPECT_EQ(reply["note"].get<std::string>().rfind("reloaded from disk", 0), 0u);
    ASSERT_TRUE(editor->videoMode().track());
    EXPECT_FALSE(editor->videoMode().track()->timeline.baseHidden);

    const auto session = std::make_shared<BoundSession>(editor->terminalContentKey());
    TerminalSessionRegistry::shared().add(session);
    reply = async({{"cmd", "openVideo"}, {"path", other}});
    TerminalSessionRegistry::shared().clear();
    EXPECT_EQ(reply["note"], "opened in a new window") << reply.dump();
    EXPECT_EQ(send({{"cmd", "editorCount"}})["count"], 2);
    EXPECT_EQ(editor->terminalContentKey(), session->registryKey()) << "it kept its movie";
}

TEST_F(VideoCommandsEditorTest, BlankVideoAloneIsTransparent640By360ForThreeSeconds) {
    json reply = async({{"cmd", "blankVideo"}, {"fps", 30}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(reply["pixelW"], 640);
    EXPECT_EQ(reply["pixelH"], 360);
    EXPECT_EQ(reply["videoDuration"], 3);
    EXPECT_EQ(reply["transparent"], true);
    EXPECT_EQ(reply["ignoredKeys"], json({"fps"}));
    AnnotationEditor *editor = current();
    ASSERT_TRUE(editor && editor->isVideoMode());
    EXPECT_NEAR(editor->videoMode().track()->timeline.durationSafe(), 3, 0.01);
    EXPECT_EQ(async({{"cmd", "blankVideo"}, {"w", 1}})["error"],
              "w/h must be within 2..8192 px (got 1.0×360.0)");
    // A second blank canvas in a new window.
    reply = async({{"cmd", "blankVideo"}, {"newWindow", true}, {"dur", 2}});
    EXPECT_EQ(reply["ok"], true) << reply.dump();
    EXPECT_EQ(send({{"cmd", "editorCount"}})["count"], 2);
}

// On a blank video with a rectangle shown from 0.5 to 3 s: the trim preview through the command
// reaches the editor's timeline and goes again; the cut names both parts by ids that later
// requests resolve, and the video state reads the two windows back.
TEST_F(VideoCommandsEditorTest, TrimPreviewAndTheCutsIdsThroughTheCommands) {
    ASSERT_EQ(async({{"cmd", "blankVideo"}, {"dur", 5}})["ok"], true);
    AnnotationEditor *editor = current();
    ASSERT_TRUE(editor && editor->isVideoMode());
    const int ann = addRectShown(*editor, 0.5, 3);
    ASSERT_GE(ann, 0);
    VideoTimelineView *timeline = editor->videoMode().timelineView();
    ASSERT_TRUE(timeline);
    const QImage idle = timeline->grab().toImage();

    using Kind = VideoTimelineView::Drag::Kind;
    EXPECT_EQ(send({{"cmd", "clipTrimPreview"}, {"ann", ann}}), json({{"ok", true}}));
    EXPECT_EQ(timeline->drag(), (VideoTimelineView::Drag{Kind::ivOut, ann}));
    EXPECT_NE(timeline->grab().toImage(), idle);
    send({{"cmd", "clipTrimPreview"}, {"ann", ann}, {"right", false}});
    EXPECT_EQ(timeline->drag(), (VideoTimelineView::Drag{Kind::ivIn, ann}));
    send({{"cmd", "clipTrimPreview"}, {"on", false}});
    EXPECT_FALSE(timeline->drag());
    EXPECT_EQ(timeline->grab().toImage(), idle);

    json cut = send({{"cmd", "videoCut"}, {"t", 1.5}, {"index", ann}});
    ASSERT_EQ(cut["ok"], true) << cut.dump();
    ASSERT_EQ(cut["cut"].size(), 1u) << cut.dump();
    const json part = cut["cut"][0];
    ASSERT_TRUE(part.contains("id") && part.contains("newId")) << cut.dump();
    const std::int64_t id = part["id"], newId = part["newId"];
    EXPECT_GT(id, 0);
    EXPECT_GT(newId, 0);
    EXPECT_NE(id, newId);
    const int second = part["newIndex"];
    const json state = send({{"cmd", "videoState"}});
    EXPECT_DOUBLE_EQ(state["anns"][ann]["tIn"].get<double>(), 0.5);
    EXPECT_DOUBLE_EQ(state["anns"][ann]["tOut"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(state["anns"][second]["tIn"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(state["anns"][second]["tOut"].get<double>(), 3);

    // The second part's id names it: cutting "id" newId at 2.5 cuts the annotation at newIndex.
    cut = send({{"cmd", "videoCut"}, {"t", 2.5}, {"id", newId}});
    ASSERT_EQ(cut["ok"], true) << cut.dump();
    EXPECT_EQ(cut["cut"][0]["index"], second);
    EXPECT_EQ(cut["cut"][0]["id"], newId);
}

} // namespace

// What ffmpeg's astats says of a movie's sound: its RMS level in dB; none without a reading.
static std::optional<double> soundRmsDb(const std::string &movie) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-i", QString::fromStdString(movie), "-map", "0:a:0", "-af",
                       "astats=measure_perchannel=none", "-f", "null", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    const QString out = QString::fromUtf8(p.readAllStandardError());
    const qsizetype at = out.lastIndexOf(QStringLiteral("RMS level dB: "));
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const double db = out.mid(at + 14).section('\n', 0, 0).trimmed().toDouble(&ok);
    return ok ? std::optional(db) : std::nullopt;
}

// The volume set through the control commands reaches the exported movie's sound: half the
// master, or half the clip's own volume, is 6 dB down from the same export at full volume.
TEST_F(VideoCommandsEditorTest, HalfTheVolumeExportsSixDecibelsLower) {
    const QString wav = dir.filePath("tone.wav");
    if (QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                     "sine=frequency=440:duration=4", "-af", "volume=0.5", wav}) !=
        0)
        GTEST_SKIP() << "ffmpeg is missing";
    json reply = async({{"cmd", "blankVideo"}, {"dur", 4}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    reply = send({{"cmd", "videoAddAudio"}, {"path", wav.toStdString()}, {"start", 0}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();

    // An export through the commands, polled until done; its sound's RMS level.
    int n = 0;
    const auto exported = [&]() -> std::optional<double> {
        const std::string path = dir.filePath(QStringLiteral("out-%1.mp4").arg(++n)).toStdString();
        const json started = send({{"cmd", "videoExport"}, {"path", path}});
        EXPECT_EQ(started["ok"], true) << started.dump();
        json status;
        QElapsedTimer clock;
        clock.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            status = send({{"cmd", "videoExportStatus"}});
        } while (status["done"] != true && clock.elapsed() < 120000);
        EXPECT_EQ(status["ok"], true) << status.dump();
        EXPECT_EQ(status["path"], path) << status.dump();
        return soundRmsDb(path);
    };
    const auto full = exported();
    ASSERT_TRUE(full) << "no sound in the export at full volume";

    EXPECT_EQ(send({{"cmd", "setMasterVolume"}, {"volume", 0.5}})["masterVolume"], 0.5);
    const auto halfMaster = exported();
    ASSERT_TRUE(halfMaster);
    EXPECT_NEAR(*full - *halfMaster, 6.02, 0.2) << *full << " dB, then " << *halfMaster;

    send({{"cmd", "setMasterVolume"}, {"volume", 1}});
    reply = send({{"cmd", "setAudioClip"}, {"index", 0}, {"volume", 0.5}});
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    const auto halfClip = exported();
    ASSERT_TRUE(halfClip);
    EXPECT_NEAR(*full - *halfClip, 6.02, 0.2) << *full << " dB, then " << *halfClip;
}
