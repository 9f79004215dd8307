// A movie or GIF opened from the cloud, edited in video mode and saved back over the same cloud
// file, and the editor's movie upload with a share link, against the fake cloud service: the
// rendered bytes the service gets are read back with ffprobe and gifsicle.
#include "EditorCloudFixture.h"
#include "document/library/ImageSaver.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/video/VideoMode.h"
#include "editor/window/CloudEditSession.h"
#include "editor/window/EditorSharing.h"
#include "editor/window/ExportProgressPanel.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace pictavo;
using namespace pictavo::test;
namespace fs = std::filesystem;

namespace {

// Tests wait by spinning until a condition holds, because downloads, renders and uploads finish
// through callbacks. A local that such a callback captures by reference must outlive it, so each
// helper spins before it returns.
class CloudEditSessionVideoTest : public EditorCloudTest {
protected:
    void SetUp() override {
        EditorCloudTest::SetUp();
        // Downloaded copies go into the fixture's own temporary folder. The hook captures this, so
        // it has to be dropped before the fixture is destroyed; TearDown does that.
        CloudEditSession::hooks().tempRoot = [this] { return fs::path(dir.path().toStdString()); };
        CloudSidebar::install();
        CloudEditSession::install();
        // The save folder of the test's home: no render of an earlier test counts here.
        for (const fs::path &left : moviesInSaveFolder())
            fs::remove(left);
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override {
        // Settings are shared by the whole process. The GIF test lowers both values, and left as
        // they are they would shrink the renders of later tests.
        Settings::shared().setInt(SettingsKeys::gifFPS.key, SettingsKeys::gifFPS.defaultValue);
        Settings::shared().setInt(SettingsKeys::gifMaxWidth.key,
                                  SettingsKeys::gifMaxWidth.defaultValue);
        // Assigning an empty value drops every callback at once, including the tempRoot lambda
        // that points into this fixture.
        CloudEditSession::hooks() = {};
        CloudSidebar::hooks() = {};
        HistorySidebar::hooks() = {};
        EditorCloudTest::TearDown();
    }

    // A short movie (or, with ".gif", an animated GIF) made by ffmpeg; empty without ffmpeg.
    fs::path media(const QString &name, double seconds = 1) {
        const QString path = dir.filePath(name);
        QStringList args{"-loglevel",
                         "error",
                         "-y",
                         "-f",
                         "lavfi",
                         "-i",
                         QStringLiteral("testsrc2=size=160x90:rate=10:duration=%1").arg(seconds)};
        // A movie also gets a sine tone, so its render has sound to carry, and -shortest ends the
        // file with the shorter of the two inputs. A GIF has no sound, so the picture is its only
        // input. At 10 frames a second, the default length gives 10 frames and 4 seconds gives 40.
        if (!name.endsWith(QLatin1String(".gif")))
            args << "-f"
                 << "lavfi"
                 << "-i" << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)
                 << "-pix_fmt"
                 << "yuv420p"
                 << "-shortest";
        args << path;
        QProcess p;
        p.start("ffmpeg", args);
        // A program that can't start, a run of over 60 seconds and a non-zero exit all give the
        // empty path, which the tests turn into a skip rather than a failure.
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return {};
        return fs::path(path.toStdString());
    }

