// The recorder's state machine with a stream that the test drives: the notifications, the
// pending movies, the forced finish after 6 s (and its check of the movie), failures during and
// after the recording, and a late report of a stream already handled.
#include "capture/recording/Recorder.h"

#include "../../kit/SourceLanguage.h"
#include "EventuallyTrue.h"
#include "capture/CaptureEngine.h"
#include "capture/CaptureError.h"
#include "capture/recording/RecordingFrameRate.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Stands in for the real stream and keeps the callbacks that the recorder passed in. Stopping it
// only counts the call and returns the chosen error; it does not report the movie as finished, so
// each test decides when, or whether, that happens.
struct FakeStream : RecordingStream {
    RecordingEvents events;
    RecordingConfig config;
    int stops = 0;
    std::optional<std::string> stopError;
    std::optional<std::string> stop() override {
        ++stops;
        return stopError;
    }
};

// Gives each test a reset recorder, one fake display and hooks that note what the recorder asks
// for. The recorder is shared by the whole process, so whatever is set here has to be undone in
// TearDown.
class RecorderStates : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder::shared().resetForTesting();
        ShareableContent content;
        CaptureDisplay display;
        display.displayID = 1;
        display.name = QStringLiteral("fake");
        display.bounds = QRectF(0, 0, 1000, 800);
        // Twice the size in points, so areas on this display are recorded at scale 2.
        display.pixelBounds = QRect(0, 0, 2000, 1600);
        content.displays.push_back(display);
        // The content is captured by value because the source is called after SetUp has returned.
        CaptureEngine::setContentSourceForTesting([content] { return content; });
        Recorder::Hooks h;
        h.startStream = [this](const RecordingConfig &c, RecordingEvents e) {
            // Throws before a stream or a file exists, as a start that was refused outright.
            if (startFails)
                throw Error("recording: refused");
            auto s = std::make_shared<FakeStream>();
            s->config = c;
            s->events = std::move(e);
            // Puts a real file at the movie's path, so that the tests can see whether the recorder
            // deletes it.
            std::ofstream(c.url) << "movie";
            streams.push_back(s);
            return s;
        };
        h.deliver = [this](const std::filesystem::path &url, bool gif) {
            delivered.emplace_back(url, gif);
        };
        h.toast = [this](const QString &m, double) { toasts.push_back(m); };
        h.startOverlays = [this] { ++overlayStarts; };
        h.stopOverlays = [this] { ++overlayStops; };
        // The reason is filled in even when the answer is true; the tests with a complete movie
        // expect no toast from it.
        h.movieIsComplete = [this](const std::filesystem::path &, std::string *why) {
            *why = "the movie names no duration";
            return movieComplete;
        };
        Recorder::shared().setHooks(h);
        // Counts the state changes; the token is kept so that TearDown can remove the observer,
        // which refers to this fixture.
        token = NotificationCenter::shared().addObserver(
            Recorder::stateDidChange, [this](const Notification &) { ++notifications; });
    }
    void TearDown() override {
        // The observer goes first, so that nothing the reset does can reach a counter of a fixture
        // about to be destroyed.
        NotificationCenter::shared().removeObserver(token);
        // Some tests leave their movie on disk and others have it deleted; removing a file that is
        // already gone is not an error.
        for (const auto &s : streams)
            std::filesystem::remove(s->config.url);
        Recorder::shared().resetForTesting();
        CaptureEngine::setContentSourceForTesting({});
    }
    // A screen-space area inside the fake display (primary height 800).
    void startRecording(bool gif = false) {
        // The y axis points up here: 500 to 600 from the bottom of a display 800 high is 200 to
        // 300 from its top.
        Recorder::shared().start(QRectF(100, 500, 200, 100), gif);
    }
    bool waitFor(const std::function<bool()> &c, int ms) { return test::eventuallyTrue(c, ms); }

    std::vector<std::shared_ptr<FakeStream>> streams;
    std::vector<std::pair<std::filesystem::path, bool>> delivered;
    std::vector<QString> toasts;
    int overlayStarts = 0, overlayStops = 0, notifications = 0;
    bool startFails = false, movieComplete = true;
    NotificationCenter::Token token = 0;
};

} // namespace

