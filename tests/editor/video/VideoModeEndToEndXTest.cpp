#include "../window/EditorWindowFixture.h"
#include "LookGrab.h"

#include "AnotherProgramDrag.h"
#include "EventuallyTrue.h"
#include "XdotoolDrag.h"
#include "canvas/interaction/text/InCanvasTextEditor.h"
#include "canvas/interaction/text/TextEditingSession.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoExports.h"
#include "editor/video/VideoMode.h"
#include "editor/window/AnnotationEditor.h"
#include "editor/window/EditorToolPills.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "kit/pills/PulldownPill.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo::test {
namespace {

namespace fs = std::filesystem;

bool xdo(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(15000) && p.exitCode() == 0;
}

QString gallery(const char *name) {
    return (test::lookGrabFolderOrScratch(QStringLiteral("VideoModeEndToEndX"))) +
           QLatin1Char('/') + QLatin1String(name);
}

// Frame `n` of `movie` as an RGB picture, decoded by ffmpeg: by the stream's tags, or with the
// matrix `asMatrix` when given (ffmpeg's converter reads an untagged stream as BT.601 whatever
// its size, where players and the editor take untagged HD for BT.709).
QImage frameOf(const QString &movie, int n, const QString &into, const char *asMatrix = nullptr) {
    QString filter = QStringLiteral("select=eq(n\\,%1)").arg(n);
    if (asMatrix)
        filter += QStringLiteral(",scale=in_color_matrix=%1,format=rgb24").arg(asMatrix);
    QProcess p;
    p.start("ffmpeg",
            {"-loglevel", "error", "-y", "-i", movie, "-vf", filter, "-frames:v", "1", into});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    return QImage(into).convertToFormat(QImage::Format_RGB888);
}

// Peak signal-to-noise ratio of `a` against `b` over all channels, dB (99 when equal).
double psnr(const QImage &a, const QImage &b) {
    if (a.isNull() || a.size() != b.size())
        return 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *pa = a.constScanLine(y), *pb = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x) {
            const double d = double(pa[x]) - double(pb[x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a.width()) * a.height() * 3);
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Video mode driven as a person drives it on the real window: Openbox, typed keys, a sound
// dragged in from another program, the export read back by ffprobe and ffmpeg.
class VideoModeEndToEndX : public EditorWindowTest {
protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a real X server (xcb)";
        for (const char *tool : {"xdotool", "ffmpeg", "ffprobe"})
            if (QProcess::execute(
                    "sh",
                    {"-c", QStringLiteral("command -v %1 >/dev/null").arg(QLatin1String(tool))}) !=
                0)
                GTEST_SKIP() << tool << " is missing";
        if (!run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id")) {
            wm_.start(QStringLiteral("openbox"), {});
            if (!wm_.waitForStarted(5000))
                GTEST_SKIP() << "no window manager and openbox is not installed";
            ASSERT_EVENTUALLY(
                run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"), 8000);
        }
        ASSERT_TRUE(dir.isValid());
        Settings::shared().setString(SettingsKeys::exportDirectory, dir.path().toStdString());
        // 20 s of 720p at 30 fps, each frame its own picture, and a 1 kHz tone of 3 s.
        movie = dir.filePath("source.mp4");
        tone = dir.filePath("tone.wav");
        QProcess make;
        make.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "testsrc2=size=1280x720:rate=30:duration=20", "-pix_fmt", "yuv420p",
                              "-c:v", "libx264", "-crf", "12", movie});
        ASSERT_TRUE(make.waitForFinished(240000) && make.exitCode() == 0);
        make.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                              "sine=frequency=1000:duration=3", tone});
        ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0);
    }
    void TearDown() override {
        EditorWindowTest::TearDown();
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            wm_.waitForFinished(3000);
        }
    }

    // Opens the movie in a window of its own and waits for it to be ready and focused.
    AnnotationEditor *open() {
        AnnotationEditor::presentVideo(movie.toStdString());
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        if (!e)
            return nullptr;
        e->videoMode().hooks().showToast = [this](const QString &t, double) { toasts << t; };
        std::optional<bool> ready;
        e->videoMode().awaitVideoReady(30, [&](bool r) { ready = r; });
        if (!eventuallyTrue([&] { return ready.has_value(); }, 32000) || !*ready)
            return nullptr;
        e->window()->resize(1400, 960);
        e->window()->activateWindow();
        if (!eventuallyTrue([&] { return e->window()->isActiveWindow(); }, 5000))
            return nullptr;
        settle(100);
        return e;
    }
    void key(const char *keys) { ASSERT_TRUE(xdo({"key", "--clearmodifiers", keys})); }
    // Where a widget's point is on the screen, for the pointer.
    static QStringList at(QWidget *w, QPoint p) {
        const QPoint g = w->mapToGlobal(p);
        return {QString::number(g.x()), QString::number(g.y())};
    }

    // A left click at a widget's point, the pointer moved there first.
    static bool clickAt(QWidget *w, QPoint p) {
        QStringList args{"mousemove", "--sync"};
        args << at(w, p) << "click"
             << "1";
        return xdo(args);
    }

    // A click on the ruler at `t`: the pixel column of that time on the timeline's own scale,
    // the one at or before it when `atOrBefore` (a range's ends then err the same way, and its
    // length by less than a pixel's time), else the nearest. Returns the time the playhead went to,
    // within a pixel's time of `t`.
    static double clickRulerAt(VideoTimelineView *tl, VideoTrack &track, double t,
                               bool atOrBefore) {
        const double x = tl->xOf(t);
        const int column = int(atOrBefore ? std::floor(x + 1e-9) : std::lround(x));
        EXPECT_TRUE(clickAt(tl, QPoint(column, int(tl->visibleRect().top()) + 8)));
        const double pixel = 1.0 / (tl->xOf(1) - tl->xOf(0));
        EXPECT_TRUE(eventuallyTrue([&] { return std::abs(track.currentTime - t) <= pixel; }, 3000))
            << "the playhead at " << track.currentTime << " s for " << t << " s (a pixel is "
            << pixel << " s)";
        if (atOrBefore) {
            EXPECT_LE(track.currentTime, t + 1e-9);
        }
        return track.currentTime;
    }

    // Answers the export's two modal windows as the user does, from inside their own event
    // loops: the save panel gets `name` typed over its suggestion and its Save button pressed,
    // the done dialog its Close button. Each action is counted in `actions`.
    void driveExportPanels(QTimer &timer, const QString &name, int &actions) {
        timer.setInterval(150);
        QObject::connect(&timer, &QTimer::timeout, [this, &timer, name, &actions] {
            const auto shown = [](auto *type) {
                using T = std::remove_pointer_t<decltype(type)>;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<T *>(w); d && d->isVisible() && d->isActiveWindow())
                        return d;
                return static_cast<T *>(nullptr);
            };
            if (panelStep_ == 0) {
                QFileDialog *panel = shown(static_cast<QFileDialog *>(nullptr));
                if (!panel)
                    return;
                EXPECT_EQ(panel->acceptMode(), QFileDialog::AcceptSave);
                EXPECT_EQ(panel->nameFilters().value(0), QStringLiteral("MPEG-4 (*.mp4)"));
                // The name field has the keys: its suggestion is selected and typed over.
                EXPECT_TRUE(xdo({"key", "--clearmodifiers", "ctrl+a"})); // 19
                EXPECT_TRUE(xdo({"type", "--delay", "40", name}));       // 20
                actions += 2;
                panelStep_ = 1;
            } else if (panelStep_ == 1) {
                QFileDialog *panel = shown(static_cast<QFileDialog *>(nullptr));
                auto *field = panel ? panel->findChild<QLineEdit *>("fileNameEdit") : nullptr;
                if (!field || field->text() != name)
                    return;
                QAbstractButton *save = nullptr;
                for (QAbstractButton *b : panel->findChild<QDialogButtonBox *>()->buttons())
                    if (panel->findChild<QDialogButtonBox *>()->buttonRole(b) ==
                        QDialogButtonBox::AcceptRole)
                        save = b;
                EXPECT_TRUE(save && save->isEnabled());
                if (!save)
                    return;
                EXPECT_TRUE(panel->grab().save(gallery("video-e2e-save-panel.png")));
                EXPECT_TRUE(clickAt(save, save->rect().center())); // 21
                ++actions;
                panelStep_ = 2;
            } else if (panelStep_ == 2) {
                QMessageBox *done = shown(static_cast<QMessageBox *>(nullptr));
                if (!done || !done->escapeButton())
                    return;
                EXPECT_EQ(done->text(), LE(QStringLiteral("書き出しが完了しました")));
                EXPECT_TRUE(done->window()->grab().save(gallery("video-e2e-export-done.png")));
                QAbstractButton *close = done->escapeButton();
                EXPECT_TRUE(clickAt(close, close->rect().center())); // 22
                ++actions;
                panelStep_ = 3;
                timer.stop();
            }
        });
        timer.start();
    }

    // The first edit by hand, each numbered comment one action of the user's (a key chord, a
    // click, a drag, a typed field); the exported movie's path, empty after a failure.
    QString editAndExport() {
        QString result;
        editAndExportInto(result);
        return result;
    }
    void editAndExportInto(QString &result) {
        AnnotationEditor *e = open(); // 1: the movie opened
        ASSERT_TRUE(e);
        VideoMode &m = e->videoMode();
        VideoTimelineView *tl = m.videoBar()->timeline;
        CanvasView *canvas = e->canvas();

        // 2: the sound dropped on the canvas from another program, where the playhead stands
        // (0 s, the movie just opened).
        const std::size_t soundsBefore = m.state().audioClips.size();
        EXPECT_EQ(dragFromProgram(QStringLiteral(TIMELINE_DRAG_SOURCE), {tone},
                                  canvas->mapToGlobal(canvas->rect().center()),
                                  [&] { return m.state().audioClips.size() > soundsBefore; }),
                  Qt::CopyAction);
        ASSERT_EQ(m.state().audioClips.size(), soundsBefore + 1);
        EXPECT_DOUBLE_EQ(m.state().audioClips.back().start, 0);

        // 3–6: the range 8–12 s removed with ripple, from the keyboard in the bar.
        // 3: a click on the ruler at 8 s, which also gives the bar the keys.
        const double cutStart = clickRulerAt(tl, *m.track(), 8, true);
        ASSERT_EVENTUALLY(QApplication::focusWidget() == tl, 3000);
        key("shift+alt+b"); // 4
        ASSERT_EVENTUALLY(m.baseCutStart().has_value(), 3000);
        const double cutEnd = clickRulerAt(tl, *m.track(), 12, true); // 5
        key("shift+alt+b");                                           // 6
        ASSERT_EVENTUALLY(
            std::abs(m.track()->timeline.timelineDuration() - (20 - (cutEnd - cutStart))) < 1e-6,
            5000)
            << m.track()->timeline.timelineDuration();
        settle(500);
        EXPECT_TRUE(e->window()->grab().save(gallery("video-e2e-range-removed.png")));

        // 7–10: a title typed at 2 s, Space kept by the text.
        const double titleStart = clickRulerAt(tl, *m.track(), 2, false); // 7
        canvas->setFocus();
        key("t");                                                                 // 8
        ASSERT_TRUE(clickAt(canvas, canvas->rect().center() - QPoint(200, 150))); // 9
        ASSERT_EVENTUALLY(
            canvas->textEditor().session().editor() != TextEditingSession::Editor::none, 5000);
        ASSERT_TRUE(xdo({"type", "--delay", "60", "My Title"})); // 10
        ASSERT_EVENTUALLY(canvas->textEditor().session().text() == QStringLiteral("My Title"), 5000)
            << canvas->textEditor().session().text().toStdString();
        EXPECT_FALSE(m.track()->isPlaying()) << "Space went to the text";
        EXPECT_TRUE(e->window()->grab().save(gallery("video-e2e-title-typed.png")));

        // 11: the select tool chosen, which ends the text (a click on the text itself would
        // only move its caret).
        QWidget *select = e->toolPills().pills().at(Tool::select);
        ASSERT_TRUE(clickAt(select, select->rect().center()));
        ASSERT_EVENTUALLY(
            canvas->textEditor().session().editor() == TextEditingSession::Editor::none, 5000);
        // 12: a click on the title selects it (an ended text is not selected).
        ASSERT_TRUE(clickAt(canvas, canvas->rect().center() - QPoint(200, 150) + QPoint(25, 8)));
        const auto titleIndex = [&]() -> std::optional<std::size_t> {
            const auto &list = canvas->document().annotations();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].text == QStringLiteral("My Title"))
                    return i;
            return std::nullopt;
        };
        ASSERT_TRUE(titleIndex());
        ASSERT_EVENTUALLY(canvas->document().selection() ==
                              std::set<std::int64_t>{std::int64_t(*titleIndex())},
                          3000);
        const auto title = [&]() -> const Annotation & {
            return canvas->document().annotations()[*titleIndex()];
        };
        // 13: the keyframe button, the playhead still at the title's start.
        QAbstractButton *keyButton = m.videoBar()->keyframeButton;
        ASSERT_EVENTUALLY(keyButton->isEnabled(), 3000);
        ASSERT_TRUE(clickAt(keyButton, keyButton->rect().center()));
        ASSERT_EVENTUALLY(title().animKeys.size() == 1, 3000);
        EXPECT_DOUBLE_EQ(title().animTIn, titleStart);
        EXPECT_DOUBLE_EQ(title().animKeys[0].t, titleStart);

        // 14–15: the playhead at 6 s, the title's out edge dragged to it (it snaps there).
        const double titleEnd = clickRulerAt(tl, *m.track(), 6, false); // 14
        ASSERT_EVENTUALLY(!tl->rows().empty(), 3000);
        std::optional<int> row;
        for (std::size_t i = 0; i < tl->rows().size(); ++i)
            if (tl->rows()[i].annIndex == int(*titleIndex()))
                row = int(i);
        ASSERT_TRUE(row);
        const auto extent = tl->rowRect(*row);
        const int y = int(extent.y + extent.h / 2);
        const QPoint from =
            tl->mapToGlobal(QPoint(int(std::lround(tl->xOf(title().animTOut))) - 2, y));
        const QPoint to = tl->mapToGlobal(QPoint(int(std::lround(tl->xOf(6))) + 3, y));
        ASSERT_TRUE(xdo(xdotoolDragArgs(from, to, 8, "0.2"))); // 15
        ASSERT_EVENTUALLY(std::abs(title().animTOut - titleEnd) < 1e-6, 3000) << title().animTOut;
        EXPECT_DOUBLE_EQ(title().animTIn, titleStart);

        // 16: the keyframe button again, at 6 s.
        ASSERT_TRUE(clickAt(keyButton, keyButton->rect().center()));
        ASSERT_EVENTUALLY(title().animKeys.size() == 2, 3000);
        EXPECT_DOUBLE_EQ(title().animKeys[1].t, titleEnd);
        settle(300);
        EXPECT_TRUE(e->window()->grab().save(gallery("video-e2e-before-export.png")));

        // 17–22: the export from the save menu, through its save panel and its done dialog.
        // 17: the save pill opens its menu.
        PulldownPill *save = e->savePill();
        ASSERT_TRUE(clickAt(save, save->rect().center()));
        QMenu *menu = nullptr;
        ASSERT_EVENTUALLY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) &&
                              menu->isVisible(),
                          3000);
        QAction *movieItem = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == LE(QString::fromUtf8("動画に書き出す (焼き込み)")))
                movieItem = a;
        ASSERT_TRUE(movieItem);
        settle(200);
        EXPECT_TRUE(menu->grab().save(gallery("video-e2e-save-menu.png")));
        // 18: its movie item opens the save panel; 19–22 are answered inside its event loop.
        QTimer panels;
        int panelActions = 0;
        panelStep_ = 0;
        driveExportPanels(panels, QStringLiteral("edit.mp4"), panelActions);
        ASSERT_TRUE(clickAt(menu, menu->actionGeometry(movieItem).center()));
        // The result slot is the application's: an earlier export's record stays there until
        // this one starts, which is after its save panel.
        ASSERT_EVENTUALLY(panelStep_ == 3 && VideoExports::status()["done"] == true, 600000)
            << "the panels reached step " << panelStep_;
        panels.stop();
        EXPECT_EQ(panelActions, 4);
        ASSERT_EQ(VideoExports::status()["ok"], true) << VideoExports::status().dump();
        const QString out = dir.filePath("edit.mp4");
        EXPECT_EQ(QString::fromStdString(VideoExports::status()["path"].get<std::string>()), out);
        result = out;
    }

    QTemporaryDir dir;
    QString movie, tone;
    QStringList toasts;
    QProcess wm_;
    int panelStep_ = 0; // how far the export's panels were answered
};

