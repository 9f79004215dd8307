/*
 * Tests how an export runs from start to record: the save panel, the single application-wide slot,
 * progress, cancelling, the done dialog and placing the file under its chosen name. Most tests
 * replace the encoder with a fake that stores its callbacks, so the test decides when progress
 * arrives and how the bake ends. Hooks collect toasts, usage entries and opened or revealed paths
 * for checking. One test writes a real package to see that the event loop keeps turning, and the
 * last one drives the real file dialog.
 */
#include "../EditorTestSupport.h"
#include "../window/EditorWindowFixture.h"

#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "editor/window/ExportProgressBar.h"
#include "editor/window/ExportProgressPanel.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "video/fcpxml/ResolveExport.h"
#include "video/playback/VideoTrack.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

// A bake that ends only when the test says so.
struct FakeBake {
    VideoCanvasBake::Kind kind{};
    VideoBakeRequest request;
    VideoCanvasBake::Completion completion;
    VideoCanvasBake::Progress progress;
    int cancels = 0;
    int starts = 0;
};

class VideoExportFlow : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Settings::shared().setString(SettingsKeys::exportDirectory, dir.path().toStdString());
        editor = AnnotationEditor::makeBlankBaseEditor();
        ASSERT_TRUE(editor);
        editor->window()->show();
        AnnotationEditor::shellHooks().recordUsage = [this](const QString &name,
                                                            const QVariantMap &p) {
            usage.push_back({name, p});
        };
        // Stands in for the save panel and counts its calls. While chosen is empty it answers with
        // no path.
        AnnotationEditor::shellHooks().chooseSavePath = [this](const QString &, const QString &) {
            ++panels;
            return chosen;
        };
        // Toasts from the mode and from the exports go into one list, so a check for no toasts
        // covers both.
        mode().hooks().showToast = [this](const QString &text, double) { toasts.push_back(text); };
        VideoExports::Hooks &h = exports().hooks();
        h.toast = [this](const QString &text, double) { toasts.push_back(text); };
        h.bake = [this](VideoCanvasBake::Kind kind, VideoTrack &, CanvasView &,
                        VideoBakeRequest request, VideoCanvasBake::Completion completion,
                        VideoCanvasBake::Progress progress) {
            fake.kind = kind;
            fake.request = std::move(request);
            fake.completion = std::move(completion);
            fake.progress = std::move(progress);
            ++fake.starts;
            // This is the function the export calls to cancel its bake.
            return std::function<void()>([this] { ++fake.cancels; });
        };
        h.open = [this](const fs::path &p) {
            opened.push_back(p);
            return true;
        };
        h.reveal = [this](const fs::path &p) {
            revealed.push_back(p);
            return true;
        };
    }
    void TearDown() override {
        // A test that left an export running hands the application-wide slot back.
        if (fake.completion && VideoExports::running())
            fake.completion({.cancelled = true});
        EditorWindowTest::TearDown();
    }

    // Opens a white video of 3 s and waits for it. The loop's limit of 22 s lies beyond the 20 s
    // given to the editor, so a timeout there is still reported as an answer.
    bool openBlank() {
        mode().presentBlankVideo(QSizeF(320, 180), 3, Color::rgba(1, 1, 1, 1));
        std::optional<bool> answer;
        mode().awaitVideoReady(20, [&](bool r) { answer = r; });
        QElapsedTimer clock;
        clock.start();
        while (!answer && clock.elapsed() < 22000)
            QTest::qWait(10);
        settle();
        return answer.value_or(false);
    }
    // A file the fake exporter "wrote" in the save folder.
    fs::path rendered(const std::string &name) {
        const fs::path p = fs::path(dir.path().toStdString()) / name;
        std::ofstream(p) << "movie";
        return p;
    }

    VideoMode &mode() { return editor->videoMode(); }
    VideoExports &exports() { return mode().exports(); }

    QTemporaryDir dir;
    AnnotationEditor *editor = nullptr;
    FakeBake fake;
    std::optional<QString> chosen;
    int panels = 0;
    std::vector<std::pair<QString, QVariantMap>> usage;
    std::vector<QString> toasts;
    std::vector<fs::path> opened, revealed;
};