TEST_F(RecorderStates, StartAndStopPostOneNotificationEachAndRepeatsPostNone) {
    startRecording();
    EXPECT_TRUE(Recorder::shared().isRecording());
    EXPECT_TRUE(Recorder::shared().startedAt().has_value());
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(overlayStarts, 1);
    startRecording(); // while recording: nothing
    EXPECT_EQ(streams.size(), 1u);
    EXPECT_EQ(notifications, 1);
    Recorder::shared().stop();
    EXPECT_FALSE(Recorder::shared().isRecording());
    EXPECT_FALSE(Recorder::shared().startedAt().has_value());
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(overlayStops, 1);
    EXPECT_EQ(streams[0]->stops, 1);
    Recorder::shared().stop(); // idle: nothing
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(streams[0]->stops, 1);
    // The movie is delivered when the stream reports it finished, from its own thread.
    std::thread([s = streams[0]] { s->events.finished(); }).join();
    // Joining the thread only proves that the report was made. The delivery may still be waiting
    // for the event loop, so it is polled for.
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }, 2000));
    EXPECT_EQ(delivered[0].first, streams[0]->config.url);
    EXPECT_FALSE(delivered[0].second);
    EXPECT_EQ(Recorder::shared().pendingCount(), 0u);
}

// The movie's file follows the recording setting (MPEG-4 unless QuickTime is chosen; a value
// the setting never writes is the default); a GIF's movie, converted afterwards, stays QuickTime.
TEST_F(RecorderStates, TheMovieIsWrittenInTheContainerTheSettingChooses) {
    const struct Case {
        std::optional<std::string> stored;
        MovieContainer container;
        const char *extension;
    } cases[] = {{std::nullopt, MovieContainer::mpeg4, ".mp4"},
                 {"mp4", MovieContainer::mpeg4, ".mp4"},
                 {"mov", MovieContainer::quickTime, ".mov"},
                 {"webm", MovieContainer::mpeg4, ".mp4"}};
    // Each pass records a plain movie and then a GIF, so the last two streams belong to the
    // current case, whatever earlier passes have added. None of them is reported as finished,
    // which does not stop the next recording from starting.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.value_or("unset"));
        // The unset case removes the key instead of storing an empty text, so that the default is
        // what gets read.
        if (c.stored)
            Settings::shared().setString(SettingsKeys::recordingContainer, *c.stored);
        else
            Settings::shared().defaults().remove(SettingsKeys::recordingContainer);
        EXPECT_EQ(Settings::shared().recordingContainer(), c.container);
        startRecording(false);
        Recorder::shared().stop();
        startRecording(true);
        Recorder::shared().stop();
        ASSERT_GE(streams.size(), 2u);
        const RecordingConfig &movie = streams[streams.size() - 2]->config;
        EXPECT_EQ(movie.container, c.container);
        EXPECT_EQ(movie.url.extension(), c.extension);
        const RecordingConfig &gif = streams.back()->config;
        EXPECT_EQ(gif.container, MovieContainer::quickTime);
        EXPECT_EQ(gif.url.extension(), ".mov");
    }
    Settings::shared().defaults().remove(SettingsKeys::recordingContainer);
}

