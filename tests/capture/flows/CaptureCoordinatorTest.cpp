// The coordinator's flows with a fake engine and recording hooks: the guard, the previous area,
// failures, cancelling, the usage event, the countdown and the refusals while another capture is
// open. The overlays are real widgets on the offscreen platform; the tests end a selection as the
// overlay would. Where a test is about the coordinator's waits it holds them (holdWaits) and lets
// each run in turn, so that it sees the delays asked for and what happens after each, whatever
// the machine's load.
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/PostCapturePipeline.h"

#include "capture/CaptureError.h"
#include "capture/CaptureFlowHooks.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/Session.h"

#include "../../kit/SourceLanguage.h"
#include "ReadOnlyFolder.h"
#include "document/library/ImageSaver.h"

#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

#include "FlowsWait.h"
#include "HeldWaits.h"

using namespace pictavo;

namespace {

// Every test drives the one shared coordinator, with the hooks and the engine's screen reads
// replaced by lambdas that write into this fixture. Because those lambdas hold `this`, they must
// be gone from the shared objects before the fixture is destroyed.
class CoordinatorFlows : public ::testing::Test {
protected:
    struct Event {
        std::string name;
        nlohmann::json properties;
    };

    void SetUp() override {
        CaptureCoordinator::shared().resetForTesting();
        auto &hooks = CaptureFlowHooks::shared();
        // Assigns through the reference, so the shared hooks start from their defaults and nothing
        // set by an earlier test, such as held waits, carries over.
        hooks = CaptureFlowHooks{};
        hooks.toast = [this](const QString &m, double s) {
            toasts.push_back(m);
            toastSeconds.push_back(s);
            timeline.push_back("toast " + m.toStdString());
        };
        hooks.recordUsage = [this](const std::string &n, const nlohmann::json &p) {
            events.push_back({n, p});
        };
        hooks.showQuickAccess = [this](const CapturedImage &c) { cards.push_back(c); };
        // Read at the moment the coordinator asks, so a test can flip the flag halfway through.
        hooks.isRecording = [this] { return recording; };
        hooks.hideApplication = [this] {
            calls.push_back("hide");
            timeline.push_back("hide");
        };
        hooks.unhideApplication = [this] {
            calls.push_back("unhide");
            timeline.push_back("unhide");
        };
        // Most tests wait for a card to know that a capture has ended, so the card must be
        // switched on. Freezing is off so that the area flow reads the screen after the selection.
        Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, true);
        Settings::shared().setBool(SettingsKeys::freezeScreen.key, false);
        Settings::shared().setBool(SettingsKeys::playSounds.key, false);

        // Starts from the live engine and replaces two reads. Window captures and text recognition
        // stay live unless a test puts in its own.
        CaptureCoordinator::Engine engine = CaptureCoordinator::Engine::live();
        engine.captureRect = [this](const QRectF &r) {
            // Logged before the failure is thrown, so a failed read still shows up in `rects` and
            // `timeline`.
            rects.push_back(r);
            timeline.push_back("capture");
            if (engineFails)
                throw CaptureError(CaptureError::Kind::noDisplay);
            // One pixel per point: a 64 by 48 rectangle gives a 64 by 48 image, which lets tests
            // check sizes directly.
            QImage image(int(r.width()), int(r.height()), QImage::Format_RGB32);
            image.fill(Qt::blue);
            return image;
        };
        engine.captureDisplayUnderMouse = [this]() -> CapturedImage {
            // Goes into `calls` but not `timeline`; tests look for "screen" there to prove that no
            // full-screen read took place.
            calls.push_back("screen");
            if (engineFails)
                throw CaptureError(CaptureError::Kind::noDisplay);
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(Qt::green);
            return CapturedImage(image, QSizeF(40, 30));
        };
        CaptureCoordinator::shared().setEngine(engine);
    }
    void TearDown() override {
        // A capture's closing steps (the card, the toast) belong to the test that took it.
        EXPECT_TRUE(
            test::eventuallyTrue([] { return PostCapturePipeline::unfinished() == 0; }, 5000));
        // Comes after the wait above, because the closing steps still use the hooks, and before
        // the members that the hooks write to are destroyed.
        CaptureCoordinator::shared().resetForTesting();
        CaptureFlowHooks::shared() = CaptureFlowHooks{};
        held.clear();
        Settings::shared().setInt(SettingsKeys::selfTimerSeconds.key, 5);
    }