    static std::string bytesOf(const fs::path &file) {
        QFile f(QString::fromStdString(file.string()));
        // A file that can't be opened gives an empty string, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // Uploads `file` under `name`; the record as the listing gives it.
    CloudFile upload(const fs::path &file, const std::string &name, const std::string &type) {
        return uploadBytes(bytesOf(file), name, type);
    }

    // The content the service holds for `file` now, written to `as` in the test's folder.
    fs::path stored(const CloudFile &file, const QString &as) {
        // Stays empty until the answer comes, so the spin below can tell "no answer yet" from an
        // answer that is an error.
        std::optional<CloudFiles::Result<std::string>> got;
        CloudFiles::send<std::string>(CloudFiles::download(file),
                                      [&](CloudFiles::Result<std::string> r) { got = r; });
        EXPECT_TRUE(spinUntil([&] { return got.has_value(); }));
        const fs::path out = dir.filePath(as).toStdString();
        QFile f(QString::fromStdString(out.string()));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // When the result holds an error instead of bytes, the file is left empty and the probe
        // that reads it afterwards finds no movie or GIF in it.
        if (auto *bytes = std::get_if<std::string>(&*got))
            f.write(bytes->data(), qint64(bytes->size()));
        return out;
    }

    // Opens `file` from the cloud and waits for its video to be ready.
    bool openReady(const CloudFile &file) {
        CloudEditSession::editCloudFile(*editor, file, nullptr);
        // The session is attached to the document only after the call above has returned, so this
        // has to hold before the video is waited for.
        if (!spinUntil([&] { return editor->document().cloudEditSession.has_value(); }, 20))
            return false;
        std::optional<bool> ready;
        editor->awaitVideoReady(20, [&](bool r) { ready = r; });
        // The limit of 25 is longer than the 20 given to awaitVideoReady, so that its own answer
        // can arrive before the spin gives up. No answer, a false answer and an editor outside
        // video mode all count as not ready.
        return spinUntil([&] { return ready.has_value(); }, 25) && *ready && editor->isVideoMode();
    }

    // Keeps the order in which the service recorded the requests, so back() is the latest save.
    // Other methods on the same path are left out, since only a PUT replaces the content.
    std::vector<nlohmann::json> puts(const CloudFile &file) const {
        std::vector<nlohmann::json> out;
        for (const auto &r : cloud.requests("/api/cloud/files/" + file.id))
            if (r.value("method", "") == "PUT")
                out.push_back(r);
        return out;
    }

    std::vector<fs::path> moviesInSaveFolder() const {
        std::vector<fs::path> out;
        // With an error code the iterator doesn't throw: a save folder that doesn't exist yet
        // simply gives an empty list.
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(ImageSaver::directory(), ec))
            if (e.path().extension() == ".mov" || e.path().extension() == ".gif")
                out.push_back(e.path());
        return out;
    }

    QTemporaryDir dir;
    // Becomes null by itself if the editor is deleted while a test still holds it.
    QPointer<AnnotationEditor> editor;
};

} // namespace