TEST_F(RecorderStates, ConfigurationFollowsTheAreaTheScaleAndTheSettings) {
    // Both rates lie outside their range on purpose, one below and one above, and audio is
    // switched on so that the GIF has something to ignore.
    Settings::shared().setInt(SettingsKeys::gifFPS.key, 0);
    Settings::shared().setInt(SettingsKeys::videoFPS.key, 500);
    Settings::shared().setBool(SettingsKeys::recordSystemAudio.key, true);
    startRecording(true);
    Recorder::shared().stop();
    startRecording(false);
    ASSERT_EQ(streams.size(), 2u);
    // The area (100, 200)-(300, 300) in display space is (200, 400, 400, 200) root pixels.
    EXPECT_EQ(streams[0]->config.sourcePixels, QRect(200, 400, 400, 200));
    EXPECT_EQ(streams[0]->config.fps, 15);        // 0 would divide by zero: the default
    EXPECT_FALSE(streams[0]->config.systemAudio); // never for a GIF
    EXPECT_EQ(streams[1]->config.fps, 120);       // bounded
    EXPECT_TRUE(streams[1]->config.systemAudio);
    EXPECT_EQ(Recorder::shared().pendingCount(), 2u); // the stopped one still finishing
    const std::string name = streams[0]->config.url.filename().string();
    // Finding the text at position 0 means that the file name starts with it.
    EXPECT_EQ(name.rfind("Pictavo-", 0), 0u);
    EXPECT_EQ(streams[0]->config.url.extension(), ".mov");
    // The settings are shared with other tests, so ordinary values are put back.
    Settings::shared().setInt(SettingsKeys::gifFPS.key, 15);
    Settings::shared().setInt(SettingsKeys::videoFPS.key, 30);
    Settings::shared().setBool(SettingsKeys::recordSystemAudio.key, false);
}

TEST(RecorderSizes, OutputSidesAreScaledTruncatedAndEven) {
    // The side is scaled first, then cut to a whole number, then lowered to an even one: 101.5 x 2
    // = 203 gives 202, and 99.9 gives 99 and then 98. A side that would become 0 is raised to 2.
    const struct {
        QSizeF points;
        double scale;
        QSize out;
    } cases[] = {{{101.5, 57.3}, 2, {202, 114}},
                 {{1280, 720}, 1, {1280, 720}},
                 {{99.9, 33.3}, 1, {98, 32}},
                 {{0.4, 0.4}, 1, {2, 2}}};
    for (const auto &c : cases)
        EXPECT_EQ(Recorder::outputSize(c.points, c.scale), c.out) << c.points.width();
}

TEST(RecorderSizes, StoredFrameRatesAreBounded) {
    // Zero and negative rates take the default, while rates above the ceiling take the ceiling: -5
    // gives 30, but 61 gives 60. A rate of 1 is low yet valid and stays.
    const struct {
        std::int64_t stored;
        int def, ceiling, out;
    } cases[] = {{0, 15, 60, 15},  {-5, 30, 120, 30},    {10, 15, 60, 10},
                 {61, 15, 60, 60}, {1000, 30, 120, 120}, {1, 30, 120, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordingFrameRate::bounded(c.stored, c.def, c.ceiling), c.out) << c.stored;
}

TEST_F(RecorderStates, AnAreaOnNoDisplayThrowsNoDisplayAndChangesNothing) {
    try {
        // The fake display ends at 1000 x 800, so this area touches none.
        Recorder::shared().start(QRectF(5000, 5000, 100, 100), false);
        FAIL() << "no error";
    } catch (const CaptureError &e) {
        EXPECT_EQ(e.kind(), CaptureError::Kind::noDisplay);
    }
    // The second half has a valid area but a stream that refuses to start. The error must reach
    // the caller and leave no trace: not recording, no notification and no pending movie.
    startFails = true;
    EXPECT_THROW(startRecording(), Error);
    EXPECT_FALSE(Recorder::shared().isRecording());
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(Recorder::shared().pendingCount(), 0u);
}

TEST_F(RecorderStates, AStreamErrorWhileRecordingDeletesTheMovieAndSaysSo) {
    const test::SourceLanguage japanese;
    startRecording();
    const auto url = streams[0]->config.url;
    // Shows that the file was there, so its absence further down means that the recorder deleted
    // it.
    ASSERT_TRUE(std::filesystem::exists(url));
    streams[0]->events.streamStopped("the X server went away");
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }, 2000));
    EXPECT_EQ(toasts[0], QStringLiteral("録画エラー: the X server went away"));
    EXPECT_FALSE(std::filesystem::exists(url));
    EXPECT_FALSE(Recorder::shared().isRecording());
    // One notification for the start and one for the end that the error forced.
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(overlayStops, 1);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecorderStates, AStreamErrorWhileFinishingDoesNothing) {
    startRecording();
    Recorder::shared().stop();
    // The recording has already stopped, so this report must neither show a toast nor drop the
    // movie that is still being finished.
    streams[0]->events.streamStopped("late");
    // That nothing happens cannot be waited for, so the event loop gets a short time in which a
    // wrong reaction would show.
    QTest::qWait(50);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(Recorder::shared().pendingCount(), 1u);
    EXPECT_TRUE(std::filesystem::exists(streams[0]->config.url));
    // The pending movie still takes the normal path to delivery after the ignored error.
    streams[0]->events.finished();
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 1; }, 2000));
}

