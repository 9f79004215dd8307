// Recording a Wayland desktop through the ScreenCast portal and PipeWire, inside
// tests/wayland/wayland-session.
//
// RecordingWaylandShare: a desktop that shares a screen whose colour changes every second, on a
// bus of the test's own (run under dbus-run-session): the ScreenCast portal is scripted (its
// PipeWire socket a real one to the session's daemon) and the screen is a PipeWire video source
// in BGRx memfd buffers, as a wlroots desktop sends them. The real recorder records it, is
// stopped as the tray stops it, and the movie or GIF in the library is read back with ffprobe
// and ffmpeg. (Debian 12's xdg-desktop-portal-wlr 0.7 refuses every screen share on a
// compositor that offers screencopy no DMA-BUF format, as a headless sway without a render node
// does: the session's own portal cannot share here.)
//
// RecordingWaylandDecline: the session's real portals, started with `--screencast decline`: the
// tray's recording opens the selection, the desktop declines the share, and the user sees one
// toast, nothing in the library, no overlay left.
#include "ColourScreenStream.h"
#include "EventuallyTrue.h"
#include "FakeScreenCastPortal.h"
#include "TestEnvironment.h"
#include "WaylandTestMain.h"
#include "capture/CaptureEngine.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/SelectionSession.h"
#include "capture/recording/PipeWireFrameSource.h"
#include "capture/recording/Recorder.h"
#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/geometry/Geometry.h"
#include "platform/Defaults.h"
#include "platform/MovieContainer.h"
#include "platform/ScreenSpace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <unistd.h>

using namespace pictavo;

namespace {

// Distinct for H.264's chroma and for a GIF's palette alike.
const QColor kColours[] = {QColor(220, 30, 30),  QColor(30, 200, 60),  QColor(30, 60, 220),
                           QColor(230, 210, 40), QColor(200, 40, 200), QColor(40, 200, 210),
                           QColor(240, 240, 240)};
constexpr int kSeconds = 5;

QString run(const QString &program, const QStringList &args, QByteArray *out = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    const QByteArray stdoutBytes = p.readAllStandardOutput();
    if (out)
        *out = stdoutBytes;
    return QString::fromUtf8(stdoutBytes + p.readAllStandardError());
}

std::set<std::filesystem::path> libraryFiles() {
    std::set<std::filesystem::path> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(ImageSaver::directory(), ec))
        out.insert(e.path());
    return out;
}

std::set<std::filesystem::path> leftMovies() {
    std::set<std::filesystem::path> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(QDir::tempPath().toStdString(), ec))
        if (e.path().filename().string().rfind("Pictavo-", 0) == 0)
            out.insert(e.path());
    return out;
}

