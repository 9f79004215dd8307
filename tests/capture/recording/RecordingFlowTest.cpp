// The coordinator's side of a recording: a finished movie filed in the library or turned into a
// GIF first, the toasts and "export.result" events of each outcome, the movie kept when the GIF
// cannot be made or filed, and the toggle's guard.
#include "capture/flows/CaptureCoordinator.h"

#include "../../kit/SourceLanguage.h"
#include "EventuallyTrue.h"
#include "ReadOnlyFolder.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/recording/Recorder.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/MovieWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Fixture that swaps the coordinator's outward hooks for recorders, so a test reads toasts, export
// events and cards from plain members. The coordinator, recorder, settings and library folder are
// shared by the whole process, so state has to be reset around each test, and library checks
// compare against a count taken beforehand.
class RecordingFlow : public ::testing::Test {
protected:
    void SetUp() override {
        CaptureCoordinator::shared().resetForTesting();
        Recorder::shared().resetForTesting();
        auto &hooks = CaptureFlowHooks::shared();
        hooks = CaptureFlowHooks{};
        hooks.toast = [this](const QString &m, double) { toasts.push_back(m); };
        // Other usage events are dropped here, so the size of `exports` counts finished exports
        // only.
        hooks.recordUsage = [this](const std::string &n, const nlohmann::json &p) {
            if (n == "export.result")
                exports.push_back(p);
        };
        hooks.showQuickAccess = [this](const CapturedImage &c) {
            ++cards;
            lastCard = c;
        };
        Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, true);
        Settings::shared().setBool(SettingsKeys::openEditorAfterCapture.key, false);
        // The directory iterator in `library` throws when the folder is missing.
        std::filesystem::create_directories(ImageSaver::directory());
    }
    void TearDown() override {
        // The installed lambdas capture this fixture, which is destroyed after the test; left in
        // place they would call into a dead object.
        CaptureFlowHooks::shared() = CaptureFlowHooks{};
        // Put back here rather than at the end of the GIF test, because a failed ASSERT returns
        // from the test body early while TearDown still runs.
        Settings::shared().setInt(SettingsKeys::gifFPS.key, 15);
        Settings::shared().setInt(SettingsKeys::gifMaxWidth.key, 800);
    }

    // A movie like the recorder's, in the temporary folder.
    std::filesystem::path recordedMovie(QSize size, int fps, int frames,
                                        MovieContainer container = MovieContainer::quickTime) {
        const std::filesystem::path path = Recorder::temporaryMovieURL(container);
        MovieWriter::Options o;
        o.container = container;
        o.width = size.width();
        o.height = size.height();
        o.fps = fps;
        o.preset = "ultrafast";
        std::string error;
        auto writer = MovieWriter::open(path, o, &error);
        EXPECT_TRUE(writer) << error;
        QImage frame(size, QImage::Format_RGB32);
        // A failed open is only recorded by EXPECT, since ASSERT cannot be used in a function that
        // returns a value; the loop and the finish therefore check `writer` themselves.
        for (int i = 0; writer && i < frames; ++i) {
            // Each frame is one flat colour, 11 degrees of hue past the previous one, so a picture
            // taken from the movie tells which frame it came from. Frame 0 has hue 0.
            frame.fill(QColor::fromHsv((i * 11) % 360, 180, 230));
            writer->writeFrame(frame, i, &error);
        }
        if (writer) {
            EXPECT_TRUE(writer->finish(&error)) << error;
        }
        return path;
    }

    // `ext` includes the dot, as `path::extension` returns it. The order of the result is
    // unspecified.
    static std::vector<std::filesystem::path> library(const std::string &ext) {
        std::vector<std::filesystem::path> out;
        for (const auto &e : std::filesystem::directory_iterator(ImageSaver::directory()))
            if (e.path().extension() == ext)
                out.push_back(e.path());
        return out;
    }

    // Searches the whole list, so a toast that has already been followed by another still counts.
    bool waitForToast(const QString &text, int ms = 30000) {
        return test::eventuallyTrue(
            [&] { return std::find(toasts.begin(), toasts.end(), text) != toasts.end(); }, ms);
    }

    std::vector<QString> toasts;
    std::vector<nlohmann::json> exports;
    int cards = 0;
    std::optional<CapturedImage> lastCard;
};

} // namespace