    // From here on the coordinator's waits do not run by themselves: each is held with the delay
    // it asked for until the test ends it.
    void holdWaits() {
        CaptureFlowHooks::shared().later = [this](int ms, std::function<void()> step) {
            held.hold(ms, std::move(step));
        };
    }

    static CaptureCoordinator &coordinator() { return CaptureCoordinator::shared(); }
    // Ends the open selection the way the overlay would. The assertion returns from this helper
    // only, so a test goes on after it fails here.
    static void endSelection(const SelectionSession::Outcome &outcome) {
        ASSERT_NE(coordinator().session(), nullptr);
        coordinator().session()->finish(outcome);
    }

    test::SourceLanguage japanese;
    bool recording = false;
    bool engineFails = false;
    std::vector<QString> toasts;
    std::vector<double> toastSeconds;
    std::vector<Event> events;
    std::vector<CapturedImage> cards;
    // Holds hiding, showing and full-screen reads only, so a test can demand that it is empty
    // while toasts or area reads are allowed.
    std::vector<std::string> calls;
    std::vector<QRectF> rects;
    // Toasts, hiding and showing the application, screen reads and the ends of held waits, in
    // the order they happened.
    std::vector<std::string> timeline;
    // Declared after `timeline`, which it writes to: members are built in this order and destroyed
    // in reverse, so the list outlives it.
    test::HeldWaits held{timeline};
};

} // namespace

// Follows one area from the selection to the card, with the settle wait held so that the state
// before the screen read can be checked.
TEST_F(CoordinatorFlows, AreaSelectionIsCapturedRecordedAndHandedToTheCard) {
    holdWaits();
    coordinator().captureArea();
    SelectionSession *session = coordinator().session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->mode(), SelectionSession::Mode::area);
    EXPECT_EQ(session->overlays().size(), QGuiApplication::screens().size());
    endSelection(SelectionSession::Outcome::area(QRectF(100, 200, 64, 48)));
    // Both hold as soon as the selection ends: the session is closed and the area remembered
    // before any pixel is read.
    EXPECT_EQ(coordinator().session(), nullptr);
    EXPECT_EQ(coordinator().lastAreaRect(), QRectF(100, 200, 64, 48));
    // The screen is read only once the overlays have had the settle time to leave it.
    EXPECT_TRUE(rects.empty());
    // The first call ends the settle wait and takes the capture; the second must find nothing, so
    // the flow asks for exactly one wait.
    ASSERT_TRUE(held.runNext());
    EXPECT_FALSE(held.runNext());
    // The application is shown again although this flow never hid it, so "unhide" without a "hide"
    // is expected here.
    EXPECT_EQ(timeline, (std::vector<std::string>{"after 150 ms", "capture", "unhide"}));
    // The card comes from the closing steps, which finish later than the read, so the test polls
    // for it.
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    EXPECT_EQ(cards[0].cgImage.size(), QSize(64, 48));
    EXPECT_EQ(cards[0].pointSize, QSizeF(64, 48));
    // The file is already saved and attached when the card is shown.
    EXPECT_TRUE(cards[0].sourceURL.has_value());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "capture.result");
    EXPECT_EQ(events[0].properties["kind"], "area");
    EXPECT_EQ(events[0].properties["ok"], true);
    // A success carries its duration and no reason; a failure carries a reason and no duration.
    EXPECT_TRUE(events[0].properties.contains("ms"));
    EXPECT_FALSE(events[0].properties.contains("reason"));
    EXPECT_TRUE(toasts.empty());
}

