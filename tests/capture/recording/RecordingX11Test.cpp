// Recording the real X display: a movie of a known window, checked with ffprobe and ffmpeg; and
// the overlays a recording shows, driven with xdotool and grabbed to PNG. Runs on the xcb
// platform (the `.xcb` ctest entries) and skips elsewhere.
#include "capture/recording/Recorder.h"

#include "../../kit/SourceLanguage.h"
#include "../X11TestSupport.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"
#include "capture/CaptureEngine.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/recording/ClickHighlighter.h"
#include "capture/recording/KeystrokeHUD.h"
#include "capture/recording/ScreenRecording.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenSpace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace pictavo;

namespace {

QString recordingRun(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Keeps a grab of this file to be looked at.
void keepRecordingGrab(const QImage &grab, const char *name) {
    test::saveLookGrab(grab, QStringLiteral("RecordingX11"), QLatin1String(name));
}

QImage recordingRootCrop(const QRect &r) {
    const auto png = test::runProgram(
        "import", {"-window", "root", "-crop",
                   QString("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y()),
                   "+repage", "png:-"});
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

} // namespace

// Run with QT_SCALE_FACTOR=2: 101.5 × 57.3 points are 203 × 115 root pixels, recorded at
// 202 × 114.
TEST(RecordingX11, AreaAtScaleTwoIsAThreeSecondH264MovieOfTheWindowInTheLibrary) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    const test::SourceLanguage japanese;
    CaptureEngine::setContentSourceForTesting({});
    CaptureCoordinator::shared().resetForTesting();
    Recorder::shared().resetForTesting();
    const double scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QColor colour(30, 160, 90);
    QImage fill(400, 300, QImage::Format_RGB32);
    fill.fill(colour);
    const test::PatternWindow window(QRect(100, 100, 400, 300), fill);
    QTest::qWait(300);
    Settings::shared().setBool(SettingsKeys::showCursorInRecording.key, false);
    Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, false);
    Settings::shared().setInt(SettingsKeys::videoFPS.key, 30);
    std::filesystem::create_directories(ImageSaver::directory());
    std::vector<QString> toasts;
    std::vector<nlohmann::json> exports;
    auto &hooks = CaptureFlowHooks::shared();
    hooks = CaptureFlowHooks{};
    hooks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    hooks.recordUsage = [&](const std::string &n, const nlohmann::json &p) {
        if (n == "export.result")
            exports.push_back(p);
    };
    Recorder::Hooks recorderHooks = Recorder::Hooks::live();
    recorderHooks.toast = hooks.toast;
    recorderHooks.deliver = [](const std::filesystem::path &movie, bool gif) {
        CaptureCoordinator::shared().recordingFinished(movie, gif);
    };
    Recorder::shared().setHooks(recorderHooks);

    // 120 root pixels in, inside the window.
    const QRectF display(120 / scale, 120 / scale, 101.5, 57.3);
    // The movie lasts as long as the recording ran, however long a busy machine took to stop
    // it: its length is checked against the time between the start and the stop, measured on
    // both sides of each.
    QElapsedTimer sinceBeforeStart;
    sinceBeforeStart.start();
    Recorder::shared().start(ScreenSpace::toScreen(display, Geometry::primaryScreenHeight()),
                             false);
    QElapsedTimer sinceStarted;
    sinceStarted.start();
    ASSERT_TRUE(Recorder::shared().isRecording());
    QTest::qWait(3000);
    const double ranAtLeast = double(sinceStarted.elapsed()) / 1000.0;
    Recorder::shared().stop();
    const double ranAtMost = double(sinceBeforeStart.elapsed()) / 1000.0;
    ASSERT_TRUE(test::eventuallyTrue([&] { return !exports.empty(); }, 8000));
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QStringLiteral("録画を保存しました"));
    // MPEG-4 unless the recording settings chose QuickTime.
    EXPECT_EQ(exports[0], (nlohmann::json{{"format", "mp4"}, {"ok", true}}));

