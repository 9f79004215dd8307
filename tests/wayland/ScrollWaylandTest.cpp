// The scrolling capture on a Wayland desktop, inside tests/wayland/wayland-session under a bus of
// the test's own (dbus-run-session): the desktop's portals are scripted and the shared screen is
// a PipeWire video source on the session's daemon showing a page of numbered lines, scrolled
// when the page is told to. (Debian 12's xdg-desktop-portal-wlr shares nothing on a headless
// sway without a render node, and has no RemoteDesktop interface.)
//
// ScrollWaylandLent: the desktop lends its pointer (RemoteDesktop): the program places it over
// the area and turns the wheel, the page moves by the notches the portal received, and the
// whole page below the area's top comes back stitched, line after line.
// ScrollWaylandByHand: the desktop only shares its screen: the program asks the user to scroll,
// the test scrolls the page in steps of its own, and the stop from the menu ends the capture
// with every line seen, in order.
#include "ColourScreenStream.h"
#include "EventuallyTrue.h"
#include "FakeRemoteDesktopPortal.h"
#include "capture/CaptureEngine.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/WaylandScroll.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/geometry/Geometry.h"
#include "platform/Defaults.h"
#include "platform/ScreenSpace.h"
#include "platform/Session.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

using namespace pictavo;

namespace {

constexpr int kLineRows = 26;
constexpr int kLines = 64;
// How far a wheel notch moves the page: an odd number, so that no step is a whole line.
constexpr int kRowsPerNotch = 37;

// A page of numbered lines, the width of the screen: dark text on a grain of its own under
// each line, so that no stretch of the page looks like another (as a real page's pictures and
// words do not; lines of one plain colour would let a band match a line further on).
QImage numberedPage(int width) {
    static const char *const words[] = {"alpha",   "bravo", "charlie", "delta",   "echo",
                                        "foxtrot", "golf",  "hotel",   "india",   "juliett",
                                        "kilo",    "lima",  "mike",    "november"};
    QImage page(width, kLines * kLineRows, QImage::Format_RGB32);
    std::mt19937 grain(5);
    for (int y = 0; y < page.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(page.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int v = 130 + int(grain() % 120);
            row[x] = qRgb(v, v, 255 - v / 3); // the grain shows in grey too
        }
    }
    QPainter p(&page);
    QFont font = p.font();
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(10, 10, 40));
    for (int line = 0; line < kLines; ++line) {
        QString text = QStringLiteral("Line %1").arg(line + 1, 3, 10, QLatin1Char('0'));
        for (int w = 0; w < 2 + line % 4; ++w)
            text += QLatin1Char(' ') + QLatin1String(words[(line * 5 + w * 3) % std::size(words)]);
        p.drawText(QRect(12 + (line % 5) * 11, line * kLineRows, width, kLineRows),
                   Qt::AlignVCenter, text);
    }
    return page;
}

// The numbered line a row of the page belongs to, counted from 1.
int lineOf(int pageRow) {
    return pageRow / kLineRows + 1;
}

