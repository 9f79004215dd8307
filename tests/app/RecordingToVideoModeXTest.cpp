// A first recording as a user makes one, on the real X server under a window manager, with the
// program's own wiring: the recording toggled as the tray's item and the shortcut toggle it, the
// area dragged with xdotool while a tone plays into a PulseAudio server of the test's own, the
// recording stopped; the quick-access card that comes is clicked with xdotool, and the movie
// opens in the editor's video mode with its clip, its length and its sound. Each step is grabbed
// (PICTAVO_GRAB_DIR, else a folder of the test process's own) to be looked at.
#include "../editor/window/EditorWindowFixture.h"
#include "LookGrab.h"

#include "EventuallyTrue.h"
#include "PrivateSoundServer.h"
#include "app/CaptureWiring.h"
#include "app/shell/ShellActions.h"
#include "app/shell/ShellWiring.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/recording/Recorder.h"
#include "editor/video/VideoBar.h"
#include "editor/video/VideoMode.h"
#include "foundation/SettingsKeys.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/HoverThumbnailView.h"
#include "panels/QuickAccessOverlay.h"
#include "panels/QuickAccessOverlayHooks.h"
#include "video/playback/VideoTrack.h"
#include "video/timeline/VideoTimelineView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pictavo::test {
namespace {

QString galleryPath(const char *name) {
    return (test::lookGrabFolderOrScratch(QStringLiteral("RecordingToVideoModeX"))) +
           QLatin1Char('/') + QLatin1String(name);
}

bool saveScreen(const char *name) {
    return QGuiApplication::primaryScreen()->grabWindow(0).save(galleryPath(name));
}

bool xdo(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(15000) && p.exitCode() == 0;
}

// Bands of colour with a moving-free pattern: what the area records.
QImage stripes(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor colours[] = {QColor(220, 40, 40), QColor(40, 170, 60), QColor(40, 80, 220),
                              QColor(240, 200, 30)};
    for (int i = 0; i < 4; ++i)
        p.fillRect(QRect(i * size.width() / 4, 0, size.width() / 4 + 1, size.height()), colours[i]);
    return image;
}

// The movie's sound as ffmpeg decodes it: mono 16-bit samples at `rate`.
std::vector<qint16> decodedSound(const QString &movie, int rate) {
    QProcess p;
    p.start("ffmpeg", {"-v", "error", "-i", movie, "-vn", "-ac", "1", "-ar", QString::number(rate),
                       "-f", "s16le", "-acodec", "pcm_s16le", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    const QByteArray bytes = p.readAllStandardOutput();
    std::vector<qint16> samples(std::size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

// Root mean square of samples [from, to).
double rms(const std::vector<qint16> &s, std::size_t from, std::size_t to) {
    double sum = 0;
    to = std::min(to, s.size());
    for (std::size_t i = from; i < to; ++i)
        sum += double(s[i]) * s[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// The tone played all through the recording is heard from the movie's first frame to its last:
// the sound is as long as the picture (within two frames) and loud in its first and last 100 ms.
void expectSoundCoversThePicture(const QString &movie) {
    const auto streamDuration = [&](const char *stream) {
        return run("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries",
                               "stream=duration", "-of", "csv=p=0", movie})
            .toDouble();
    };
    const double picture = streamDuration("v:0");
    const double sound = streamDuration("a:0");
    EXPECT_NEAR(sound, picture, 2.0 / 30) << "picture " << picture << " s, sound " << sound << " s";
    constexpr int rate = 48000;
    const std::vector<qint16> decoded = decodedSound(movie, rate);
    EXPECT_NEAR(double(decoded.size()) / rate, picture, 2.0 / 30) << "decoded sound";
    const std::size_t tenth = rate / 10;
    const auto last = std::size_t(std::llround(picture * rate));
    ASSERT_GE(decoded.size(), last) << "the decoded sound ends before the picture";
    // The tone is played at an eighth of full scale: about 2900 in 16 bits, sine RMS.
    EXPECT_GT(rms(decoded, 0, tenth), 1500) << "the first 100 ms are silent";
    EXPECT_GT(rms(decoded, last - tenth, last), 1500) << "the last 100 ms are silent";
}

class RecordingToVideoModeX : public EditorWindowManagerTest {
protected:
    void SetUp() override {
        EditorWindowManagerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char *tool : {"xdotool", "ffprobe", "paplay", "pactl", "pulseaudio"})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing";
        ASSERT_TRUE(dir.isValid());
        Settings &s = Settings::shared();
        // The library of the test's own: the recording lands there.
        const std::filesystem::path library = dir.filePath("library").toStdString();
        std::filesystem::create_directories(library);
        s.setString(SettingsKeys::exportDirectory, library.string());
        s.setBool(SettingsKeys::recordSystemAudio.key, true);
        s.setBool(SettingsKeys::showOverlayAfterCapture.key, true);
        s.setBool(SettingsKeys::openEditorAfterCapture.key, false);
        s.setBool(SettingsKeys::freezeScreen.key, false);
        s.setInt(SettingsKeys::videoFPS.key, 30);
        CaptureCoordinator::shared().resetForTesting();
        Recorder::shared().resetForTesting();
        CaptureWiring::installCaptureFlowHooks();
        ShellWiring::installHooks();
        CaptureFlowHooks::shared().toast = [this](const QString &m, double) { toasts << m; };
        CaptureFlowHooks::shared().playCaptureSound = [] {};
    }
    void TearDown() override {
        for (QuickAccessOverlay *card : std::vector(QuickAccessOverlay::stack()))
            card->dismiss(false, false);
        if (Recorder::shared().isRecording())
            Recorder::shared().stop();
        Recorder::shared().resetForTesting();
        CaptureFlowHooks::shared() = CaptureFlowHooks{};
        QuickAccessOverlayHooks::shared() = QuickAccessOverlayHooks{};
        HotKeyCenterActions::install({});
        Settings &s = Settings::shared();
        s.setBool(SettingsKeys::recordSystemAudio.key, false);
        qunsetenv("PULSE_SERVER");
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(3000);
        }
        EditorWindowManagerTest::TearDown();
    }

    QTemporaryDir dir;
    QStringList toasts;
    QProcess player;
};

TEST_F(RecordingToVideoModeX, AnAreaRecordedWithSoundOpensFromItsCardInVideoMode) {
    // The sound: a tone played into the test's own server, whose sink the recording listens to.
    PrivateSoundServer sound;
    ASSERT_TRUE(sound.started());
    ASSERT_EVENTUALLY(sound.answers(), 10000);
    qputenv("PULSE_SERVER", sound.address().toUtf8());
    const QString wav = dir.filePath("tone.wav");
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                           "sine=frequency=440:duration=20", "-ar", "48000", "-ac",
                                           "2", wav}),
              0);
    player.setProcessEnvironment(sound.clientEnvironment());
    player.start("paplay", {"--device=pictavo_test", wav});
    ASSERT_TRUE(player.waitForStarted(5000));

    // What the area shows: a window of colour bands the window manager leaves alone.
    QLabel scene;
    scene.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    scene.setPixmap(QPixmap::fromImage(stripes({480, 320})));
    scene.setGeometry(300, 200, 480, 320);
    scene.show();
    ASSERT_EVENTUALLY(scene.isVisible(), 3000);
    settle(300);

    // Record: the toggle opens the area selection, the area is dragged over the bands.
    ASSERT_TRUE(ShellActions::shared().toggleRecording);
    ShellActions::shared().toggleRecording(false);
    ASSERT_EVENTUALLY(CaptureCoordinator::shared().session() != nullptr, 5000);
    settle(300);
    // The movie lasts as long as the recording ran, however long a busy machine took: its
    // length is checked against the time from the drag (before the start) and from the moment
    // the recording was seen running (after it) to the stop.
    QElapsedTimer sinceTheDrag;
    sinceTheDrag.start();
    ASSERT_TRUE(xdo({"mousemove", "340", "240", "sleep", "0.2", "mousedown", "1", "mousemove",
                     "500", "340", "mousemove", "660", "440", "sleep", "0.2", "mouseup", "1"}));
    ASSERT_EVENTUALLY(Recorder::shared().isRecording(), 5000) << toasts.join(" | ").toStdString();
    QElapsedTimer sinceSeenRecording;
    sinceSeenRecording.start();
    EXPECT_TRUE(saveScreen("recording-to-video-1-recording.png"));
    QTest::qWait(2500);
    const double ranAtLeast = double(sinceSeenRecording.elapsed()) / 1000.0;
    ShellActions::shared().toggleRecording(false); // the same item stops it
    const double ranAtMost = double(sinceTheDrag.elapsed()) / 1000.0;
    ASSERT_EVENTUALLY(!QuickAccessOverlay::stack().empty(), 20000)
        << toasts.join(" | ").toStdString();
    EXPECT_FALSE(Recorder::shared().isRecording());

    // The card: the movie's first picture, the movie kept as its file.
    QuickAccessOverlay *card = QuickAccessOverlay::stack().back();
    ASSERT_TRUE(card->image().sourceURL);
    const std::filesystem::path movie = *card->image().sourceURL;
    EXPECT_EQ(movie.extension(), ".mp4");
    EXPECT_EQ(movie.parent_path(), std::filesystem::path(dir.filePath("library").toStdString()));
    EXPECT_TRUE(std::filesystem::exists(movie));
    ASSERT_EVENTUALLY(card->panel()->isVisible(), 5000);
    settle(500); // the card's slide in
    EXPECT_TRUE(saveScreen("recording-to-video-2-card.png"));
    const QString file = QString::fromStdString(movie.string());
    const double seconds =
        run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file})
            .toDouble();
    EXPECT_GE(seconds, ranAtLeast - 0.2);
    EXPECT_LE(seconds, ranAtMost + 0.2);
    EXPECT_EQ(run("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                              "stream=codec_type", "-of", "csv=p=0", file}),
              QStringLiteral("audio"));
    expectSoundCoversThePicture(file);

    // A click on the card's picture opens the movie in video mode.
    QWidget *thumb = card->view()->thumbBox();
    const QPoint at = thumb->mapToGlobal(thumb->rect().center());
    ASSERT_TRUE(xdo({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()),
                     "sleep", "0.2", "click", "1"}));
    ASSERT_EVENTUALLY(AnnotationEditor::debugCurrent() != nullptr, 10000);
    AnnotationEditor *editor = AnnotationEditor::debugCurrent();
    VideoMode &mode = editor->videoMode();
    std::optional<bool> ready;
    mode.awaitVideoReady(30, [&](bool r) { ready = r; });
    ASSERT_EVENTUALLY(ready.has_value(), 32000);
    ASSERT_TRUE(*ready);
    ASSERT_TRUE(mode.track());
    EXPECT_EQ(mode.track()->url, movie);
    EXPECT_TRUE(QuickAccessOverlay::stack().empty()) << "the card goes once it is used";

    // The timeline holds the movie as its clip, the whole recording long, with its sound: the
    // clip's sound row and its waveform, which is not silent.
    const double length = mode.track()->timeline.timelineDuration();
    EXPECT_NEAR(length, seconds, 0.05);
    VideoTimelineView *timeline = mode.videoBar()->timeline;
    ASSERT_EVENTUALLY(!timeline->rows().empty(), 5000);
    const auto clip =
        std::find_if(timeline->rows().begin(), timeline->rows().end(), [&](const auto &r) {
            if (r.annIndex == -1)
                return true; // the base row: the movie itself
            const auto &list = editor->canvas()->document().annotations();
            return r.annIndex >= 0 && std::size_t(r.annIndex) < list.size() &&
                   list[std::size_t(r.annIndex)].videoObjectPath == file;
        });
    ASSERT_NE(clip, timeline->rows().end()) << "no row shows the movie";
    EXPECT_NEAR(clip->tIn, 0, 0.05);
    const double clipOut = clip->tOut < 0 ? length : clip->tOut;
    EXPECT_NEAR(clipOut, seconds, 0.05);
    const auto loudest = [&] {
        float peak = 0;
        for (const auto &row : timeline->audioRows())
            for (float p : row.peaks)
                peak = std::max(peak, p);
        for (float p : timeline->basePeaks)
            peak = std::max(peak, p);
        return peak;
    };
    ASSERT_EVENTUALLY(loudest() > 0.05f, 20000) << "the recording's sound is not on the timeline";
    settle(500);
    EXPECT_TRUE(editor->window()->grab().save(galleryPath("recording-to-video-3-video-mode.png")));
}

} // namespace
} // namespace pictavo::test