// The colour of the movie's or GIF's picture at `seconds`, one pixel near its middle.
std::optional<QColor> colourAt(const QString &file, double seconds, QSize size) {
    QByteArray rgb;
    run("ffmpeg",
        {"-v", "error", "-ss", QString::number(seconds, 'f', 3), "-i", file, "-frames:v", "1",
         "-vf", QString("format=rgb24,crop=1:1:%1:%2").arg(size.width() / 2).arg(size.height() / 2),
         "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
        &rgb);
    if (rgb.size() != 3)
        return std::nullopt;
    return QColor(quint8(rgb[0]), quint8(rgb[1]), quint8(rgb[2]));
}

int nearestColour(const QColor &c) {
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < int(std::size(kColours)); ++i) {
        const int dr = c.red() - kColours[i].red(), dg = c.green() - kColours[i].green(),
                  db = c.blue() - kColours[i].blue();
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return bestDistance < 40 * 40 * 3 ? best : -1;
}

// The program's diagnostic log of this run, to say why when a recording did not happen.
std::string diagnosticLog() {
    const QDir logs(QDir::homePath() + "/.local/state/Pictavo/Logs");
    std::string out;
    for (const QString &name : logs.entryList(QDir::Files)) {
        QFile f(logs.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            out += f.readAll().right(4000).toStdString();
    }
    return out;
}

// A window over the whole output whose colour is set by the test.
class ColourWindow : public QWidget {
public:
    ColourWindow() {
        setAutoFillBackground(true);
        paint(kColours[0]);
        showFullScreen();
    }
    void paint(const QColor &c) {
        QPalette p = palette();
        p.setColor(QPalette::Window, c);
        setPalette(p);
        update();
    }
};

// What every recording test sets up: the recorder and coordinator with the live hooks, the
// toasts and export events collected, the library empty.
class RecordingWaylandBase : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("XDG_SESSION_TYPE") != "wayland" ||
            QGuiApplication::platformName() != "wayland")
            GTEST_SKIP() << "runs inside tests/wayland/wayland-session";
        CaptureEngine::setContentSourceForTesting({});
        CaptureCoordinator::shared().resetForTesting();
        Recorder::shared().resetForTesting();
        Settings &settings = Settings::shared();
        settings.setBool(SettingsKeys::showOverlayAfterCapture.key, false);
        settings.setBool(SettingsKeys::openEditorAfterCapture.key, false);
        settings.setBool(SettingsKeys::showCursorInRecording.key, false);
        settings.setInt(SettingsKeys::videoFPS.key, 30);
        settings.setInt(SettingsKeys::gifFPS.key, 15);
        std::filesystem::create_directories(ImageSaver::directory());
        auto &hooks = CaptureFlowHooks::shared();
        hooks = CaptureFlowHooks{};
        hooks.toast = [this](const QString &m, double) { toasts.push_back(m); };
        hooks.recordUsage = [this](const std::string &n, const nlohmann::json &p) {
            if (n == "export.result")
                exports.push_back(p);
        };
        Recorder::Hooks recorderHooks = Recorder::Hooks::live();
        recorderHooks.toast = hooks.toast;
        recorderHooks.deliver = [](const std::filesystem::path &movie, bool gif) {
            CaptureCoordinator::shared().recordingFinished(movie, gif);
        };
        Recorder::shared().setHooks(recorderHooks);
        screen = QGuiApplication::primaryScreen()->geometry();
    }
    void TearDown() override {
        Recorder::shared().resetForTesting();
        CaptureCoordinator::shared().resetForTesting();
        CaptureFlowHooks::shared() = CaptureFlowHooks{};
    }

    QString toastList() const { return QStringList(toasts.begin(), toasts.end()).join(" | "); }

    QRect screen;
    std::vector<QString> toasts;
    std::vector<nlohmann::json> exports;
};

class RecordingWaylandShare : public RecordingWaylandBase {
protected:
    void SetUp() override {
        RecordingWaylandBase::SetUp();
        if (IsSkipped())
            return;
        test::registerScreenCastWireTypes();
        desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("scripted-desktop"));
        ASSERT_TRUE(desktop.isConnected());
        ASSERT_TRUE(
            desktop.registerVirtualObject(Portal::kPath, &portal, QDBusConnection::SubPath));
        ASSERT_TRUE(desktop.registerService(Portal::kService))
            << "another portal owns the bus: run under dbus-run-session";
        colours = std::make_unique<ColourScreenStream>(
            screen.size(), 60, std::vector<QColor>(std::begin(kColours), std::end(kColours)));
        ASSERT_TRUE(test::eventuallyTrue([&] { return colours->node() != 0; }, 10000))
            << colours->error();
        portal.node = colours->node();
        portal.position = {screen.x(), screen.y()};
        portal.size = {screen.width(), screen.height()};
        portal.remoteFd = ColourScreenStream::daemonSocket();
        ASSERT_GE(portal.remoteFd, 0) << "no PipeWire daemon in the session";
    }
    void TearDown() override {
        RecordingWaylandBase::TearDown();
        colours.reset();
        if (portal.remoteFd >= 0)
            close(portal.remoteFd);
        desktop.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("scripted-desktop"));
    }

    // Records kSeconds of the whole output while its colour changes every second from the
    // first frame on; then stops it as the tray's item does and waits for the file in the
    // library.
    std::filesystem::path recordColours(bool gif) { return record(screen, gif, kSeconds, true); }

    // Records `area` (desktop pixels) for `seconds`, the colour clock started with the
    // recording when asked; the file in the library, or empty.
    std::filesystem::path record(const QRect &area, bool gif, int seconds, bool clock) {
        const std::set<std::filesystem::path> before = libraryFiles();
        const QRectF cocoa = ScreenSpace::toScreen(QRectF(area), Geometry::primaryScreenHeight());
        try {
            Recorder::shared().start(cocoa, gif);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the recording did not start: " << e.what() << "\n" << diagnosticLog();
            return {};
        }
        if (!Recorder::shared().isRecording()) {
            ADD_FAILURE() << "the recording did not start; toasts: " << toastList().toStdString();
            return {};
        }
        if (clock)
            colours->startClock();
        // The movie runs from its first frame's slot to the end of the slot the stop falls in:
        // stopped one slot before the time, it lasts that time (the first frame came just before
        // the start returned).
        QTest::qWait(seconds * 1000 - 1000 / (gif ? 15 : 30));
        CaptureCoordinator::shared().toggleRecording(gif);
        std::filesystem::path made;
        // A movie is kept in the container the recording settings choose.
        const std::string extension =
            gif ? std::string(".gif")
                : std::string(".") + movieExtension(Settings::shared().recordingContainer());
        test::eventuallyTrue(
            [&] {
                for (const auto &f : libraryFiles())
                    if (!before.count(f) && f.extension() == extension)
                        made = f;
                return !made.empty();
            },
            60000);
        if (made.empty())
            ADD_FAILURE() << "nothing in the library; toasts: " << toastList().toStdString() << "\n"
                          << diagnosticLog();
        return made;
    }

    QDBusConnection desktop{QString()};
    test::FakeScreenCast portal;
    std::unique_ptr<ColourScreenStream> colours;
};