    std::filesystem::path newest;
    for (const auto &e : std::filesystem::directory_iterator(ImageSaver::directory()))
        if (e.path().extension() == ".mp4" &&
            (newest.empty() ||
             std::filesystem::last_write_time(e) > std::filesystem::last_write_time(newest)))
            newest = e.path();
    ASSERT_FALSE(newest.empty());
    const QString file = QString::fromStdString(newest.string());
    const QString probe =
        recordingRun("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                 "stream=codec_name,pix_fmt,width,height,avg_frame_rate:format="
                                 "format_name,duration",
                                 "-of", "default=nw=1", file});
    EXPECT_TRUE(probe.contains("codec_name=h264")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("pix_fmt=yuv420p")) << probe.toStdString();
    if (scale == 2) {
        EXPECT_TRUE(probe.contains("width=202")) << probe.toStdString();
        EXPECT_TRUE(probe.contains("height=114")) << probe.toStdString();
    }
    EXPECT_TRUE(probe.contains("format_name=mov")) << probe.toStdString();
    EXPECT_EQ(recordingRun("ffprobe", {"-v", "error", "-show_entries", "format_tags=major_brand",
                                       "-of", "default=nw=1:nk=1", file})
                  .trimmed(),
              QStringLiteral("isom"));
    const double seconds = probe.section("duration=", 1).section('\n', 0, 0).toDouble();
    // A frame's worth either side (its first frame is taken as it starts, its last one lasts a
    // frame).
    EXPECT_GE(seconds, ranAtLeast - 0.2) << probe.toStdString();
    EXPECT_LE(seconds, ranAtMost + 0.2) << probe.toStdString();
    const QString rate = probe.section("avg_frame_rate=", 1).section('\n', 0, 0);
    const double fps = rate.section('/', 0, 0).toDouble() / rate.section('/', 1, 1).toDouble();
    EXPECT_NEAR(fps, 30, 2) << rate.toStdString();
    QProcess decode;
    decode.start("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"});
    decode.waitForFinished(60000);
    EXPECT_EQ(decode.readAllStandardError(), QByteArray());
    // The picture at 1.5 s, one pixel near its middle.
    QProcess frame;
    frame.start("ffmpeg",
                {"-v", "error", "-ss", "1.5", "-i", file, "-frames:v", "1", "-vf",
                 "format=rgb24,crop=1:1:100:57", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    frame.waitForFinished(60000);
    const QByteArray rgb = frame.readAllStandardOutput();
    ASSERT_EQ(rgb.size(), 3);
    EXPECT_NEAR(quint8(rgb[0]), colour.red(), 10);
    EXPECT_NEAR(quint8(rgb[1]), colour.green(), 10);
    EXPECT_NEAR(quint8(rgb[2]), colour.blue(), 10);
    std::filesystem::remove(newest);
    Recorder::shared().resetForTesting();
    Settings::shared().setBool(SettingsKeys::showCursorInRecording.key, true);
    hooks = CaptureFlowHooks{};
}

// A real recording whose finish report is held back past the 6 s wait: the forced finish
// delivers the movie once (libavformat reads it with a duration), and the report arriving after
// it from the finishing thread delivers nothing more. Start, capture, encoder, finishing and main
// threads all meet here, which is what scripts/tsan-recording runs it for.
TEST(RecordingX11, AFinishReportHeldPastTheWaitIsForcedOnceAndTheLateReportIgnored) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    CaptureEngine::setContentSourceForTesting({});
    Recorder::shared().resetForTesting();
    Settings::shared().setInt(SettingsKeys::videoFPS.key, 30);
    std::vector<std::pair<std::filesystem::path, bool>> delivered;
    std::vector<QString> toasts;
    std::atomic<bool> lateReportSent{false};
    Recorder::Hooks hooks = Recorder::Hooks::live();
    hooks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    hooks.deliver = [&](const std::filesystem::path &movie, bool gif) {
        delivered.emplace_back(movie, gif);
    };
    hooks.startStream = [&](const RecordingConfig &config, RecordingEvents events) {
        RecordingEvents held = events;
        // The finishing thread itself is held back, as a slow disk would hold the writer.
        held.finished = [&, finished = events.finished] {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(int(1000 * Recorder::finishTimeoutSeconds) + 1000));
            finished();
            lateReportSent = true;
        };
        return ScreenRecording::start(config, std::move(held));
    };
    Recorder::shared().setHooks(hooks);

    Recorder::shared().start(QRectF(40, 40, 200, 120), false);
    ASSERT_TRUE(Recorder::shared().isRecording());
    QTest::qWait(1000);
    Recorder::shared().stop();
    ASSERT_TRUE(test::eventuallyTrue([&] { return !delivered.empty(); }, 9000));
    EXPECT_EQ(Recorder::shared().pendingCount(), 0u);
    ASSERT_TRUE(test::eventuallyTrue([&] { return lateReportSent.load(); }, 5000));
    QTest::qWait(300); // the late report's call on the main thread
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(toasts.empty());
    for (const auto &[movie, gif] : delivered)
        std::filesystem::remove(movie);
    Recorder::shared().resetForTesting();
}