// Keeps one selection open and tries the other flows against it. The proof is that the session is
// still the same object and that nothing was hidden, read or recorded.
TEST_F(CoordinatorFlows, OpenSelectionRefusesEveryOtherSelectingFlow) {
    coordinator().captureArea();
    SelectionSession *first = coordinator().session();
    ASSERT_NE(first, nullptr);
    coordinator().captureArea();
    coordinator().captureWindow();
    coordinator().captureFullscreen();
    coordinator().captureWithTimer();
    // The area flow is tried a second time with freezing on, since a frozen selection must be
    // refused as well.
    Settings::shared().setBool(SettingsKeys::freezeScreen.key, true);
    coordinator().captureArea();
    // Outlasts the full-screen settle time, so that a capture wrongly started above would have
    // read the screen by the check.
    QTest::qWait(CaptureCoordinator::fullscreenSettleMs + 100);
    EXPECT_EQ(coordinator().session(), first);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_TRUE(events.empty());
    endSelection(SelectionSession::Outcome::cancelled());
}

// The previous area needs no selection, so it still works during a recording. The first capture is
// there to give it an area to retake.
TEST_F(CoordinatorFlows, RecordingRefusesSelectionsButNotThePreviousArea) {
    coordinator().captureArea();
    endSelection(SelectionSession::Outcome::area(QRectF(0, 0, 20, 10)));
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);

    recording = true;
    coordinator().captureArea();
    coordinator().captureWindow();
    coordinator().captureWithTimer();
    coordinator().captureFullscreen();
    EXPECT_EQ(coordinator().session(), nullptr);
    coordinator().capturePreviousArea();
    FLOWS_WAIT((cards.size()) == (size_t(2)), 5000);
    QTest::qWait(CaptureCoordinator::fullscreenSettleMs + 50);
    // Two equal entries: the first capture and its retake. A refused flow that read an area anyway
    // would add a third.
    EXPECT_EQ(rects, (std::vector<QRectF>{QRectF(0, 0, 20, 10), QRectF(0, 0, 20, 10)}));
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "screen") == calls.end());
}

TEST_F(CoordinatorFlows, PreviousAreaFirstSaysThereIsNoneThenRetakesAFailedArea) {
    coordinator().capturePreviousArea();
    // Checked without a wait: with no area to retake, the toast comes during the call itself, and
    // no usage event follows.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QString::fromUtf8("前回の範囲がありません"));
    EXPECT_EQ(toastSeconds[0], 2.0);
    EXPECT_TRUE(events.empty());

    engineFails = true;
    coordinator().captureArea();
    endSelection(SelectionSession::Outcome::area(QRectF(5, 6, 70, 80)));
    // Waits for the event and then reads the toast at once, so the toast must be out by the time
    // the event has arrived.
    FLOWS_WAIT((events.size()) == (size_t(1)), 5000);
    EXPECT_EQ(toasts.back(), QString::fromUtf8("キャプチャに失敗しました"));
    EXPECT_EQ(events[0].properties["ok"], false);
    EXPECT_EQ(events[0].properties["reason"], "capture_failed");
    EXPECT_FALSE(events[0].properties.contains("ms"));
    EXPECT_TRUE(cards.empty());

    // The area was remembered when the selection ended, before the read failed, so it can be
    // retaken without selecting again.
    engineFails = false;
    coordinator().capturePreviousArea();
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    EXPECT_EQ(rects.back(), QRectF(5, 6, 70, 80));
}

TEST_F(CoordinatorFlows, CancellingLeavesNoTraceAndKeepsThePreviousArea) {
    coordinator().captureArea();
    endSelection(SelectionSession::Outcome::area(QRectF(1, 2, 30, 40)));
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    // Drops the traces of the first capture, so whatever turns up later comes from the cancelled
    // flows. The card stays, which is why the count below is 1 and not 0.
    events.clear();
    calls.clear();

    const std::function<void()> starts[] = {[] { coordinator().captureArea(); },
                                            [] { coordinator().captureWindow(); },
                                            [] { coordinator().captureWithTimer(); }};
    for (const auto &start : starts) {
        start();
        endSelection(SelectionSession::Outcome::cancelled());
    }
    // Longer than the settle time, so a capture that went on after its cancellation would have
    // left an event or a card by now.
    QTest::qWait(CaptureCoordinator::settleMs + 100);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(cards.size(), 1u);
    EXPECT_EQ(coordinator().lastAreaRect(), QRectF(1, 2, 30, 40));
    EXPECT_TRUE(calls.empty()); // the timed flow hid nothing
}