// The first edit: a middle range out with ripple, a title with two keyframes, a sound dropped
// in, an MP4 out through the save panel. Times are clicked on the ruler.
TEST_F(VideoModeEndToEndX, CutTitleSoundAndExportByHand) {
    const QString out = editAndExport();
    ASSERT_FALSE(out.isEmpty());
    const double duration =
        run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", out})
            .toDouble();
    EXPECT_NEAR(duration, 16.0, 1.0 / 30 + 1e-3);
    // The frames either side of the cut are the source's 239 and 360: each matches its own
    // source frame better than the neighbours.
    const QString tmp = dir.filePath("f.png");
    for (const auto &[outFrame, sourceFrame] : {std::pair{239, 239}, std::pair{240, 360}}) {
        SCOPED_TRACE("output frame " + std::to_string(outFrame));
        const QImage shown = frameOf(out, outFrame, tmp);
        ASSERT_FALSE(shown.isNull());
        int best = -1;
        double bestDb = 0;
        for (int n = sourceFrame - 2; n <= sourceFrame + 2; ++n) {
            const double db = psnr(shown, frameOf(movie, n, dir.filePath("s.png")));
            if (db > bestDb) {
                bestDb = db;
                best = n;
            }
        }
        EXPECT_EQ(best, sourceFrame) << bestDb << " dB";
    }
    // The tone is there from the first 50 ms on.
    QProcess pcm;
    pcm.start("ffmpeg", {"-loglevel", "error", "-i", out, "-t", "0.05", "-ac", "1", "-f", "s16le",
                         "-acodec", "pcm_s16le", "-"});
    ASSERT_TRUE(pcm.waitForFinished(60000));
    const QByteArray samples = pcm.readAllStandardOutput();
    ASSERT_GE(samples.size(), 2 * 1000) << "50 ms of sound";
    double energy = 0;
    const auto *s = reinterpret_cast<const qint16 *>(samples.constData());
    for (int i = 0; i < samples.size() / 2; ++i)
        energy += double(s[i]) * s[i];
    EXPECT_GT(std::sqrt(energy / (samples.size() / 2)), 1000) << "the tone from its start";
}