TEST_F(RecordingFlow, AMovieMovesIntoTheLibraryWithItsToastAndAnEventWithoutMs) {
    const test::SourceLanguage japanese;
    const auto before = library(".mov").size();
    const auto movie = recordedMovie({320, 180}, 30, 30);
    // Nothing is waited for below: without a GIF to make, the filing, the toast and the event are
    // all done when this call returns.
    CaptureCoordinator::shared().recordingFinished(movie, false);
    EXPECT_FALSE(std::filesystem::exists(movie));
    EXPECT_EQ(library(".mov").size(), before + 1);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QStringLiteral("録画を保存しました"));
    ASSERT_EQ(exports.size(), 1u);
    // The whole object is compared, so an extra key such as "ms" would fail here.
    EXPECT_EQ(exports[0], (nlohmann::json{{"format", "mov"}, {"ok", true}}));
    // The card shows the movie's first picture and keeps the movie as its file.
    ASSERT_EQ(cards, 1);
    ASSERT_TRUE(lastCard);
    EXPECT_EQ(lastCard->cgImage.size(), QSize(320, 180));
    const QColor first = lastCard->cgImage.pixelColor(160, 90);
    const QColor expected = QColor::fromHsv(0, 180, 230);
    // Hue 0 gives about red 230, green 68. The second frame, at hue 11, would have green near 97,
    // so a tolerance of 12 absorbs the encoder's colour loss yet still tells the first frame from
    // the next.
    EXPECT_NEAR(first.red(), expected.red(), 12);
    EXPECT_NEAR(first.green(), expected.green(), 12);
    ASSERT_TRUE(lastCard->sourceURL);
    EXPECT_EQ(lastCard->sourceURL->extension(), ".mov");
    EXPECT_TRUE(std::filesystem::exists(*lastCard->sourceURL));
}

TEST_F(RecordingFlow, AGifIsMadeAtTheStoredRateAndWidthFiledAndTheMovieRemoved) {
    const test::SourceLanguage japanese;
    Settings::shared().setInt(SettingsKeys::gifFPS.key, 10);
    Settings::shared().setInt(SettingsKeys::gifMaxWidth.key, 600);
    const auto before = library(".gif").size();
    const auto movie = recordedMovie({1280, 720}, 30, 60); // 2 s
    CaptureCoordinator::shared().recordingFinished(movie, true);
    // Read before any waiting, so this toast must be posted before `recordingFinished` returns;
    // the conversion's result comes later.
    EXPECT_EQ(toasts.at(0), QStringLiteral("GIF に変換中…"));
    ASSERT_TRUE(waitForToast(QStringLiteral("GIF を保存しました")));
    EXPECT_FALSE(std::filesystem::exists(movie));
    auto gifs = library(".gif");
    ASSERT_EQ(gifs.size(), before + 1);
    // The folder may hold GIFs from elsewhere; sorting by write time puts the one just filed last.
    std::sort(gifs.begin(), gifs.end(), [](const auto &a, const auto &b) {
        return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
    });
    QProcess info;
    // Needs gifsicle on the PATH; without it the text stays empty and the checks below fail.
    info.start("gifsicle", {"--info", QString::fromStdString(gifs.back().string())});
    info.waitForFinished(30000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // 60 frames at 30 fps last 2 s, which at the stored 10 fps makes 20 images of 0.10 s each.
    EXPECT_TRUE(text.contains("20 images")) << text.toStdString();
    // 1280x720 scaled to a width of 600 gives a height of 337.5, rounded up to 338.
    EXPECT_TRUE(text.contains("logical screen 600x338")) << text.toStdString();
    EXPECT_TRUE(text.contains("loop forever")) << text.toStdString();
    EXPECT_EQ(text.count("delay 0.10s"), 20);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0]["format"], "gif");
    EXPECT_EQ(exports[0]["ok"], true);
    // The duration differs from run to run, so only its type is checked and the fields are
    // compared one by one.
    EXPECT_TRUE(exports[0]["ms"].is_number_integer());
    EXPECT_FALSE(exports[0].contains("reason"));
    EXPECT_EQ(cards, 1); // a GIF is a picture the card shows
}

TEST_F(RecordingFlow, ATruncatedMovieFailsConversionKeepsTheMovieAndTheLibrary) {
    const test::SourceLanguage japanese;
    const auto movie = recordedMovie({320, 180}, 30, 30);
    // Cut after `finish` has completed the file, so the movie exists and has content but its
    // second half is gone.
    std::filesystem::resize_file(movie, std::filesystem::file_size(movie) / 2);
    const auto before = library(".gif").size();
    CaptureCoordinator::shared().recordingFinished(movie, true);
    ASSERT_TRUE(waitForToast(QStringLiteral("GIF 変換に失敗しました")));
    EXPECT_TRUE(std::filesystem::exists(movie));
    EXPECT_EQ(library(".gif").size(), before);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0],
              (nlohmann::json{{"format", "gif"}, {"ok", false}, {"reason", "convertFailed"}}));
    // The coordinator leaves the movie in the temporary folder after a failure, so the test has to
    // delete it.
    std::filesystem::remove(movie);
}