class ScrollWaylandBase : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("XDG_SESSION_TYPE") != "wayland" ||
            QGuiApplication::platformName() != "wayland")
            GTEST_SKIP() << "runs inside tests/wayland/wayland-session";
        CaptureCoordinator::shared().resetForTesting();
        Settings &settings = Settings::shared();
        settings.setBool(SettingsKeys::showOverlayAfterCapture.key, true);
        settings.setBool(SettingsKeys::openEditorAfterCapture.key, false);
        auto &hooks = CaptureFlowHooks::shared();
        hooks = CaptureFlowHooks{};
        hooks.toast = [this](const QString &m, double) { toasts.push_back(m); };
        hooks.showQuickAccess = [this](const CapturedImage &c) { handed.push_back(c); };

        test::registerScreenCastWireTypes();
        desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                QStringLiteral("scripted-desktop"));
        ASSERT_TRUE(desktop.isConnected());
        ASSERT_TRUE(
            desktop.registerVirtualObject(Portal::kPath, &portal, QDBusConnection::SubPath));
        ASSERT_TRUE(desktop.registerService(Portal::kService))
            << "another portal owns the bus: run under dbus-run-session";

        screen = QGuiApplication::primaryScreen()->geometry();
        page = numberedPage(screen.width());
        maxOffset = page.height() - screen.height();
        stream =
            std::make_unique<ColourScreenStream>(screen.size(), 30, std::vector<QColor>{Qt::black});
        // The screen shows the page from `offset` down; a frame is painted whole from one offset.
        stream->paintWith([this](std::uint32_t *pixels, QSize size) {
            const int top = offset.load();
            for (int y = 0; y < size.height(); ++y)
                std::memcpy(pixels + std::size_t(y) * size.width(), page.constScanLine(top + y),
                            std::size_t(size.width()) * 4);
        });
        ASSERT_TRUE(test::eventuallyTrue([&] { return stream->node() != 0; }, 10000))
            << stream->error();
        portal.screenCast.node = stream->node();
        portal.screenCast.position = {screen.x(), screen.y()};
        portal.screenCast.size = {screen.width(), screen.height()};
        portal.screenCast.remoteFd = ColourScreenStream::daemonSocket();
        ASSERT_GE(portal.screenCast.remoteFd, 0) << "no PipeWire daemon in the session";
    }
    void TearDown() override {
        CaptureCoordinator::shared().resetForTesting();
        CaptureFlowHooks::shared() = CaptureFlowHooks{};
        stream.reset();
        if (portal.screenCast.remoteFd >= 0)
            close(portal.screenCast.remoteFd);
        desktop.unregisterObject(Portal::kPath, QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("scripted-desktop"));
    }

    QRectF screenRect() const {
        return ScreenSpace::toScreen(QRectF(area), Geometry::primaryScreenHeight());
    }

    // The portal session the run made was closed, once.
    bool sessionClosedOnce() const {
        return test::eventuallyTrue(
            [&] {
                return std::count(portal.screenCast.closedSessions.begin(),
                                  portal.screenCast.closedSessions.end(),
                                  portal.screenCast.sessionPath) == 1;
            },
            5000);
    }

    QString toastList() const { return QStringList(toasts.begin(), toasts.end()).join(" | "); }

    // Where the capture's rows come from, as runs "capture rows a-b: page rows c-d", to say
    // which lines were doubled or lost when the picture is not the page.
    std::string sourcesOf(const QImage &got) const {
        std::string out;
        int runStart = 0, runSource = -2, last = -2;
        const auto flush = [&](int end) {
            out += " [" + std::to_string(runStart) + "-" + std::to_string(end) + ": " +
                   (runSource < 0 ? std::string("?") : std::to_string(runSource + area.top())) +
                   "]";
        };
        for (int y = 0; y < got.height(); ++y) {
            const auto same = [&](int candidate) {
                for (int x = 0; x < area.width(); x += 5)
                    if (got.pixel(x, y) != page.pixel(area.left() + x, area.top() + candidate))
                        return false;
                return true;
            };
            // The row after the last one found first: a blank row stands in many places.
            int source = last >= 0 && last + 1 + area.top() < page.height() && same(last + 1)
                             ? last + 1
                             : -1;
            for (int candidate = 0; candidate + area.top() < page.height() && source < 0;
                 ++candidate)
                if (same(candidate))
                    source = candidate;
            if (y == 0 || (source < 0) != (last < 0) || (source >= 0 && source != last + 1)) {
                if (y > 0)
                    flush(y - 1);
                runStart = y;
                runSource = source;
            }
            last = source;
        }
        flush(got.height() - 1);
        return out;
    }

    // The stitched picture is the page's rows from the area's top on, `rows` of them, under the
    // area's columns: every numbered line in order, none doubled, none lost.
    void expectPageFromTheAreasTop(int rows) const {
        ASSERT_EQ(handed.size(), 1u) << toastList().toStdString();
        const QImage got = handed[0].cgImage.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(got.width(), area.width());
        ASSERT_EQ(got.height(), rows)
            << "lines " << lineOf(area.top()) << " to " << lineOf(area.top() + rows - 1)
            << " expected; rows from" << sourcesOf(got);
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                   std::abs(qBlue(a) - qBlue(b)) <= 8;
        };
        for (int y = 0; y < rows; ++y) {
            int wrong = 0;
            for (int x = 0; x < area.width(); x += 3)
                wrong += !near(got.pixel(x, y), page.pixel(area.left() + x, area.top() + y));
            ASSERT_EQ(wrong, 0) << "row " << y << " of the capture is not line "
                                << lineOf(area.top() + y) << "'s; rows from" << sourcesOf(got);
        }
    }

    QDBusConnection desktop{QString()};
    test::FakeRemoteDesktop portal;
    std::unique_ptr<ColourScreenStream> stream;
    QRect screen;
    QImage page;
    int maxOffset = 0;
    std::atomic<int> offset{0};
    // Desktop pixels: away from the screen's edges, and not a whole number of lines.
    const QRect area{80, 60, 400, 250};
    std::vector<QString> toasts;
    std::vector<CapturedImage> handed;
};