TEST_F(CoordinatorFlows, WindowGroupIsCapturedAsAnAreaAndASingleWindowLeavesThePreviousArea) {
    coordinator().captureWindow();
    EXPECT_EQ(coordinator().session()->mode(), SelectionSession::Mode::window);
    // A window selection can end with an area too. It is then recorded with the kind "area" and
    // becomes the previous area.
    endSelection(SelectionSession::Outcome::area(QRectF(10, 10, 300, 200)));
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    EXPECT_EQ(coordinator().lastAreaRect(), QRectF(10, 10, 300, 200));
    EXPECT_EQ(events.back().properties["kind"], "area");

    // This engine replaces the fixture's whole engine, so area and full-screen reads are live from
    // here on; the rest of the test uses only the window capture.
    CaptureCoordinator::Engine engine = CaptureCoordinator::Engine::live();
    engine.captureWindow = [](const CaptureWindow &, const std::optional<CursorOverlay> &) {
        // The return below is never reached, but it gives the lambda the CapturedImage result type
        // that the engine's function needs.
        throw CaptureError(CaptureError::Kind::noImage);
        return CapturedImage(QImage(), QSizeF());
    };
    coordinator().setEngine(engine);
    coordinator().captureWindow();
    CaptureWindow w;
    // Any id will do, as the fake engine throws without looking at the window.
    w.windowID = 77;
    endSelection(SelectionSession::Outcome::picked(w));
    FLOWS_WAIT((events.size()) == (size_t(2)), 5000);
    EXPECT_EQ(events.back().properties["kind"], "window");
    EXPECT_EQ(events.back().properties["reason"], "capture_failed");
    EXPECT_EQ(toasts.back(), QString::fromUtf8("ウィンドウのキャプチャに失敗しました"));
    EXPECT_EQ(coordinator().lastAreaRect(), QRectF(10, 10, 300, 200));
}

TEST_F(CoordinatorFlows, FullScreenIsRecordedAsScreenAndItsFailureToasts) {
    coordinator().captureFullscreen();
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    EXPECT_EQ(events.back().properties["kind"], "screen");
    EXPECT_EQ(events.back().properties["ok"], true);
    // The second run differs only in the failing engine. The event count of 2 shows that a failure
    // is recorded as well as a success.
    engineFails = true;
    coordinator().captureFullscreen();
    FLOWS_WAIT((events.size()) == (size_t(2)), 5000);
    EXPECT_EQ(events.back().properties["reason"], "capture_failed");
    EXPECT_EQ(toasts.back(), QString::fromUtf8("キャプチャに失敗しました"));
}

// The program's own windows (a card, an editor) are not in a full-screen or window capture:
// they are hidden while the screen is read and shown again after; a window capture of one of
// them keeps that one.
TEST_F(CoordinatorFlows, OwnWindowsAreHiddenWhileTheScreenIsReadAndComeBack) {
    QWidget card, editor;
    card.setWindowTitle("card");
    editor.setWindowTitle("editor");
    card.show();
    editor.show();
    // Filled inside the fake reads, because visibility matters at that moment and not before or
    // after the call.
    std::vector<std::pair<bool, bool>> seen; // card, editor visible at the grab
    CaptureCoordinator::Engine engine = CaptureCoordinator::Engine::live();
    engine.captureDisplayUnderMouse = [&]() -> CapturedImage {
        seen.push_back({card.isVisible(), editor.isVisible()});
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        return CapturedImage(image, QSizeF(40, 30));
    };
    engine.captureWindow = [&](const CaptureWindow &, const std::optional<CursorOverlay> &) {
        seen.push_back({card.isVisible(), editor.isVisible()});
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::green);
        return CapturedImage(image, QSizeF(40, 30));
    };
    coordinator().setEngine(engine);

    coordinator().captureFullscreen();
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    // Captures a given window without a selection. The id is the editor's own, so the coordinator
    // has to recognise it as one of the program's windows and leave it visible.
    coordinator().captureWindowNow(CaptureWindow{std::uint32_t(editor.winId()), {}, {}, {}, 0,
                                                 false},
                                   {});
    FLOWS_WAIT((cards.size()) == (size_t(2)), 5000);
    // Stops the test if a read is missing, since the next lines index both entries.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(false, false)) << "a full-screen capture";
    EXPECT_EQ(seen[1], std::make_pair(false, true)) << "a window capture of the editor";
    EXPECT_TRUE(card.isVisible());
    EXPECT_TRUE(editor.isVisible());
}