TEST_F(RecordingFlow, AGifTheLibraryRefusesKeepsTheMovie) {
    const test::SourceLanguage japanese;
    const auto movie = recordedMovie({320, 180}, 30, 30);
    // Same folder and stem as the movie: the check below makes sure a GIF that could not be filed
    // does not stay behind there.
    std::filesystem::path gif = movie;
    gif.replace_extension("gif");
    {
        // The block has to enclose the wait, because the GIF is filed only after its conversion,
        // well after `recordingFinished` has returned.
        test::ReadOnlyFolder readOnly(ImageSaver::directory());
        ASSERT_TRUE(readOnly.holds());
        CaptureCoordinator::shared().recordingFinished(movie, true);
        ASSERT_TRUE(waitForToast(QStringLiteral("GIF の保存に失敗しました")));
    }
    EXPECT_TRUE(std::filesystem::exists(movie));
    EXPECT_FALSE(std::filesystem::exists(gif));
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0],
              (nlohmann::json{{"format", "gif"}, {"ok", false}, {"reason", "saveFailed"}}));
    // The same for a movie: it stays where it was.
    exports.clear();
    {
        test::ReadOnlyFolder readOnly(ImageSaver::directory());
        CaptureCoordinator::shared().recordingFinished(movie, false);
    }
    EXPECT_TRUE(std::filesystem::exists(movie));
    // `toasts` still holds those of the GIF attempt, hence the last one; `exports` was cleared, so
    // its first entry is the new event.
    EXPECT_EQ(toasts.back(), QStringLiteral("録画の保存に失敗しました"));
    EXPECT_EQ(exports.at(0),
              (nlohmann::json{{"format", "mov"}, {"ok", false}, {"reason", "saveFailed"}}));
    std::filesystem::remove(movie);
}

TEST_F(RecordingFlow, OpenEditorAfterARecordingOnlyWritesADiagnosticLine) {
    Settings::shared().setBool(SettingsKeys::openEditorAfterCapture.key, true);
    const auto movie = recordedMovie({64, 64}, 30, 10);
    CaptureCoordinator::shared().recordingFinished(movie, false);
    Settings::shared().setBool(SettingsKeys::openEditorAfterCapture.key, false);
    EXPECT_NE(DebugLog::tail().find("recording: no video editor yet"), std::string::npos);
}

TEST_F(RecordingFlow, AToggleWhileASelectionIsOpenDoesNothing) {
    Settings::shared().setBool(SettingsKeys::freezeScreen.key, false);
    CaptureCoordinator::shared().captureArea();
    SelectionSession *open = CaptureCoordinator::shared().session();
    ASSERT_NE(open, nullptr);
    CaptureCoordinator::shared().toggleRecording(false);
    // The same pointer means the toggle neither closed the open selection nor replaced it.
    EXPECT_EQ(CaptureCoordinator::shared().session(), open);
    EXPECT_FALSE(Recorder::shared().isRecording());
    open->finish(SelectionSession::Outcome::cancelled());
    // Runs the event loop for a while, so a recording merely postponed until the selection closed
    // would show up here.
    QTest::qWait(300);
    EXPECT_FALSE(Recorder::shared().isRecording());
    EXPECT_TRUE(toasts.empty());
}

// A recording written as MPEG-4 keeps its file: it lands in the library as .mp4, with its brand,
// and the event names the format.
TEST_F(RecordingFlow, AnMPEG4RecordingKeepsItsContainerInTheLibrary) {
    const auto before = library(".mp4").size();
    const auto movie = recordedMovie({320, 180}, 30, 10, MovieContainer::mpeg4);
    CaptureCoordinator::shared().recordingFinished(movie, false);
    ASSERT_EQ(library(".mp4").size(), before + 1);
    ASSERT_EQ(exports.size(), 1u);
    EXPECT_EQ(exports[0], (nlohmann::json{{"format", "mp4"}, {"ok", true}}));
    ASSERT_TRUE(lastCard && lastCard->sourceURL);
    EXPECT_EQ(lastCard->sourceURL->extension(), ".mp4");
    std::ifstream in(*lastCard->sourceURL, std::ios::binary);
    char head[12] = {};
    in.read(head, 12);
    // An MP4 file opens with a four-byte box size, then the type "ftyp" and the major brand, so
    // bytes 4 to 11 hold both. The buffer starts zeroed, so a file that is too short fails the
    // comparison.
    EXPECT_EQ(std::string(head + 4, 8), "ftypisom");
}