TEST_F(VideoExportFlow, TheMovieExportStoresItsRecordOnlyAfterTheDoneDialogCloses) {
    ASSERT_TRUE(openBlank());
    chosen = dir.filePath("Chosen.mov");
    exports().exportBakedVideo();
    EXPECT_EQ(panels, 1);
    ASSERT_TRUE(fake.completion);
    EXPECT_EQ(fake.kind, VideoCanvasBake::Kind::movie);
    EXPECT_DOUBLE_EQ(fake.request.fps, 30);
    EXPECT_TRUE(editor->exportProgress().isShown());
    EXPECT_EQ(VideoExports::status()["done"], false);

    std::optional<nlohmann::json> statusInDialog;
    // 99 cannot be mistaken for the expected 0 if the hook did not run.
    std::size_t usageInDialog = 99;
    QStringList buttons;
    // The hook runs while completion is still on the stack, so it sees the state in the middle of
    // finishing. It also has to close the box, or the modal dialog would hold the test.
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        statusInDialog = VideoExports::status();
        usageInDialog = usage.size();
        for (QAbstractButton *b : box.buttons())
            buttons << b->text();
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    fake.completion({.url = rendered("Pictavo 1.mov")});
    ASSERT_TRUE(statusInDialog);
    EXPECT_EQ((*statusInDialog)["done"], false) << "no record while the dialog shows";
    EXPECT_EQ(usageInDialog, 0u);
    EXPECT_EQ(buttons, (QStringList{LE(QString::fromUtf8("動画を開く")),
                                    LE(QString::fromUtf8("フォルダを開く")),
                                    LE(QString::fromUtf8("閉じる"))}));
    EXPECT_TRUE(opened.empty() && revealed.empty()) << "Escape is 閉じる";
    EXPECT_FALSE(editor->exportProgress().isShown());
    const nlohmann::json status = VideoExports::status();
    EXPECT_EQ(status["ok"], true);
    EXPECT_EQ(status["path"], chosen->toStdString());
    EXPECT_TRUE(fs::exists(chosen->toStdString()));
    // The movie was moved, not copied: nothing stays under the bake's own name.
    EXPECT_FALSE(fs::exists(fs::path(dir.path().toStdString()) / "Pictavo 1.mov"));
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].second.value("format"), "mov");
    EXPECT_EQ(usage[0].second.value("ok"), true);
    EXPECT_TRUE(usage[0].second.contains("ms"));
    EXPECT_FALSE(VideoExports::running());
}