// The application hides at the end of the selection; each second's toast comes a whole second
// after the one before, and the last second is followed by the settle time before the screen is
// read and the application comes back.
TEST_F(CoordinatorFlows, TimerCountsDownASecondApartThenCaptures) {
    // Each case lists the complete order of events. With 3 seconds there are three toasts, each
    // followed by 1000 ms, and then the settle wait; 0 and -2 give no countdown and go straight to
    // it.
    const std::string settled = "after 150 ms";
    const std::vector<std::string> noCountdown = {"hide", settled, "capture", "unhide"};
    struct Case {
        int seconds;
        std::vector<std::string> timeline;
    };
    const Case cases[] = {
        {3,
         {"hide", "toast 3 秒後にキャプチャします", "after 1000 ms",
          "toast 2 秒後にキャプチャします", "after 1000 ms", "toast 1 秒後にキャプチャします",
          "after 1000 ms", settled, "capture", "unhide"}},
        {0, noCountdown},
        {-2, noCountdown},
    };
    holdWaits();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        toasts.clear();
        toastSeconds.clear();
        timeline.clear();
        calls.clear();
        // Emptied on each round so that waiting for one card means this round's card. `rects`
        // keeps growing, which is why its last entry is checked.
        cards.clear();
        Settings::shared().setInt(SettingsKeys::selfTimerSeconds.key, c.seconds);
        coordinator().captureWithTimer();
        endSelection(SelectionSession::Outcome::area(QRectF(3, 4, 50, 60)));
        // The area is remembered when the selection ends, before the first held wait has run.
        EXPECT_EQ(coordinator().lastAreaRect(), QRectF(3, 4, 50, 60));
        held.runAll();
        EXPECT_EQ(timeline, c.timeline);
        FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
        EXPECT_EQ(rects.back(), QRectF(3, 4, 50, 60));
        // Each toast lasts 0.9 s, a little less than the 1000 ms to the next one. The number of
        // toasts is covered by the timeline, so just the durations are compared here, and without
        // a countdown both lists are empty.
        EXPECT_EQ(toastSeconds, std::vector<double>(toasts.size(), 0.9));
        EXPECT_EQ(calls, (std::vector<std::string>{"hide", "unhide"}));
    }
}