TEST_F(RecordingWaylandShare, AFiveSecondMovieShowsTheColoursInOrderAtTheirTimes) {
    const std::filesystem::path movie = recordColours(false);
    ASSERT_FALSE(movie.empty());
    EXPECT_EQ(toasts, std::vector<QString>{LE(QStringLiteral("録画を保存しました"))})
        << toastList().toStdString();
    // The share asked for the whole output without the pointer, and the desktop's token for
    // the next share is kept.
    EXPECT_EQ(portal.selectOptions.value("types").toUInt(), 1u);
    EXPECT_EQ(portal.selectOptions.value("cursor_mode").toUInt(), 1u);
    EXPECT_EQ(Settings::shared().defaults().string(screenCastRestoreTokenKey).value_or(""),
              "restore-2");
    const QString file = QString::fromStdString(movie.string());
    const QString probe =
        run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                        "stream=codec_name,width,height,nb_read_frames:format=duration", "-of",
                        "default=nw=1", file});
    EXPECT_TRUE(probe.contains("codec_name=h264")) << probe.toStdString();
    EXPECT_TRUE(probe.contains(QString("width=%1").arg(screen.width() & ~1)))
        << probe.toStdString();
    const double seconds = probe.section("duration=", 1).section('\n', 0, 0).toDouble();
    EXPECT_NEAR(seconds, kSeconds, 2.0 / 30) << probe.toStdString();
    // Frames missed: the slots of the movie's duration that hold no frame, at most 1 %.
    const int frames = probe.section("nb_read_frames=", 1).section('\n', 0, 0).toInt();
    EXPECT_GE(frames, int(std::floor(seconds * 30 * 0.99))) << probe.toStdString();
    // The middle of each second shows that second's colour.
    for (int s = 0; s < kSeconds; ++s) {
        const std::optional<QColor> c = colourAt(file, s + 0.5, screen.size());
        ASSERT_TRUE(c) << "no picture at " << s + 0.5 << " s";
        EXPECT_EQ(nearestColour(*c), s) << "at " << s + 0.5 << " s: " << c->name().toStdString();
    }
}

TEST_F(RecordingWaylandShare, AFiveSecondGifShowsTheColoursInOrderAtTheirTimes) {
    const std::filesystem::path gif = recordColours(true);
    ASSERT_FALSE(gif.empty());
    EXPECT_EQ(toasts.back(), LE(QStringLiteral("GIF を保存しました"))) << toastList().toStdString();
    const QString file = QString::fromStdString(gif.string());
    const QString probe = run("ffprobe", {"-v", "error", "-count_frames", "-show_entries",
                                          "stream=codec_name,width,nb_read_frames:format=duration",
                                          "-of", "default=nw=1", file});
    EXPECT_TRUE(probe.contains("codec_name=gif")) << probe.toStdString();
    // 15 frames a second of the recording, ± 2 frames, none missed. Each frame's delay is 1/15 s
    // in whole hundredths (7), so the GIF plays 15 × 0.07 = 1.05 s a second of the recording.
    const int frames = probe.section("nb_read_frames=", 1).section('\n', 0, 0).toInt();
    EXPECT_NEAR(frames, kSeconds * 15, 2) << probe.toStdString();
    const double stretch = 15 * 0.07;
    const double seconds = probe.section("duration=", 1).section('\n', 0, 0).toDouble();
    EXPECT_NEAR(seconds, frames * 0.07, 0.011) << probe.toStdString();
    const int width = probe.section("width=", 1).section('\n', 0, 0).toInt();
    ASSERT_GT(width, 0) << probe.toStdString();
    const QSize size(width, width * screen.height() / screen.width());
    for (int s = 0; s < kSeconds; ++s) {
        const std::optional<QColor> c = colourAt(file, (s + 0.5) * stretch, size);
        ASSERT_TRUE(c) << "no picture at " << s + 0.5 << " s";
        EXPECT_EQ(nearestColour(*c), s) << "at " << s + 0.5 << " s: " << c->name().toStdString();
    }
}