TEST_F(VideoExportFlow, TheChosenNameSaysTheMoviesContainer) {
    ASSERT_TRUE(openBlank());
    AnnotationEditor::shellHooks().questionShown = [](QMessageBox &box) {
        QTest::keyClick(&box, Qt::Key_Escape);
    };
    const struct {
        const char *chosen;
        MovieContainer container;
        const char *placed; // where the movie ends up
    } cases[] = {
        {"a.mp4", MovieContainer::mpeg4, "a.mp4"}, {"b.MOV", MovieContainer::quickTime, "b.MOV"},
        {"c.m4v", MovieContainer::m4v, "c.m4v"},   {"d.avi", MovieContainer::mpeg4, "d.mp4"},
        {"e", MovieContainer::mpeg4, "e.mp4"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        chosen = dir.filePath(c.chosen);
        exports().exportBakedVideo();
        ASSERT_TRUE(fake.completion);
        EXPECT_EQ(fake.request.container, c.container);
        // Taken out and cleared before the call, so that the next round's check for a completion
        // can pass only if a new bake has started. Moving alone would leave the stored function in
        // an unspecified state.
        auto completion = std::move(fake.completion);
        fake.completion = {};
        // The number gives each round its own source file, since the one before has been moved
        // away.
        completion({.url = rendered("Pictavo " + std::to_string(++n) + "." +
                                    movieExtension(c.container))});
        const nlohmann::json status = VideoExports::status();
        EXPECT_EQ(status["path"], dir.filePath(c.placed).toStdString());
        EXPECT_TRUE(fs::exists(dir.filePath(c.placed).toStdString()));
    }
}

TEST_F(VideoExportFlow, OneExportAtATimeAcrossTheApplication) {
    ASSERT_TRUE(openBlank());
    EXPECT_EQ(exports().debugStartVideoBake(std::nullopt), (nlohmann::json{{"ok", true}}));
    ASSERT_TRUE(VideoExports::running());
    // A copy is kept, so the first export can still be finished at the end whatever happens to the
    // fake in between.
    const auto running = fake.completion;

    chosen = dir.filePath("x.mov");
    // The slot is checked before the panel opens, so the user is not asked for a name that could
    // not be used.
    exports().exportBakedVideo();
    EXPECT_EQ(panels, 0) << "no save panel while an export runs";

    exports().videoExportGIFPressed();
    // A refused GIF writes its error over the shared status, with done set, while the first bake
    // still holds the slot. The status alone therefore does not tell whether an export is running;
    // running() does.
    EXPECT_EQ(VideoExports::status(),
              (nlohmann::json{{"ok", false},
                              {"error", "a video export/save is already in progress"},
                              {"done", true}}));
    EXPECT_EQ(fake.starts, 1);
    EXPECT_TRUE(usage.empty());
    EXPECT_TRUE(toasts.empty());

    // Another editor shares the slot.
    AnnotationEditor *other = AnnotationEditor::makeBlankBaseEditor();
    ASSERT_TRUE(other);
    other->videoMode().presentBlankVideo(QSizeF(64, 64), 1, Color::rgba(0, 0, 0, 1));
    std::optional<bool> ok;
    other->videoMode().awaitVideoReady(20, [&](bool r) { ok = r; });
    QElapsedTimer clock;
    clock.start();
    while (!ok && clock.elapsed() < 22000)
        QTest::qWait(10);
    ASSERT_TRUE(ok.value_or(false));
    // The refusal comes back as the return value, so the caller need not read the status.
    EXPECT_EQ(other->videoMode().exports().debugStartVideoBake(std::nullopt)["error"],
              "a video export/save is already in progress");

    // Ending the first export frees the slot and replaces the refusal with its own successful
    // record.
    running({.url = rendered("done.mov")});
    EXPECT_FALSE(VideoExports::running());
    EXPECT_EQ(VideoExports::status()["ok"], true);
}

// No video is opened here, so the export stops before it reaches the bake, the sheet or the usage
// entry.
TEST_F(VideoExportFlow, AGIFWithoutAVideoLeavesOnlyTheRecord) {
    exports().videoExportGIFPressed();
    EXPECT_EQ(VideoExports::status()["error"], "not video mode");
    EXPECT_EQ(fake.starts, 0);
    EXPECT_TRUE(usage.empty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_FALSE(editor->exportProgress().isShown());
}

TEST_F(VideoExportFlow, CancellingStopsTheBakeWithAToastAndTheCancelledRecord) {
    ASSERT_TRUE(openBlank());
    chosen = dir.filePath("c.mov");
    const fs::path existing = chosen->toStdString();
    // A file already stands at the chosen path. It must survive a cancelled export, so the path
    // may not be touched before the bake has succeeded.
    std::ofstream(existing) << "the user's file";
    exports().exportBakedVideo();
    ASSERT_TRUE(fake.progress);
    // The button only records the request. It reaches the bake with the next progress report,
    // which is why one is sent by hand and the event loop is run afterwards.
    editor->exportCancelPressed();
    fake.progress(0.25); // the next report passes the request on
    settle();
    EXPECT_EQ(fake.cancels, 1);
    // The bake has been told to stop, but the record, the toast and the usage entry wait for its
    // completion.
    fake.completion({.cancelled = true});
    EXPECT_EQ(VideoExports::status(),
              (nlohmann::json{{"ok", false}, {"cancelled", true}, {"done", true}}));
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("書き出しをキャンセルしました")));
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].second.value("reason"), "cancelled");
    std::ifstream in(existing);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's file");

    // The control server's cancel reaches its own export.
    EXPECT_EQ(exports().debugStartVideoBake(std::nullopt)["ok"], true);
    // requestCancel reaches the bake without a progress report, unlike the button above. The
    // export is left running here and TearDown ends it.
    exports().requestCancel();
    EXPECT_EQ(fake.cancels, 2);
}