TEST_F(RecorderStates, AFailedStopDeletesTheMovieAndDeliversNothing) {
    startRecording();
    // Set before the stop, because the stream returns it from that call.
    streams[0]->stopError = "stop refused";
    Recorder::shared().stop();
    // Checked without waiting: the failed stop is handled before stop() returns, including the
    // toast, the deletion and the pending count.
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(streams[0]->config.url));
    EXPECT_EQ(Recorder::shared().pendingCount(), 0u);
    // The event loop runs for a moment, so that a delivery queued by mistake would be seen.
    QTest::qWait(50);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(RecorderStates, AWriterHeldPastSixSecondsIsFinishedOnceAndItsLateFinishIsIgnored) {
    startRecording(true);
    Recorder::shared().stop();
    // Stays half a second under the 6 s limit to show that nothing is delivered early. The next
    // wait reaches 7.5 s in all, which takes in the limit.
    QTest::qWait(5500);
    EXPECT_TRUE(delivered.empty());
    ASSERT_TRUE(waitFor([&] { return !delivered.empty(); }, 2000));
    EXPECT_TRUE(delivered[0].second);
    // The writer reports after the recorder has given up on it. The movie has already been handed
    // over, so a second delivery would be wrong.
    streams[0]->events.finished();
    QTest::qWait(100);
    EXPECT_EQ(delivered.size(), 1u);
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(Recorder::shared().pendingCount(), 0u);
}

TEST_F(RecorderStates, AForcedFinishOfAnUnreadableMovieTakesTheFailurePath) {
    const test::SourceLanguage japanese;
    // The stream is not reported as finished in this test, so only the forced finish can reach
    // this answer.
    movieComplete = false;
    startRecording();
    const auto url = streams[0]->config.url;
    Recorder::shared().stop();
    // The limit of 6 s has to pass first; the other 2 s are slack.
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }, 8000));
    EXPECT_EQ(toasts[0], QStringLiteral("録画エラー: the movie names no duration"));
    EXPECT_TRUE(delivered.empty());
    EXPECT_FALSE(std::filesystem::exists(url));
}

TEST_F(RecorderStates, ANewRecordingWhileTheLastFinishesKeepsBothApart) {
    startRecording();
    Recorder::shared().stop();
    // The first movie is still pending here, and it must not block the new recording or be
    // mistaken for it.
    startRecording(true);
    ASSERT_EQ(streams.size(), 2u);
    streams[0]->events.finished();
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 1; }, 2000));
    // The GIF flag belongs to the movie that finished, not to the recording now running, which is
    // a GIF.
    EXPECT_FALSE(delivered[0].second);
    // The old stream's finish leaves the new recording running.
    EXPECT_TRUE(Recorder::shared().isRecording());
    // Start, stop and start again make three; finishing the first movie posts none.
    EXPECT_EQ(notifications, 3);
    Recorder::shared().stop();
    streams[1]->events.finished();
    ASSERT_TRUE(waitFor([&] { return delivered.size() == 2; }, 2000));
    EXPECT_TRUE(delivered[1].second);
}