TEST_F(CloudEditSessionVideoTest, AMovieGoesBackAsH264WithAFreshThumbnailAndTheDocumentClean) {
    const fs::path clip = media("clip.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const CloudFile file = upload(clip, "clip.mp4", "video/mp4");
    ASSERT_TRUE(openReady(file));
    // The terminal is tied to the id of the cloud file, not to the path of the downloaded copy,
    // which differs from one opening to the next.
    EXPECT_EQ(editor->terminalContentKey(), "cloud:" + file.id);
    addRectangle(*editor);
    ASSERT_TRUE(editor->hasUnsavedEdits());

    editor->donePressed();
    EXPECT_TRUE(editor->exportProgress().isShown()) << "the render shows its sheet";
    // The service records the PUT before the editor has handled the answer. The checks on the
    // document therefore wait again below, for the edits to count as saved.
    ASSERT_TRUE(spinUntil([&] { return !puts(file).empty(); }, 60));
    const auto put = puts(file).back();
    EXPECT_EQ(put["headers"].value("Content-Type", ""), "video/quicktime");
    ASSERT_TRUE(spinUntil([&] { return !editor->hasUnsavedEdits(); }, 20));
    EXPECT_FALSE(editor->exportProgress().isShown());
    EXPECT_TRUE(toastShows(QStringLiteral("クラウドへ保存しました")));
    // The thumbnail of the new movie was sent before the listing was read again.
    const auto thumbs = cloud.requests("/api/cloud/files/" + file.id + "/thumb");
    ASSERT_EQ(thumbs.size(), 1u);
    EXPECT_EQ(thumbs[0].value("method", ""), "POST");
    EXPECT_EQ(thumbs[0]["headers"].value("Content-Type", ""), "image/jpeg");
    // What the service holds is an H.264 movie; the rendered file is gone from the save folder.
    const fs::path back = stored(file, QStringLiteral("back.mov"));
    EXPECT_EQ(run("ffprobe",
                  {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name",
                   "-of", "csv=p=0", QString::fromStdString(back.string())})
                  .trimmed(),
              QStringLiteral("h264"));
    EXPECT_TRUE(moviesInSaveFolder().empty());
    // The session keeps the file under its new type and size.
    const CloudFile &now = editor->document().cloudEditSession->file;
    EXPECT_EQ(now.contentType, "video/quicktime");
    // The default of -1 makes a record without a body length fail here; a default of 0 could match
    // an empty size.
    EXPECT_EQ(now.size, put.value("bodyLength", std::int64_t(-1)));
    // Ctrl+S in video mode goes the same way, not into a project beside the downloaded copy.
    const std::size_t before = puts(file).size();
    addRectangle(*editor);
    ASSERT_TRUE(editor->debugKeyEquivalent(QStringLiteral("s"), Qt::ControlModifier));
    ASSERT_TRUE(spinUntil([&] { return puts(file).size() > before; }, 60));
    // That save ends with its own thumbnail; a test that ended sooner would leave it to reach the
    // next test's fake service.
    ASSERT_TRUE(spinUntil([&] { return !editor->hasUnsavedEdits(); }, 60));
    // One thumbnail for each of the two saves.
    EXPECT_EQ(cloud.requests("/api/cloud/files/" + file.id + "/thumb").size(), 2u);
}

TEST_F(CloudEditSessionVideoTest, AnAnimatedGIFGoesBackAsAGIFOfSeveralFrames) {
    const fs::path gif = media("anim.gif");
    if (gif.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // Both values differ from the source, which has 10 frames a second and is 160 wide, so the
    // size check below can only pass if the render reads the settings.
    Settings::shared().setInt(SettingsKeys::gifFPS.key, 5);
    Settings::shared().setInt(SettingsKeys::gifMaxWidth.key, 120);
    const CloudFile file = upload(gif, "anim.gif", "image/gif");
    ASSERT_TRUE(openReady(file));
    addRectangle(*editor);
    CloudEditSession::saveCloudVideoSession(*editor);
    // The document turns clean at the end of the save, so by now the PUT is recorded and a count
    // of exactly one is meaningful.
    ASSERT_TRUE(spinUntil([&] { return !editor->hasUnsavedEdits(); }, 60));
    ASSERT_EQ(puts(file).size(), 1u);
    EXPECT_EQ(puts(file)[0]["headers"].value("Content-Type", ""), "image/gif");
    EXPECT_TRUE(cloud.requests("/api/cloud/files/" + file.id + "/thumb").empty())
        << "a GIF is its own picture";
    const fs::path back = stored(file, QStringLiteral("back.gif"));
    const QString info = run("gifsicle", {"--info", QString::fromStdString(back.string())});
    // gifsicle writes "1 image" for a single frame and the plural otherwise, so a GIF flattened to
    // one picture already fails to match.
    const QRegularExpressionMatch images =
        QRegularExpression(QStringLiteral("(\\d+) images")).match(info);
    ASSERT_TRUE(images.hasMatch()) << info.toStdString();
    EXPECT_GT(images.captured(1).toInt(), 1);
    // At the user's widest side: 160 wide comes out 120.
    EXPECT_TRUE(info.contains(QStringLiteral("120x67")) || info.contains(QStringLiteral("120x68")))
        << info.toStdString();
    EXPECT_EQ(editor->document().cloudEditSession->file.contentType, "image/gif");
}

TEST_F(CloudEditSessionVideoTest, CancelInTheSheetSendsNothing) {
    // Four seconds of picture keep the render busy long enough for the cancel to reach it while it
    // runs.
    const fs::path clip = media("long.mp4", 4);
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const CloudFile file = upload(clip, "long.mp4", "video/mp4");
    ASSERT_TRUE(openReady(file));
    addRectangle(*editor);
    CloudEditSession::saveCloudVideoSession(*editor);
    ASSERT_TRUE(editor->exportProgress().isShown());
    editor->exportCancelPressed();
    ASSERT_TRUE(spinUntil([&] { return !editor->exportProgress().isShown(); }, 30));
    EXPECT_TRUE(toastShows(QStringLiteral("書き出しをキャンセルしました")));
    // That something is not sent can't be waited for, so a late upload gets a moment to show up
    // before the list is checked.
    settle(300);
    EXPECT_TRUE(puts(file).empty());
    // A cancelled save must not mark the document clean, or closing it would lose the rectangle
    // without a question.
    EXPECT_TRUE(editor->hasUnsavedEdits());
    EXPECT_TRUE(moviesInSaveFolder().empty());
}

TEST_F(CloudEditSessionVideoTest, AFailedUploadLeavesTheVideoUnsavedAndTheMovieKept) {
    const fs::path clip = media("fails.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const CloudFile file = upload(clip, "fails.mp4", "video/mp4");
    ASSERT_TRUE(openReady(file));
    // Set only after the file was uploaded and opened, so that both steps still get ordinary
    // answers and the save alone meets the 500.
    cloud.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/files/" + file.id, {{"status", 500}}}}}});
    addRectangle(*editor);
    CloudEditSession::saveCloudVideoSession(*editor);
    ASSERT_TRUE(spinUntil([&] { return !puts(file).empty(); }, 60));
    // The request is listed as soon as it arrives; this gives the editor time to handle the
    // refusal.
    settle(300);
    EXPECT_TRUE(editor->hasUnsavedEdits());
    EXPECT_FALSE(editor->exportProgress().isShown());
    EXPECT_EQ(moviesInSaveFolder().size(), 1u) << "the rendered movie stays for the user";
    // The thumbnail belongs to the new content, so none may follow a PUT that was refused.
    EXPECT_TRUE(cloud.requests("/api/cloud/files/" + file.id + "/thumb").empty());
}

TEST_F(CloudEditSessionVideoTest, AnEditDuringTheUploadStaysUnsaved) {
    const fs::path clip = media("busy.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    const CloudFile file = upload(clip, "busy.mp4", "video/mp4");
    ASSERT_TRUE(openReady(file));
    // The delayed answer opens a gap between the end of the render and the end of the save, and
    // the second rectangle is drawn in that gap.
    cloud.configure(
        {{"anyToken", true}, {"routes", {{"/api/cloud/files/" + file.id, {{"stall", 1.5}}}}}});
    addRectangle(*editor);
    CloudEditSession::saveCloudVideoSession(*editor);
    // The sheet closes when the render is done, while the PUT is still waiting for its answer.
    ASSERT_TRUE(spinUntil([&] { return !editor->exportProgress().isShown(); }, 60));
    addRectangle(*editor); // after the render took the document, before the service answered
    ASSERT_TRUE(
        spinUntil([&] { return toastShows(QStringLiteral("クラウドへ保存しました")); }, 30));
    // The save succeeded, but for the state before the second rectangle. Clearing the unsaved mark
    // on success without comparing states would fail here.
    EXPECT_TRUE(editor->hasUnsavedEdits());
}

TEST_F(CloudEditSessionVideoTest, TheEditorsMovieUploadCopiesItsLinkAndRemovesTheMovie) {
    const fs::path clip = media("share.mp4");
    if (clip.empty())
        GTEST_SKIP() << "ffmpeg is missing";
    // A local movie opened directly: there is no cloud session, so sharing makes a new file
    // instead of replacing one.
    editor->enterVideoMode(clip);
    std::optional<bool> ready;
    editor->awaitVideoReady(20, [&](bool r) { ready = r; });
    ASSERT_TRUE(spinUntil([&] { return ready.has_value(); }, 25) && *ready);
    EditorSharing::uploadToCloud(*editor);
    EXPECT_TRUE(editor->exportProgress().isShown());
    // The link on the clipboard marks the end of the upload. This relies on an empty clipboard at
    // the start; text left there would end the wait at once.
    ASSERT_TRUE(spinUntil([&] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 60));
    const auto sent = cloud.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("Content-Type", ""), "video/quicktime");
    const std::string link = QGuiApplication::clipboard()->text().toStdString();
    // A match of rfind at position 0 means that the link starts with this prefix.
    EXPECT_EQ(link.rfind(cloud.origin() + "/s/", 0), 0u) << link;
    // The id is what follows the last slash of the link: a link ending in /s/abc leads to
    // /api/cloud/files/abc/thumb.
    EXPECT_EQ(
        cloud.requests("/api/cloud/files/" + link.substr(link.rfind('/') + 1) + "/thumb").size(),
        1u);
    EXPECT_TRUE(moviesInSaveFolder().empty()) << "the rendered movie is removed";
    EXPECT_TRUE(toastShows(QStringLiteral("クラウドへアップロードしました — リンクをコピー")));

    // A refused upload keeps the movie.
    QGuiApplication::clipboard()->clear();
    cloud.configure({{"anyToken", true}, {"routes", {{"/api/cloud/upload", {{"status", 500}}}}}});
    EditorSharing::uploadToCloud(*editor);
    // The list still holds the first upload, so the refused one makes two.
    ASSERT_TRUE(spinUntil([&] { return cloud.requests("/api/cloud/upload").size() == 2; }, 60));
    settle(300);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    // The folder was empty after the first upload, so the one movie here comes from the refused
    // one.
    EXPECT_EQ(moviesInSaveFolder().size(), 1u);
}