TEST_F(RecordingWaylandShare, AnAreaAcrossTwoColoursIsCutFromTheMonitorsStream) {
    // The screen's left half keeps the first colour, its right half is grey: an area across the
    // middle shows both, each on its own side, at the area's size.
    const QColor grey(128, 128, 128);
    colours->splitRightHalf(grey);
    const QRect area(screen.width() / 2 - 100, 60, 200, 120);
    const std::filesystem::path movie = record(area, false, 2, false);
    ASSERT_FALSE(movie.empty());
    const QString file = QString::fromStdString(movie.string());
    const QString probe =
        run("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                        "stream=width,height:format=duration", "-of", "default=nw=1", file});
    EXPECT_TRUE(probe.contains("width=200") && probe.contains("height=120")) << probe.toStdString();
    EXPECT_NEAR(probe.section("duration=", 1).section('\n', 0, 0).toDouble(), 2.0, 2.0 / 30)
        << probe.toStdString();
    const auto near = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
               std::abs(a.blue() - b.blue()) < 24;
    };
    // Columns 10 and 90 lie left of the middle, 110 and 190 right of it; rows near both edges.
    for (int x : {10, 90, 110, 190})
        for (int y : {8, 112}) {
            QByteArray rgb;
            run("ffmpeg",
                {"-v", "error", "-ss", "1.0", "-i", file, "-frames:v", "1", "-vf",
                 QString("format=rgb24,crop=1:1:%1:%2").arg(x).arg(y), "-f", "rawvideo", "-pix_fmt",
                 "rgb24", "-"},
                &rgb);
            ASSERT_EQ(rgb.size(), 3) << x << "," << y;
            const QColor got{quint8(rgb[0]), quint8(rgb[1]), quint8(rgb[2])};
            EXPECT_TRUE(near(got, x < 100 ? kColours[0] : grey))
                << "at " << x << "," << y << ": " << got.name().toStdString();
        }
}

// The session's own portals, the share declined by the desktop's chooser.
class RecordingWaylandDecline : public RecordingWaylandBase {
protected:
    void SetUp() override {
        RecordingWaylandBase::SetUp();
        if (IsSkipped())
            return;
        window = std::make_unique<ColourWindow>();
        ASSERT_TRUE(test::eventuallyTrue(
            [&] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 10000));
    }

    // Starts a recording of the whole output as the tray does: the selection opens, and the
    // area it hands on is the output.
    void startAsTheTrayDoes(bool gif) {
        CaptureCoordinator::shared().toggleRecording(gif);
        ASSERT_TRUE(test::eventuallyTrue(
            [] { return CaptureCoordinator::shared().session() != nullptr; }, 20000))
            << "the selection did not open";
        const QRectF cocoa = ScreenSpace::toScreen(QRectF(screen), Geometry::primaryScreenHeight());
        CaptureCoordinator::shared().session()->finish(SelectionSession::Outcome::area(cocoa));
    }

    std::unique_ptr<ColourWindow> window;
};

TEST_F(RecordingWaylandDecline, ADeclinedShareGivesOneToastAndLeavesNothing) {
    const std::set<std::filesystem::path> before = libraryFiles();
    const std::set<std::filesystem::path> moviesBefore = leftMovies();
    startAsTheTrayDoes(false);
    ASSERT_TRUE(test::eventuallyTrue([&] { return !toasts.empty(); }, 30000))
        << "no toast; " << diagnosticLog();
    QTest::qWait(500); // a second toast, were there one, would come with the first
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], LE(QStringLiteral("画面の共有がキャンセルされたため、録画しませんでした")))
        << toasts[0].toStdString() << "\n"
        << diagnosticLog();
    EXPECT_FALSE(Recorder::shared().isRecording());
    EXPECT_EQ(Recorder::shared().pendingCount(), 0u);
    EXPECT_EQ(libraryFiles(), before);
    EXPECT_EQ(leftMovies(), moviesBefore);
    // No overlay stays: the test's own window is the only one shown.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != window.get()) {
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    return runWaylandTests<QApplication>(argc, argv);
}