TEST(RecordingX11, AClickShowsOneRippleCentredOnThePointerForHalfASecond) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    ClickHighlighter::shared().start();
    ClickHighlighter::shared().start(); // subscribes once: one ripple a click
    ASSERT_TRUE(ClickHighlighter::shared().isRunning());
    const auto ripples = [] {
        std::vector<QWidget *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->size() == QSize(56, 56))
                out.push_back(w);
        return out;
    };
    test::runProgram("xdotool", {"mousemove", "300", "260"});
    QTest::qWait(100);
    test::runProgram("xdotool", {"click", "1"});
    ASSERT_TRUE(test::eventuallyTrue([&] { return !ripples().empty(); }, 2000));
    QTest::qWait(80);
    EXPECT_EQ(ripples().size(), 1u);
    EXPECT_EQ(ripples()[0]->geometry(), QRect(272, 232, 56, 56));
    const QString tree = recordingRun("xwininfo", {"-root", "-tree"});
    EXPECT_TRUE(tree.contains("56x56+272+232")) << tree.toStdString();
    const QImage grab = recordingRootCrop(QRect(252, 212, 96, 96));
    ASSERT_FALSE(grab.isNull());
    keepRecordingGrab(grab.scaled(384, 384), "recording-ripple");
    // Blue at the ring, fading.
    const QColor ring = grab.pixelColor(48, 48 - 10);
    EXPECT_GT(ring.blue(), ring.red());
    QTest::qWait(600);
    EXPECT_TRUE(ripples().empty());
    ClickHighlighter::shared().stop();
    EXPECT_FALSE(ClickHighlighter::shared().isRunning());
    test::runProgram("xdotool", {"click", "1"});
    QTest::qWait(200);
    EXPECT_TRUE(ripples().empty());
}

TEST(RecordingX11, TypedCombinationsShowInTheCapsuleWhichFadesAfterTheLastKey) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    KeystrokeHUD &hud = KeystrokeHUD::shared();
    hud.start();
    hud.start();
    const struct {
        const char *keys;
        const char *text;
    } cases[] = {{"ctrl+shift+s", "⇧ ⌘ S"},
                 {"Escape", "esc"},
                 {"alt+ctrl+t", "⌥ ⌘ T"},
                 {"super+Left", "⌃ ←"}};
    const auto label = [&] {
        QLabel *l = hud.panel() ? hud.panel()->findChild<QLabel *>() : nullptr;
        return l ? l->text() : QString();
    };
    for (const auto &c : cases) {
        test::runProgram("xdotool", {"key", c.keys});
        ASSERT_TRUE(
            test::eventuallyTrue([&] { return label() == QString::fromUtf8(c.text); }, 3000))
            << c.keys << " gave " << label().toStdString();
        EXPECT_GE(hud.panel()->width(), KeystrokeHUD::minWidth) << c.keys;
        EXPECT_EQ(hud.panelOpacity(), 1.0);
        const QRect frame = hud.panel()->geometry();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
        EXPECT_EQ(frame.bottom(), screen.bottom() - 48);
        if (QString(c.keys) == "ctrl+shift+s") {
            QTest::qWait(50);
            const QImage grab = recordingRootCrop(frame.adjusted(-10, -10, 10, 10));
            keepRecordingGrab(grab.scaled(grab.size() * 3), "recording-keys");
        }
        if (QString(c.keys) == "Escape") {
            QTest::qWait(50);
            keepRecordingGrab(recordingRootCrop(frame.adjusted(-10, -10, 10, 10)),
                              "recording-keys-esc");
            EXPECT_EQ(hud.panel()->width(), KeystrokeHUD::minWidth);
        }
    }
    // Still shown until 1 s after the last key, then faded out. The check of the shown state
    // only counts while that second has surely not passed (a loaded machine may wake us late),
    // and the fade is waited for rather than timed.
    QElapsedTimer sinceLastKey;
    sinceLastKey.start();
    while (sinceLastKey.elapsed() < 600)
        QTest::qWait(20);
    const double shownOpacity = hud.panelOpacity();
    if (sinceLastKey.elapsed() < 700) {
        EXPECT_EQ(shownOpacity, 1.0);
    }
    EXPECT_TRUE(test::eventuallyTrue([&] { return hud.panelOpacity() == 0.0; }, 5000))
        << "opacity " << hud.panelOpacity();
    hud.stop();
    EXPECT_EQ(hud.panel(), nullptr);
    test::runProgram("xdotool", {"key", "a"});
    QTest::qWait(300);
    EXPECT_EQ(hud.panel(), nullptr);
}