// The same export as a true MP4: its brand, its BT.709 tags and the source's picture kept. The
// source is what ffmpeg writes by default: untagged HD. The editor shows it as players do (BT.709
// from 720 lines up) and the export says so in its tags, so the source is compared as shown; the
// planes themselves are compared by ffmpeg's psnr filter, whatever the matrix. Frames that went
// through R'G'B' and back lost the colours that matrix puts out of gamut (planes 37/34/30 dB,
// pictures 33 dB); ffmpeg's own x264 at the writer's settings keeps planes of 43 dB and single
// pictures of 38 dB.
TEST_F(VideoModeEndToEndX, TheExportIsATrueMP4WithTheSourcesPicture) {
    const QString out = editAndExport();
    ASSERT_FALSE(out.isEmpty());
    const QString tmp = dir.filePath("f.png");
    const QString src = dir.filePath("s.png");
    for (const auto &[outFrame, sourceFrame] :
         {std::pair{0, 0}, std::pair{239, 239}, std::pair{240, 360}, std::pair{330, 450}})
        EXPECT_GE(psnr(frameOf(out, outFrame, tmp), frameOf(movie, sourceFrame, src, "bt709")), 36)
            << "output frame " << outFrame;
    // The container and colour of a true MP4.
    EXPECT_EQ(run("ffprobe", {"-v", "error", "-show_entries", "format_tags=major_brand", "-of",
                              "default=nw=1:nk=1", out}),
              QStringLiteral("isom"));
    EXPECT_EQ(run("ffprobe",
                  {"-v", "error", "-select_streams", "v:0", "-show_entries",
                   "stream=color_space,color_transfer,color_primaries", "-of", "csv=p=0", out}),
              QStringLiteral("bt709,bt709,bt709"));
    // The untouched half (output 8 … 16 s, source 12 … 20 s), every plane.
    QProcess cmp;
    cmp.setProcessChannelMode(QProcess::MergedChannels);
    cmp.start("ffmpeg", {"-v", "info", "-i", out, "-i", movie, "-lavfi",
                         "[0:v]trim=start_frame=240:end_frame=480,setpts=PTS-STARTPTS[a];"
                         "[1:v]trim=start_frame=360:end_frame=600,setpts=PTS-STARTPTS[b];"
                         "[a][b]psnr=shortest=1",
                         "-f", "null", "-"});
    ASSERT_TRUE(cmp.waitForFinished(240000));
    const QString log = QString::fromUtf8(cmp.readAll());
    const QRegularExpressionMatch m =
        QRegularExpression("PSNR y:([0-9.]+) u:([0-9.]+) v:([0-9.]+)").match(log);
    ASSERT_TRUE(m.hasMatch()) << log.toStdString();
    for (int plane = 1; plane <= 3; ++plane)
        EXPECT_GE(m.captured(plane).toDouble(), 40) << "plane "
                                                    << "yuv"[plane - 1];
}

