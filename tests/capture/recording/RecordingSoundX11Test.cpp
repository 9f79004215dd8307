// A recording's sound track from a real PulseAudio server of the test's own: a 440 Hz tone
// played into a null sink is recorded from its monitor as AAC, and a server that does not
// answer gives a silent movie and a toast. Runs on the xcb platform and skips elsewhere.
#include "capture/recording/Recorder.h"

#include "../../kit/SourceLanguage.h"
#include "../X11TestSupport.h"
#include "EventuallyTrue.h"
#include "capture/CaptureEngine.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/geometry/Geometry.h"
#include "platform/ScreenSpace.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Gives both output channels as one text, because ffmpeg and ffprobe report on either. The exit
// code is not looked at: callers judge a run by the text, which is empty if the program could not
// start.
QString soundTestRun(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Records 2 s of a small area with the live stream and gives the movie (none on failure).
std::optional<std::filesystem::path> recordTwoSeconds(std::vector<QString> &toasts) {
    std::optional<std::filesystem::path> movie;
    Recorder::Hooks hooks = Recorder::Hooks::live();
    hooks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    hooks.deliver = [&](const std::filesystem::path &url, bool) { movie = url; };
    // The overlays have no part in a sound test, so both hooks do nothing.
    hooks.startOverlays = hooks.stopOverlays = [] {};
    Recorder::shared().setHooks(hooks);
    Recorder::shared().start(
        ScreenSpace::toScreen(QRectF(10, 10, 64, 64), Geometry::primaryScreenHeight()), false);
    // Waits with the event loop running, so calls queued to the main thread are still served
    // during the recording.
    QTest::qWait(2000);
    Recorder::shared().stop();
    // The result is not checked here: on a timeout `movie` stays empty, and the caller's assertion
    // fails on it.
    test::eventuallyTrue([&] { return movie.has_value(); }, 8000);
    return movie;
}

} // namespace

TEST(RecordingSoundX11, SystemSoundIsRecordedAsAacAndAMissingServerGivesASilentMovie) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    // The toast compared at the end is the Japanese text.
    const test::SourceLanguage japanese;
    CaptureEngine::setContentSourceForTesting({});
    Recorder::shared().resetForTesting();
    QTemporaryDir dir;
    const QString socket = dir.filePath("native");
    QProcess server;
    // Home and runtime directories inside the temporary one keep this server's files apart from
    // those of a server the user runs.
    server.setProcessEnvironment([&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_RUNTIME_DIR", dir.path());
        return env;
    }());
    // `-n` skips the default script, so only the two modules named here are loaded. Without
    // daemonizing, the server stays this QProcess's own child and `kill()` ends it; the idle time
    // of -1 keeps it up while no client is connected.
    server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                                "-L", "module-null-sink sink_name=tone", "-L",
                                "module-native-protocol-unix socket=" + socket});
    ASSERT_TRUE(server.waitForStarted(5000));
    // Set in this process, so the recorder sees it and the pactl and paplay children inherit it.
    qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
    // A started process may not have its socket yet; pactl prints "Server String" only once it has
    // connected.
    ASSERT_TRUE(test::eventuallyTrue(
        [&] { return soundTestRun("pactl", {"info"}).contains("Server String"); }, 10000));
    soundTestRun("pactl", {"set-default-sink", "tone"});
    const QString wav = dir.filePath("tone.wav");
    // Eight seconds outlast the 0.3 s lead and the 2 s recording, so the tone does not end midway.
    soundTestRun("ffmpeg", {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=8",
                            "-ar", "48000", "-ac", "2", wav});
    QProcess player;
    player.start("paplay", {"--device=tone", wav});
    QTest::qWait(300);

    Settings::shared().setBool(SettingsKeys::recordSystemAudio.key, true);
    std::vector<QString> toasts;
    const auto movie = recordTwoSeconds(toasts);
    ASSERT_TRUE(movie);
    EXPECT_TRUE(toasts.empty());
    const QString file = QString::fromStdString(movie->string());
    EXPECT_TRUE(soundTestRun("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                         "stream=codec_name", "-of", "default=nw=1:nk=1", file})
                    .contains("aac"));
    // No `-v error` here: volumedetect writes its result at the info level, to standard error.
    const QString volume = soundTestRun(
        "ffmpeg", {"-i", file, "-map", "0:a", "-af", "volumedetect", "-f", "null", "-"});
    const auto at = volume.indexOf("mean_volume: ");
    ASSERT_GE(at, 0) << volume.toStdString();
    // 13 is the length of "mean_volume: ", so "mean_volume: -21.1 dB" gives -21.1. Digital silence
    // lies far below -40 dB, so an empty sound track fails.
    EXPECT_GT(volume.mid(at + 13).section(' ', 0, 0).toDouble(), -40.0) << volume.toStdString();
    std::filesystem::remove(*movie);
    player.kill();
    player.waitForFinished();
    server.kill();
    server.waitForFinished();

    // No server where PULSE_SERVER points: pictures only, and the user is told.
    qputenv("PULSE_SERVER", ("unix:" + dir.filePath("nobody")).toUtf8());
    toasts.clear();
    const auto silent = recordTwoSeconds(toasts);
    ASSERT_TRUE(silent);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QStringLiteral("音声サーバーに接続できないため、音声なしで録画します"));
    // Every stream prints one line, so exactly "video" means a single picture stream and no sound
    // track.
    const QString streams =
        soundTestRun("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type", "-of",
                                 "default=nw=1:nk=1", QString::fromStdString(silent->string())});
    EXPECT_EQ(streams.trimmed(), "video");
    std::filesystem::remove(*silent);
    // The environment and the settings outlive this test within the process, so both are put back.
    qunsetenv("PULSE_SERVER");
    Settings::shared().setBool(SettingsKeys::recordSystemAudio.key, false);
    Recorder::shared().resetForTesting();
}
