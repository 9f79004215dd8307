// Window capture on a Wayland desktop, inside tests/wayland/wayland-session under
// dbus-run-session: the desktop's portals are scripted on that bus of the test's own.
//
// WindowCaptureWaylandShare: the ScreenCast portal shares single windows; the window the
// desktop's chooser picks is a PipeWire video source of known pixels on the session's daemon
// (BGRx memfd buffers, as a wlroots desktop sends them). The real coordinator takes the capture
// through the real pipeline into the library.
// WindowCaptureWaylandFallback: desktops that share no single window: the Screenshot portal's
// own picker where it is there, one toast where nothing can pick a window.
#include "ColourScreenStream.h"
#include "EventuallyTrue.h"
#include "FakeScreenCastPortal.h"
#include "LibraryFiles.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/WaylandWindowCapture.h"
#include "document/library/ImageSaver.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

using namespace pictavo;
using test::libraryFiles;
using Landing = CaptureCoordinator::Landing;

namespace {

// The window's two halves: an odd width, so that a picture cut short, shifted or mirrored by a
// pixel shows.
const QSize kWindow(321, 201);
const QColor kLeft(220, 30, 30), kRight(30, 60, 220);

QImage knownWindow() {
    QImage image(kWindow, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, x < kWindow.width() / 2 ? kLeft : kRight);
    return image;
}

// The first pixel where two pictures differ, or none when they are equal in size and pixels.
std::optional<QPoint> firstDifference(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return QPoint(-1, -1);
    const QImage x = a.convertToFormat(QImage::Format_RGB32),
                 y = b.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            if (x.pixel(col, row) != y.pixel(col, row))
                return QPoint(col, row);
    return std::nullopt;
}

// What every window capture test sets up: the coordinator with no card and no editor after a
// capture, the toasts collected, the library as it was before.
class WaylandWindowCaptureBase : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("XDG_SESSION_TYPE") != "wayland" ||
            QGuiApplication::platformName() != "wayland")
            GTEST_SKIP() << "runs inside tests/wayland/wayland-session";
        CaptureCoordinator::shared().resetForTesting();
        Settings &settings = Settings::shared();
        settings.setBool(SettingsKeys::showOverlayAfterCapture.key, false);
        settings.setBool(SettingsKeys::openEditorAfterCapture.key, false);
        settings.setBool(SettingsKeys::showCursorInScreenshots.key, false);
        std::filesystem::create_directories(ImageSaver::directory());
        auto &hooks = CaptureFlowHooks::shared();
        hooks = CaptureFlowHooks{};
        hooks.toast = [this](const QString &m, double) { toasts.push_back(m); };
        before = libraryFiles();
    }
    void TearDown() override {
        CaptureCoordinator::shared().resetForTesting();
        CaptureFlowHooks::shared() = CaptureFlowHooks{};
    }

    // A window capture as the tray's item starts it; how it ended.
    std::optional<Landing> captureWindow() {
        std::optional<Landing> landed;
        CaptureCoordinator::shared().captureWindow([&](const Landing &l) { landed = l; });
        test::eventuallyTrue([&] { return landed.has_value(); }, 30000);
        return landed;
    }

    QString toastList() const { return QStringList(toasts.begin(), toasts.end()).join(" | "); }

    std::vector<QString> toasts;
    std::set<std::filesystem::path> before;
};

class WindowCaptureWayland : public WaylandWindowCaptureBase {
protected:
    void SetUp() override {
        WaylandWindowCaptureBase::SetUp();
        if (IsSkipped())
            return;
        desktop =
            std::make_unique<test::ServedScreenCast>(QString(), QStringLiteral("scripted-desktop"));
        ASSERT_TRUE(desktop->serving())
            << "another portal owns the bus: run under dbus-run-session";
        // One window, shared as desktops share one: its size, no place on the desktop.
        portal().sourceTypes = 1 | 2;
        portal().sourceType = 2;
        portal().withPosition = false;
        portal().size = {kWindow.width(), kWindow.height()};
    }
    void TearDown() override {
        WaylandWindowCaptureBase::TearDown();
        desktop.reset();
    }

    // The one file the capture added to the library.
    std::optional<std::filesystem::path> addedFile() const {
        std::vector<std::filesystem::path> added;
        for (const auto &f : libraryFiles())
            if (!before.count(f) && f.extension() == ".png")
                added.push_back(f);
        if (added.size() != 1)
            return std::nullopt;
        return added.front();
    }