// Undo and redo with the focus in the bar and on the canvas, then a save, a close and the
// movie opened again with its edit.
TEST_F(VideoModeEndToEndX, UndoRedoEverywhereThenSaveCloseAndReopen) {
    AnnotationEditor *e = open();
    ASSERT_TRUE(e);
    VideoMode &m = e->videoMode();
    VideoTimelineView *tl = m.videoBar()->timeline;
    const auto length = [&] { return m.track()->timeline.timelineDuration(); };
    tl->setFocus();
    ASSERT_EVENTUALLY(QApplication::focusWidget() == tl, 3000);
    m.debugVideoSeek(8);
    key("shift+alt+b");
    ASSERT_EVENTUALLY(m.baseCutStart().has_value(), 3000);
    m.debugVideoSeek(12);
    key("shift+alt+b");
    ASSERT_EVENTUALLY(std::abs(length() - 16) < 0.02, 5000)
        << length() << " " << toasts.join(" | ").toStdString();

    for (QWidget *focus : {static_cast<QWidget *>(tl), static_cast<QWidget *>(e->canvas())}) {
        SCOPED_TRACE(focus == tl ? "bar" : "canvas");
        focus->setFocus();
        ASSERT_EVENTUALLY(QApplication::focusWidget() == focus, 3000);
        key("ctrl+z");
        ASSERT_EVENTUALLY(std::abs(length() - 20) < 0.02, 5000) << length();
        key("ctrl+shift+z");
        ASSERT_EVENTUALLY(std::abs(length() - 16) < 0.02, 5000) << length();
    }
    key("ctrl+s");
    ASSERT_EVENTUALLY(!m.hasUnsavedEdits(), 5000);
    e->closeForReal();
    settle(100);

    AnnotationEditor *again = open();
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->videoMode().track()->timeline.timelineDuration(), 16, 0.02);
    EXPECT_TRUE(again->window()->grab().save(gallery("video-e2e-reopened.png")));
}