TEST_F(VideoExportFlow, ProgressFromAWorkerThreadReachesTheSheet) {
    ASSERT_TRUE(openBlank());
    // This asks for the first second at 12 fps and a width of 480, and the request carries no
    // audio clips.
    exports().exportVideoGIF(std::nullopt, std::pair{0.0, 1.0}, 12, 480, false);
    ASSERT_TRUE(fake.progress);
    EXPECT_EQ(fake.request.maxWidth, 480);
    EXPECT_TRUE(fake.request.audioClips.empty());
    // The callback is copied into the thread, which reports 200 values from 0.005 to 1.
    std::thread worker([p = fake.progress] {
        for (int i = 1; i <= 200; ++i)
            p(i / 200.0);
    });
    // This loop does not run the event loop, so the value has to arrive directly from the worker.
    // If it were delivered through the main thread's queue, the wait would not end.
    while (VideoExports::progress().load() < 1.0)
        std::this_thread::yield();
    worker.join();
    EXPECT_DOUBLE_EQ(VideoExports::status()["progress"].get<double>(), 1.0);
    // The sheet's bar is a widget and is updated on the main thread, so the events must be handled
    // before its value is read.
    settle();
    ASSERT_TRUE(editor->exportProgress().bar());
    EXPECT_EQ(editor->exportProgress().bar()->value(), editor->exportProgress().bar()->maximum());

    const fs::path gif = rendered("anim.gif");
    fake.completion({.url = gif});
    EXPECT_EQ(VideoExports::status()["path"], gif.string());
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), LE(QString::fromUtf8("GIF を書き出しました")) + ": anim.gif")
        << "the control server's GIF shows a toast, not the dialog";
}

TEST_F(VideoExportFlow, AGIFAskedForAtAPathIsPlacedThereAsGIF) {
    ASSERT_TRUE(openBlank());
    // Two things are asked of the export: the folder out does not exist yet and has to be made,
    // and the extension .png has to become .gif.
    const QString requested = dir.filePath("out/anim.png");
    exports().exportVideoGIF(requested, std::nullopt, 10, 320, false);
    fake.completion({.url = rendered("Pictavo.gif")});
    const fs::path expected = fs::path(dir.path().toStdString()) / "out/anim.gif";
    EXPECT_EQ(VideoExports::status()["path"], expected.string());
    EXPECT_EQ(VideoExports::status()["ok"], true);
    EXPECT_TRUE(fs::exists(expected));
}

TEST_F(VideoExportFlow, TheDoneDialogOpensAGIFInCapitalsAsAGIF) {
    QStringList first;
    AnnotationEditor::shellHooks().questionShown = [&](QMessageBox &box) {
        first << box.buttons().front()->text();
        // The second button opens the folder, which is reported through the reveal hook. Clicking
        // it also closes the dialog.
        box.buttons()[1]->click();
    };
    exports().showExportDoneDialog("/tmp/A.GIF");
    exports().showExportDoneDialog("/tmp/b.mov");
    EXPECT_EQ(first, (QStringList{LE(QString::fromUtf8("GIF を開く")),
                                  LE(QString::fromUtf8("動画を開く"))}));
    EXPECT_EQ(revealed, (std::vector<fs::path>{"/tmp/A.GIF", "/tmp/b.mov"}));
}

TEST_F(VideoExportFlow, ACancelledPackageLeavesAFolderThatWasThere) {
    ASSERT_TRUE(openBlank());
    const fs::path folder = fs::path(dir.path().toStdString()) / "Existing";
    fs::create_directories(folder);
    std::ofstream(folder / "keep.txt") << "mine";
    chosen = QString::fromStdString(folder.string());
    fs::path wroteInto;
    // The fake package writes into the folder it is given and calls done before it returns. The
    // test notes that folder to see where the export really works.
    exports().hooks().package = [&](VideoTrack &, CanvasView &, const fs::path &into,
                                    std::function<void(double)>, std::function<bool()>,
                                    ResolveExportJob::Completion done) {
        wroteInto = into;
        fs::create_directories(into);
        std::ofstream(into / "half.fcpxml") << "<";
        // An empty path together with the Cancelled exception reports a cancel; further down, a
        // path with a null exception reports success.
        done({{}, std::make_exception_ptr(ResolveExport::Cancelled())});
    };
    exports().exportResolvePressed();
    settle();
    ASSERT_FALSE(wroteInto.empty());
    // The work happens in a folder other than the chosen one. A cancel can then delete everything
    // that was written without harming the user's keep.txt.
    EXPECT_NE(wroteInto, folder);
    EXPECT_FALSE(fs::exists(wroteInto)) << "what the export wrote goes";
    EXPECT_TRUE(fs::exists(folder / "keep.txt"));
    EXPECT_FALSE(fs::exists(folder / "half.fcpxml"));
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].second.value("format"), "resolve");
    EXPECT_EQ(usage[0].second.value("reason"), "cancelled");

    // A finished package takes the chosen name and is revealed there.
    exports().hooks().package = [&](VideoTrack &, CanvasView &, const fs::path &into,
                                    std::function<void(double)>, std::function<bool()>,
                                    ResolveExportJob::Completion done) {
        fs::create_directories(into);
        std::ofstream(into / "P.fcpxml") << "<fcpxml/>";
        done({into / "P.fcpxml", nullptr});
    };
    exports().exportResolvePressed();
    settle();
    EXPECT_TRUE(fs::exists(folder / "P.fcpxml"));
    ASSERT_FALSE(revealed.empty());
    // The revealed path lies in the chosen folder, although the package reported one in its
    // working folder.
    EXPECT_EQ(revealed.back(), folder / "P.fcpxml");
}