    // Whether a toast says why a window capture failed.
    bool toldARefusal() const {
        using R = SharedWindow::Refusal;
        const std::vector<QString> refusals{WaylandWindowCapture::notOfferedText(),
                                            WaylandWindowCapture::refusalText(R::cancelled),
                                            WaylandWindowCapture::refusalText(R::refused),
                                            WaylandWindowCapture::refusalText(R::timedOut),
                                            WaylandWindowCapture::refusalText(R::noPipeWire),
                                            WaylandWindowCapture::failedText()};
        for (const QString &t : toasts)
            if (std::find(refusals.begin(), refusals.end(), t) != refusals.end())
                return true;
        return false;
    }
    // The first toast says the desktop asks which window, once; none says why a capture failed
    // (the pipeline's own toast about the saved capture may follow).
    bool toldTheHintAndNoRefusal() const {
        return !toasts.empty() && toasts.front() == WaylandWindowCapture::hintText() &&
               std::count(toasts.begin(), toasts.end(), WaylandWindowCapture::hintText()) == 1 &&
               !toldARefusal();
    }

    std::unique_ptr<test::ServedScreenCast> desktop;
    test::FakeScreenCast &portal() { return desktop->portal; }
};

class WindowCaptureWaylandShare : public WindowCaptureWayland {
protected:
    void SetUp() override {
        WindowCaptureWayland::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = std::make_unique<ColourScreenStream>(kWindow, 30, std::vector<QColor>{kLeft});
        window->splitRightHalf(kRight);
        ASSERT_TRUE(test::eventuallyTrue([&] { return window->node() != 0; }, 10000))
            << window->error();
        portal().node = window->node();
        portal().remoteFd = ColourScreenStream::daemonSocket();
        ASSERT_GE(portal().remoteFd, 0) << "no PipeWire daemon in the session";
    }
    void TearDown() override {
        if (desktop && portal().remoteFd >= 0)
            close(portal().remoteFd);
        WindowCaptureWayland::TearDown();
        window.reset();
    }

    std::unique_ptr<ColourScreenStream> window;
};

TEST_F(WindowCaptureWaylandShare, TheChosenWindowLandsInTheLibraryAsItsOwnPixels) {
    const std::optional<Landing> landed = captureWindow();
    ASSERT_TRUE(landed) << "the capture never ended; toasts: " << toastList().toStdString();
    ASSERT_EQ(landed->kind, Landing::Kind::saved) << toastList().toStdString();
    EXPECT_EQ(landed->pixelSize, kWindow);
    // The desktop was asked for one window, chosen afresh, and the share ended with the capture.
    EXPECT_EQ(portal().selectOptions.value("types").toUInt(), 2u);
    EXPECT_FALSE(portal().selectOptions.contains("persist_mode"));
    EXPECT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }))
        << "the window's share stayed open";
    // The user was told that the desktop asks, then what the pipeline did; no refusal.
    EXPECT_TRUE(toldTheHintAndNoRefusal()) << toastList().toStdString();
    const std::optional<std::filesystem::path> file = addedFile();
    ASSERT_TRUE(file) << "not exactly one new picture in the library";
    ASSERT_TRUE(landed->file && *landed->file == *file);
    const QImage saved(QString::fromStdString(file->string()));
    const std::optional<QPoint> diff = firstDifference(saved, knownWindow());
    EXPECT_FALSE(diff) << "the saved picture is " << saved.width() << "x" << saved.height()
                       << " and differs at " << diff->x() << "," << diff->y();
}

TEST_F(WindowCaptureWaylandShare, APickTheUserCancelsLeavesNothingAndOneToast) {
    portal().startCode = 1;
    const std::optional<Landing> landed = captureWindow();
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->kind, Landing::Kind::cancelled);
    EXPECT_EQ(libraryFiles(), before);
    EXPECT_EQ(toasts, (std::vector<QString>{
                          WaylandWindowCapture::hintText(),
                          WaylandWindowCapture::refusalText(SharedWindow::Refusal::cancelled)}))
        << toastList().toStdString();
    EXPECT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }));
    // The next capture may start: nothing of the cancelled one is left holding the coordinator.
    portal().startCode = 0;
    toasts.clear();
    const std::optional<Landing> again = captureWindow();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->kind, Landing::Kind::saved) << toastList().toStdString();
}