// Splits and a ripple delete from the keyboard on the real window: Ctrl+B splits the chosen clip
// at the playhead and the first part stays chosen, so a second Ctrl+B inside it splits it again;
// Shift+Del on a middle part closes the gap, and the total time says so at once, before any play.
TEST_F(VideoModeEndToEndX, SplitsAndARippleDeleteFromTheKeyboardShowAtOnce) {
    AnnotationEditor *e = open();
    ASSERT_TRUE(e);
    VideoMode &m = e->videoMode();
    VideoTimelineView *tl = m.videoBar()->timeline;
    CanvasView *canvas = e->canvas();
    ASSERT_TRUE(clickAt(tl, QPoint(int(std::lround(tl->xOf(5))), 8)));
    ASSERT_EVENTUALLY(QApplication::focusWidget() == tl, 3000);
    ASSERT_EVENTUALLY(!tl->rows().empty(), 3000);
    const int clip = tl->rows().front().annIndex;
    ASSERT_GE(clip, 0) << "a movie opened from a file is a clip";
    canvas->document().setSelection({std::int64_t(clip)}); // its bar clicked
    const auto spans = [&] {
        std::vector<std::pair<double, double>> out;
        for (const Annotation &a : canvas->document().annotations())
            out.emplace_back(a.animTIn, a.animTOut);
        std::sort(out.begin(), out.end());
        return out;
    };
    using Spans = std::vector<std::pair<double, double>>;
    m.debugVideoSeek(5);
    key("ctrl+b");
    ASSERT_EVENTUALLY(spans() == (Spans{{0, 5}, {5, 20}}), 3000)
        << toasts.join(" | ").toStdString();
    m.debugVideoSeek(3);
    key("ctrl+b");
    ASSERT_EVENTUALLY(spans() == (Spans{{0, 3}, {3, 5}, {5, 20}}), 3000)
        << toasts.join(" | ").toStdString();
    // The middle part chosen (its bar clicked), the playhead in the last one.
    const auto &list = canvas->document().annotations();
    const auto middle =
        std::find_if(list.begin(), list.end(), [](const Annotation &a) { return a.animTIn == 3; });
    ASSERT_NE(middle, list.end());
    canvas->document().setSelection({std::int64_t(middle - list.begin())});
    m.debugVideoSeek(7);
    settle(200);
    key("shift+Delete");
    ASSERT_EVENTUALLY(std::abs(m.track()->timeline.timelineDuration() - 18) < 0.02, 3000)
        << m.track()->timeline.timelineDuration();
    EXPECT_EQ(spans(), (Spans{{0, 3}, {3, 18}}));
    settle(100);
    EXPECT_TRUE(m.videoBar()->timecodeLabel->text().endsWith(QStringLiteral("/ 00:18.00")))
        << m.videoBar()->timecodeLabel->text().toStdString();
    // The later part's source moved up by the removed 2 s: at 7 s the canvas shows source 9 s.
    const auto &parts = canvas->document().annotations();
    const auto later = std::find_if(parts.begin(), parts.end(),
                                    [](const Annotation &a) { return a.animTIn == 3; });
    ASSERT_NE(later, parts.end());
    EXPECT_DOUBLE_EQ(later->videoSrcIn, 5);
    settle(1000);
    EXPECT_TRUE(e->window()->grab().save(gallery("video-e2e-ripple-deleted.png")));
}

} // namespace
} // namespace pictavo::test