TEST_F(CoordinatorFlows, TextGoesToTheClipboardWithItsCountOrSaysWhyNot) {
    CaptureCoordinator::Engine engine = CaptureCoordinator::Engine::live();
    engine.captureRect = [](const QRectF &r) {
        QImage image(int(r.width()), int(r.height()), QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    QString recognized;
    bool recognizerFails = false;
    // Captures by reference, so each case changes the answer or makes it throw without installing
    // another engine.
    engine.recognizeText = [&](const QImage &, const std::vector<std::string> &) -> QString {
        if (recognizerFails)
            throw std::runtime_error("no language data");
        return recognized;
    };
    coordinator().setEngine(engine);
    struct Case {
        const char *name;
        QString recognized;
        bool keepLineBreaks;
        bool fails;
        QString clipboard; // what the clipboard holds afterwards
        QString toast;
    };
    const Case cases[] = {
        {"link", "Hello https://example.com", true, false, "Hello https://example.com",
         QString::fromUtf8("25 文字をコピーしました (リンク 1 件を検出)")},
        {"three lines joined", "one\ntwo\nthree", false, false, "one two three",
         QString::fromUtf8("13 文字をコピーしました")},
        {"nothing found", "", true, false, "untouched",
         QString::fromUtf8("テキストが見つかりませんでした")},
        {"recogniser failed", "", true, true, "untouched", QString::fromUtf8("OCR に失敗しました")},
    };
    for (const Case &c : cases) {
        // Put back before each case, so that finding it afterwards proves nothing was copied.
        QGuiApplication::clipboard()->setText("untouched");
        recognized = c.recognized;
        recognizerFails = c.fails;
        Settings::shared().setBool(SettingsKeys::ocrKeepLineBreaks.key, c.keepLineBreaks);
        toasts.clear();
        coordinator().captureOCR();
        endSelection(SelectionSession::Outcome::area(QRectF(0, 0, 50, 20)));
        FLOWS_WAIT((toasts.size()) == (size_t(1)), 5000);
        EXPECT_EQ(toasts[0], c.toast) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboard) << c.name;
    }
    // SetUp does not set this one, so it is put back here for the tests that follow.
    Settings::shared().setBool(SettingsKeys::ocrKeepLineBreaks.key, true);
    // Reading text is not an image capture: it records no usage event, shows no card and does not
    // replace the previous area.
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(cards.empty());
    EXPECT_FALSE(coordinator().lastAreaRect().has_value());
}

// With the card and the copy switched off, the file is the only place the image could go. When
// saving fails too, the card must appear anyway, or the capture would be lost.
TEST_F(CoordinatorFlows, SaveIntoAReadOnlyFolderWithEveryStepOffEndsInTheCard) {
    Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, false);
    Settings::shared().setBool(SettingsKeys::copyAfterCapture.key, false);
    // The folder has to exist before it can be made read-only.
    std::filesystem::create_directories(ImageSaver::directory());
    {
        // Lives in its own block until the card has come, so the save is sure to meet the
        // read-only folder.
        const test::ReadOnlyFolder readOnly(ImageSaver::directory());
        ASSERT_TRUE(readOnly.holds());
        coordinator().captureArea();
        endSelection(SelectionSession::Outcome::area(QRectF(0, 0, 30, 20)));
        FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    }
    // No file was written, so the card has none to point to.
    EXPECT_FALSE(cards[0].sourceURL.has_value());
    EXPECT_TRUE(toasts.empty());
    Settings::shared().setBool(SettingsKeys::showOverlayAfterCapture.key, true);
    // SetUp sets the card option but not this one, so without this line later tests would run with
    // copying off.
    Settings::shared().setBool(SettingsKeys::copyAfterCapture.key, true);
}

// A caller that waits for its capture hears once how it ended: the saved file, a cancelled
// selection, a failed capture, or a refusal while a selection is open or a recording runs.
TEST_F(CoordinatorFlows, AWaitingCallerIsToldOnceHowTheCaptureEnded) {
    using Kind = CaptureCoordinator::Landing::Kind;
    // One list for all the callers, so its size shows both that a caller was told and that none
    // was told twice.
    std::vector<CaptureCoordinator::Landing> told;
    const auto listen = [&told](const CaptureCoordinator::Landing &l) { told.push_back(l); };

    coordinator().captureArea(listen);
    coordinator().captureWindow(listen); // the selection is open: refused at once
    // The refusal arrives during the call, before the first caller hears anything, so it takes
    // index 0 although it was asked second.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].kind, Kind::refused);
    endSelection(SelectionSession::Outcome::area(QRectF(3, 4, 50, 20)));
    FLOWS_WAIT(told.size() == 2u, 5000);
    EXPECT_EQ(told[1].kind, Kind::saved);
    ASSERT_TRUE(told[1].file);
    // The caller and the card must name the same file.
    EXPECT_EQ(told[1].file, cards.at(0).sourceURL);
    EXPECT_EQ(told[1].pixelSize, QSize(50, 20));

    coordinator().captureWindow(listen);
    endSelection(SelectionSession::Outcome::cancelled());
    // Checked without a wait: a cancellation is reported while the selection is being ended.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[2].kind, Kind::cancelled);

    engineFails = true;
    // Takes a given rectangle without a selection, so the failure can come only from the engine.
    coordinator().snapRect(QRectF(0, 0, 10, 10), listen);
    FLOWS_WAIT(told.size() == 4u, 5000);
    EXPECT_EQ(told[3].kind, Kind::failed);
    EXPECT_FALSE(told[3].file);

    recording = true;
    coordinator().captureArea(listen);
    ASSERT_EQ(told.size(), 5u);
    EXPECT_EQ(told[4].kind, Kind::refused);
    // Leaves time for a late second report from any of the five calls.
    QTest::qWait(CaptureCoordinator::settleMs + 100);
    EXPECT_EQ(told.size(), 5u) << "each caller is told once";
}