// The real package, started from the menu: the editor's event loop keeps turning while it is
// written, the sheet follows its progress, and a cancel from the sheet leaves nothing behind.
TEST_F(VideoExportFlow, ThePackageIsWrittenWhileTheLoopTurnsAndACancelLeavesNothing) {
    // 640 × 360: drawing and encoding three movies of a second takes seconds of work.
    mode().presentBlankVideo(QSizeF(640, 360), 3, Color::rgba(1, 1, 1, 1));
    std::optional<bool> ready;
    mode().awaitVideoReady(20, [&](bool r) { ready = r; });
    while (!ready)
        QTest::qWait(10);
    ASSERT_TRUE(*ready);
    settle();
    CanvasView &canvas = *editor->canvas();
    std::vector<Annotation> decorations;
    // Each rectangle lives for its own second, 0 to 1, 1 to 2 and 2 to 3, and fades in for all of
    // it. This gives three separate movies, deco_01 to deco_03.
    for (int k = 0; k < 3; ++k) {
        Annotation a(Tool::rect, {10.0 + 40 * k, 10}, {500, 300}, Color::rgba(1, 0, 0));
        a.animTIn = k;
        a.animTOut = k + 1;
        a.animFadeIn = 1;
        decorations.push_back(a);
    }
    canvas.document().setAnnotations(decorations);
    std::vector<double> sheet;
    bool cancelAt = false;
    // Records every value shown on the sheet. When cancelAt is set, the first value above 0.5
    // cancels. If the three movies share 0.1 to 0.95 equally, the second covers about 0.38 to
    // 0.67, so the cancel falls within it.
    exports().hooks().updateProgress = [&](double p) {
        sheet.push_back(p);
        if (cancelAt && p > 0.5)
            exports().requestCancel();
    };
    // The sheet's value whenever the loop served a timer of its own: the loop turned between
    // that value and the next.
    std::vector<double> turnedAfter;
    // With an interval of 0 the timer fires whenever the loop has dealt with its events. A sheet
    // value is noted once, however often the timer fires before the next one.
    QTimer turning;
    QObject::connect(&turning, &QTimer::timeout, [&] {
        if (!sheet.empty() && (turnedAfter.empty() || turnedAfter.back() != sheet.back()))
            turnedAfter.push_back(sheet.back());
    });

    const fs::path folder = fs::path(dir.path().toStdString()) / "Trip FCPXML";
    chosen = QString::fromStdString(folder.string());
    exports().exportResolvePressed();
    // The usage entry is written at the end of an export, so an empty list shows that the call
    // returned before the work was done. The same list serves as the end signal below.
    EXPECT_TRUE(usage.empty()) << "the export goes on after the menu returns";
    turning.start(0);
    QElapsedTimer clock;
    clock.start();
    while (usage.empty() && clock.elapsed() < 60000)
        QTest::qWait(5);
    turning.stop();
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].second.value("ok"), true)
        << usage[0].second.value("reason").toString().toStdString();
    // The loop turned all along the three movies (reported every fourth of their 90 frames
    // between 0.1 and 0.95), not once per movie: never held for a movie's drawing, only for a
    // slice of a few frames.
    const auto inMovies = std::count_if(turnedAfter.begin(), turnedAfter.end(),
                                        [](double p) { return p > 0.1 && p < 0.95; });
    // One turn per movie would give about 3 values; 6 can be reached only if the loop also turns
    // within movies.
    EXPECT_GE(inMovies, 6) << "the loop turned at only these values of the sheet: "
                           << ::testing::PrintToString(turnedAfter);
    EXPECT_TRUE(fs::exists(folder / "Trip FCPXML.fcpxml"));
    for (const char *movie : {"deco_01.mov", "deco_02.mov", "deco_03.mov"})
        EXPECT_TRUE(fs::exists(folder / movie)) << movie;
    ASSERT_FALSE(sheet.empty());
    EXPECT_EQ(sheet.back(), 1.0);
    // The export must give the annotations back as they were, after a success and, further down,
    // after a cancel.
    EXPECT_EQ(canvas.document().annotations().size(), 3u);

    // Again into a new folder, cancelled from the sheet in the second movie.
    const fs::path stopped = fs::path(dir.path().toStdString()) / "Stopped";
    chosen = QString::fromStdString(stopped.string());
    cancelAt = true;
    toasts.clear();
    exports().exportResolvePressed();
    clock.restart();
    // The usage list still holds the first export's entry, so the second one is over when there
    // are two.
    while (usage.size() < 2 && clock.elapsed() < 60000)
        QTest::qWait(5);
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage[1].second.value("reason"), "cancelled");
    EXPECT_FALSE(fs::exists(stopped));
    // Looking for the name anywhere in the directory also catches a working folder left beside the
    // chosen one under a longer name.
    for (const auto &e : fs::directory_iterator(dir.path().toStdString()))
        EXPECT_EQ(e.path().filename().string().find("Stopped"), std::string::npos)
            << e.path().string();
    EXPECT_EQ(canvas.document().annotations().size(), 3u);
}