TEST_F(WindowCaptureWaylandShare, ASharedWindowShowsTheWindowAsItChangesUntilItIsClosed) {
    // A window that turns from the first colour to the second a second after its clock starts.
    ColourScreenStream changing(kWindow, 30, {kLeft, kRight});
    ASSERT_TRUE(test::eventuallyTrue([&] { return changing.node() != 0; }, 10000))
        << changing.error();
    portal().node = changing.node();
    SharedWindow::Opened opened = SharedWindow::open(false, 30);
    ASSERT_TRUE(opened.window) << opened.error;
    EXPECT_EQ(opened.window->pointSize(), kWindow);
    const auto colourNow = [&]() -> std::optional<QColor> {
        std::string error;
        const std::optional<PipeWireStream::Frame> frame =
            opened.window->newest(std::chrono::milliseconds(0), &error);
        if (!frame || frame->image.size() != kWindow)
            return std::nullopt;
        return frame->image.pixelColor(kWindow.width() / 2, kWindow.height() / 2);
    };
    ASSERT_TRUE(test::eventuallyTrue([&] { return colourNow() == kLeft; }, 10000));
    changing.startClock();
    EXPECT_TRUE(test::eventuallyTrue([&] { return colourNow() == kRight; }, 10000))
        << "the shared window kept its first picture";
    // Closing it ends the share on the desktop's side.
    opened.window.reset();
    EXPECT_TRUE(test::eventuallyTrue([&] { return !portal().closedSessions.empty(); }));
}

TEST_F(WindowCaptureWayland, WithoutAWindowShareTheDesktopsOwnPickerAnswers) {
    portal().sourceTypes = 1;
    portal().screenshot = true;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picked = folder.filePath("picked.png");
    ASSERT_TRUE(knownWindow().save(picked));
    portal().screenshotUri = QUrl::fromLocalFile(picked).toString();
    const std::optional<Landing> landed = captureWindow();
    ASSERT_TRUE(landed);
    ASSERT_EQ(landed->kind, Landing::Kind::saved) << toastList().toStdString();
    EXPECT_EQ(portal().screenshotCalls, 1);
    EXPECT_TRUE(portal().screenshotOptions.value("interactive").toBool());
    // No screen share was asked for.
    EXPECT_TRUE(portal().calls.empty());
    // The desktop's dialog says what it asks: no hint of ours that its picture could show.
    EXPECT_FALSE(toldARefusal()) << toastList().toStdString();
    EXPECT_EQ(std::count(toasts.begin(), toasts.end(), WaylandWindowCapture::hintText()), 0)
        << toastList().toStdString();
    const std::optional<std::filesystem::path> file = addedFile();
    ASSERT_TRUE(file);
    const QImage saved(QString::fromStdString(file->string()));
    EXPECT_FALSE(firstDifference(saved, knownWindow()));
    // The portal's file was read and removed.
    EXPECT_FALSE(QFile::exists(picked));

    // Dismissed in the desktop's dialog: nothing more lands, and one toast says so.
    portal().screenshotCode = 1;
    toasts.clear();
    before = libraryFiles();
    const std::optional<Landing> dismissed = captureWindow();
    ASSERT_TRUE(dismissed);
    EXPECT_EQ(dismissed->kind, Landing::Kind::cancelled);
    EXPECT_EQ(toasts, std::vector<QString>{WaylandWindowCapture::refusalText(
                          SharedWindow::Refusal::cancelled)})
        << toastList().toStdString();
    EXPECT_EQ(libraryFiles(), before);
}

TEST_F(WindowCaptureWayland, ADesktopThatCannotPickAWindowSaysSoOnce) {
    struct Case {
        const char *what;
        bool screenCast;
    };
    for (const Case c : {Case{"ScreenCast shares monitors only", true},
                         Case{"no ScreenCast portal at all", false}}) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        portal().sourceTypes = 1;
        portal().screenshot = false;
        if (!c.screenCast)
            desktop->connection.unregisterService(Portal::kService);
        const std::optional<Landing> landed = captureWindow();
        ASSERT_TRUE(landed);
        EXPECT_EQ(landed->kind, Landing::Kind::failed);
        EXPECT_EQ(toasts, std::vector<QString>{WaylandWindowCapture::notOfferedText()})
            << toastList().toStdString();
        EXPECT_TRUE(portal().calls.empty());
        EXPECT_EQ(libraryFiles(), before);
    }
}

} // namespace

namespace {

// The session's own portals (xdg-desktop-portal with its wlroots back end): its ScreenCast shares
// monitors only, and its Screenshot portal refuses the interactive pick. A window capture there
// says once that this desktop does not offer it, and nothing lands.
using WindowCaptureWaylandRealPortal = WaylandWindowCaptureBase;

TEST_F(WindowCaptureWaylandRealPortal, TheWlrootsDesktopSaysWindowCaptureIsNotOffered) {
    const std::optional<Landing> landed = captureWindow();
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->kind, Landing::Kind::failed);
    QTest::qWait(300); // a second toast, were there one, would come with the first
    EXPECT_EQ(toasts, std::vector<QString>{WaylandWindowCapture::notOfferedText()})
        << toastList().toStdString();
    EXPECT_EQ(libraryFiles(), before);
}

} // namespace