class ScrollWaylandLent : public ScrollWaylandBase {};

TEST_F(ScrollWaylandLent, ThePagesNumberedLinesAreStitchedInOrderToItsEnd) {
    // A desktop that shares its screen offers the scrolling capture.
    EXPECT_EQ(Session::withheldReason(Session::Withheld::syntheticScroll), nullptr);
    int notches = 0;
    portal.onWheel = [&](uint axis, int steps) {
        if (axis != 0 || steps <= 0)
            return;
        notches += steps;
        offset = std::min(offset.load() + steps * kRowsPerNotch, maxOffset);
    };
    WaylandScroll::run(screenRect());
    ASSERT_TRUE(test::eventuallyTrue([&] { return !handed.empty(); }, 60000))
        << "nothing handed on; toasts: " << toastList().toStdString();
    ASSERT_EQ(offset.load(), maxOffset) << "the page was not scrolled to its end";
    expectPageFromTheAreasTop(maxOffset + area.height());

    // One question for the screen and the pointer: the pointer, then no persistence asked of
    // the screen alone (a remote desktop share keeps its own).
    EXPECT_EQ(portal.calls.front(), "CreateSession");
    EXPECT_EQ(portal.devicesOptions.value("types").toUInt(), 2u);
    EXPECT_EQ(portal.devicesOptions.value("persist_mode").toUInt(), 2u);
    EXPECT_EQ(portal.screenCast.selectOptions.value("types").toUInt(), 1u);
    EXPECT_FALSE(portal.screenCast.selectOptions.contains("persist_mode"));
    EXPECT_EQ(Settings::shared()
                  .defaults()
                  .string(WaylandScroll::remoteDesktopRestoreTokenKey)
                  .value_or(""),
              "remote-3");
    // The pointer went to the middle of the area on the shared stream before the first notch;
    // every call was on the session, every notch down the vertical axis.
    ASSERT_FALSE(portal.pointerCalls.empty());
    const test::FakeRemoteDesktop::PointerCall &first = portal.pointerCalls.front();
    ASSERT_EQ(first.method, "NotifyPointerMotionAbsolute");
    ASSERT_EQ(first.values.size(), 3u);
    EXPECT_EQ(first.values[0].toUInt(), portal.screenCast.node);
    EXPECT_DOUBLE_EQ(first.values[1].toDouble(), QRectF(area).center().x());
    EXPECT_DOUBLE_EQ(first.values[2].toDouble(), QRectF(area).center().y());
    int wheelCalls = 0;
    for (const auto &call : portal.pointerCalls) {
        EXPECT_EQ(call.session, portal.screenCast.sessionPath) << call.method.toStdString();
        if (call.method != "NotifyPointerAxisDiscrete")
            continue;
        ++wheelCalls;
        ASSERT_EQ(call.values.size(), 2u);
        EXPECT_EQ(call.values[0].toUInt(), 0u);
        EXPECT_GT(call.values[1].toInt(), 0);
    }
    // The page's end comes after the notches that reached it, and one more that moved nothing.
    EXPECT_GE(notches * kRowsPerNotch, maxOffset);
    EXPECT_LE(wheelCalls, 31);
    EXPECT_EQ(toasts.front(), LE(QStringLiteral("スクロールキャプチャ中… 終端で自動停止します")))
        << toastList().toStdString();
    // The share ends with the capture.
    EXPECT_TRUE(sessionClosedOnce());
}