// Its own process: the slot is application-wide and no export may have run before.
TEST(VideoExportSlotFresh, BeforeAnyExportTheStatusIsNotDoneAtZero) {
    // The whole record is compared, so a stray path or error key would fail the test too.
    EXPECT_EQ(VideoExports::status(),
              (nlohmann::json{{"ok", true}, {"done", false}, {"progress", 0.0}}));
}

} // namespace
} // namespace pictavo::test

namespace pictavo::test {
namespace {

// The movie export's save panel: MPEG-4 first (the suggested name's file), QuickTime beside
// it; choosing QuickTime makes a bare typed name a .mov. With PICTAVO_GRAB_DIR set the panel is
// saved there to be looked at.
TEST(VideoExportPanel, OffersMPEG4ThenQuickTimeAndTheChosenFilterNamesTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList filters;
    bool seen = false;
    // fileDialog blocks in its own event loop until the dialog closes, so the dialog has to be
    // handled from a timer that was started beforehand.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // Ticks before the dialog is visible do nothing, and seen makes sure it is handled once
        // even if it is still open at a later tick.
        if (!dialog || seen || !dialog->isVisible())
            return;
        seen = true;
        filters = dialog->nameFilters();
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"))) {
            // The user picks QuickTime: the combo changes and reports the choice as a click does.
            types->setCurrentIndex(1);
            emit types->activated(1);
        }
        if (const QByteArray grabs = qgetenv("PICTAVO_GRAB_DIR"); !grabs.isEmpty())
            dialog->grab().save(QDir(QString::fromLocal8Bit(grabs)).filePath("export-panel.png"));
        // The name is typed without an extension after the filter was changed, so the .mov in the
        // result can come only from the filter.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QStringLiteral("first edit"));
        // The call is queued so that this handler returns before the dialog starts to close.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll.start();
    const std::optional<QString> chosen =
        VideoExports::fileDialog(nullptr, dir.filePath("Export.mp4"), QStringLiteral("mp4"),
                                 QStringLiteral("Export"), false);
    poll.stop();
    ASSERT_TRUE(seen);
    EXPECT_EQ(filters, (QStringList{"MPEG-4 (*.mp4)", "QuickTime (*.mov)"}));
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, dir.filePath("first edit.mov"));
}

} // namespace
} // namespace pictavo::test