// While the desktop's window chooser of a Wayland window capture is open, no other capture
// starts: the full screen, an area (frozen or not), the previous area, the timer and the second
// window are each refused at once, and none reads the screen once the chooser has answered.
TEST_F(CoordinatorFlows, TheDesktopsWindowChooserRefusesEveryOtherCapture) {
    using Kind = CaptureCoordinator::Landing::Kind;
    // Provides a previous area; without one, that flow would have nothing to retake and the
    // refusal below would not be put to the test.
    coordinator().captureArea();
    endSelection(SelectionSession::Outcome::area(QRectF(0, 0, 20, 10)));
    FLOWS_WAIT(cards.size() == 1u, 5000);
    // The first capture's read must not count in the check that nothing was read.
    rects.clear();

    std::vector<CaptureCoordinator::Landing> window, others;
    const auto listen = [&others](const CaptureCoordinator::Landing &l) { others.push_back(l); };
    // Makes the window flow ask the desktop's chooser instead of opening a selection, which is why
    // no session exists further down.
    Session::setKindForTesting(Session::Kind::wayland);
    coordinator().captureWindow(
        [&window](const CaptureCoordinator::Landing &l) { window.push_back(l); });
    coordinator().captureFullscreen(listen);
    coordinator().captureArea(listen);
    Settings::shared().setBool(SettingsKeys::freezeScreen.key, true);
    coordinator().captureArea(listen);
    Settings::shared().setBool(SettingsKeys::freezeScreen.key, false);
    coordinator().capturePreviousArea(listen);
    coordinator().captureWindow(listen);
    coordinator().captureWindowNow(CaptureWindow{}, listen);
    // Takes no listener here, so seven flows are tried but six answers expected. A timer that
    // started anyway would show up as an open session.
    coordinator().captureWithTimer();
    Session::setKindForTesting(std::nullopt);
    EXPECT_EQ(coordinator().session(), nullptr);
    // Counted without a wait, since each refusal has to come during its call while the chooser is
    // still open.
    ASSERT_EQ(others.size(), 6u);
    for (const CaptureCoordinator::Landing &l : others)
        EXPECT_EQ(l.kind, Kind::refused);

    // The chooser answers (here: no desktop offers one) and only then may a capture start.
    FLOWS_WAIT(window.size() == 1u, 5000);
    // A refused full-screen capture that was merely postponed would read the screen within this
    // time.
    QTest::qWait(CaptureCoordinator::fullscreenSettleMs + 100);
    EXPECT_EQ(others.size(), 6u) << "each caller is told once";
    EXPECT_TRUE(rects.empty());
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "screen") == calls.end());
    // Shows that the refusal ends with the chooser: the same flow that was turned away above now
    // runs through to a saved file.
    coordinator().captureFullscreen(listen);
    FLOWS_WAIT(others.size() == 7u, 5000);
    EXPECT_EQ(others[6].kind, Kind::saved);
}