// The user dismisses the desktop's question: one toast, nothing handed on, the pointer never
// moved, the session closed.
TEST_F(ScrollWaylandLent, ACancelledShareGivesOneToastAndNothingElse) {
    portal.startCode = 1;
    WaylandScroll::run(screenRect());
    ASSERT_TRUE(test::eventuallyTrue([&] { return !toasts.empty(); }, 20000));
    QTest::qWait(1500); // a second toast or a capture, were there one, would come by now
    EXPECT_EQ(toasts, std::vector<QString>{LE(QStringLiteral(
                          "画面の共有がキャンセルされたため、キャプチャしませんでした"))})
        << toastList().toStdString();
    EXPECT_TRUE(handed.empty());
    EXPECT_TRUE(portal.pointerCalls.empty());
    EXPECT_TRUE(sessionClosedOnce());
}

class ScrollWaylandByHand : public ScrollWaylandBase {
protected:
    void SetUp() override {
        portal.lendsPointer = false;
        ScrollWaylandBase::SetUp();
    }
};

TEST_F(ScrollWaylandByHand, TheLinesTheUserScrolledToAreStitchedInOrderUntilTheStop) {
    const QString askToScroll = LE(
        QStringLiteral("スクロールキャプチャ: この表示が消えたら範囲を手でスクロールしてください\n"
                       "止めるにはもう一度スクロールキャプチャを選びます"));
    WaylandScroll::run(screenRect());
    ASSERT_TRUE(test::eventuallyTrue(
        [&] { return std::find(toasts.begin(), toasts.end(), askToScroll) != toasts.end(); },
        20000))
        << "the user was not asked to scroll; toasts: " << toastList().toStdString();
    QTest::qWait(4000); // the notice goes, then the first picture
    // The user's own steps: uneven, one too small to tell, one back up.
    for (int rows : {90, 131, 3, 64, -50, 140, 118, 77}) {
        offset = std::clamp(offset.load() + rows, 0, maxOffset);
        QTest::qWait(1000);
    }
    const int reached = 90 + 131 + 3 + 64 - 50 + 140 + 118 + 77;
    ASSERT_EQ(offset.load(), reached);
    EXPECT_TRUE(handed.empty()) << "the capture ended before the user's stop";
    // The stop: the menu's scrolling capture again.
    CaptureCoordinator::shared().scrollCapture();
    ASSERT_TRUE(test::eventuallyTrue([&] { return !handed.empty(); }, 20000))
        << "nothing handed on; toasts: " << toastList().toStdString();
    expectPageFromTheAreasTop(reached + area.height());
    EXPECT_TRUE(portal.pointerCalls.empty());
    EXPECT_EQ(portal.screenCast.calls.front(), "CreateSession");
    // The stop started no new selection.
    EXPECT_EQ(CaptureCoordinator::shared().session(), nullptr);
}

// A desktop without the ScreenCast portal: the control stays off with its reason, and a run
// started anyway (a key the desktop binds to the action) ends with that reason as its one toast.
TEST(ScrollWaylandNoPortal, TheControlSaysWhyAndARunEndsWithOneToast) {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") != "wayland" ||
        QGuiApplication::platformName() != "wayland")
        GTEST_SKIP() << "runs inside tests/wayland/wayland-session";
    const char *why = Session::withheldReason(Session::Withheld::syntheticScroll);
    ASSERT_NE(why, nullptr);
    std::vector<QString> toasts;
    std::vector<CapturedImage> handed;
    auto &hooks = CaptureFlowHooks::shared();
    hooks = CaptureFlowHooks{};
    hooks.toast = [&](const QString &m, double) { toasts.push_back(m); };
    hooks.showQuickAccess = [&](const CapturedImage &c) { handed.push_back(c); };
    const QRectF area =
        ScreenSpace::toScreen(QRectF(80, 60, 400, 250), Geometry::primaryScreenHeight());
    WaylandScroll::run(area);
    ASSERT_TRUE(test::eventuallyTrue([&] { return !toasts.empty(); }, 20000));
    QTest::qWait(1000);
    EXPECT_EQ(toasts, std::vector<QString>{LE(QString::fromUtf8(why))});
    EXPECT_TRUE(handed.empty());
    hooks = CaptureFlowHooks{};
}

} // namespace
