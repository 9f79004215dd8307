// GPU frames built and drawn on the render thread: the same picture as QPainter, frames only
// while the view is in a shown window, the choice of path, and the diagnostics. The frame tests
// run on the X server (a QOpenGLWidget draws only in a real window).
#include "terminal/view/gpu/GlRenderThread.h"

#include "EventuallyTrue.h"
#include "FrameComparison.h"
#include "GpuViewTestSupport.h"

#include "platform/Defaults.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/gpu/RenderScheduler.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QThread>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::screenOf;
using pictavo::test::eventuallyTrue;

namespace {

bool needsNoX() {
    return QGuiApplication::platformName() != "xcb";
}

TEST(GlRenderThread, FramesDrawnOffTheGuiThreadEqualThePainterFrame) {
    if (needsNoX())
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    ASSERT_TRUE(test::showFixtureScreen(view, {480, 160}));
    const QImage painter = test::painterFrameWithCaret(view);

    view.preferRenderThread = true;
    view.setUseGpu(true);
    view.setUseGpu(true); // a second call attaches nothing more
    ASSERT_TRUE(view.usesRenderThread());
    EXPECT_EQ(view.findChildren<GlSurfaceView *>().size(), 1);
    ASSERT_TRUE(test::nextGpuFrame(view)) << "no render-thread frame";
    ASSERT_FALSE(view.gpuSurface()->failed());
    // No renderer on the GUI thread: the frames came from the render thread's.
    EXPECT_EQ(view.gpuSurface()->renderer(), nullptr);
    EXPECT_FALSE(view.caretView()->isVisible());
    const QImage gpu = view.gpuSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    const QRect grid = test::gpuGridRect(view, painter.devicePixelRatio());
    const auto [worst, differing] =
        test::compareFrames(painter.copy(grid), gpu.copy(grid), "gl-render-thread");
    EXPECT_LE(worst, 1) << differing << " pixels differ";

    const QJsonObject d = view.renderThreadDiagnostics();
    EXPECT_TRUE(d["active"].toBool());
    EXPECT_FALSE(d["paused"].toBool());
    EXPECT_GE(d["submitted"].toInteger(), 1);
    EXPECT_GE(d["presentedDamage"].toInteger(), 1);
    EXPECT_LE(d["presentedDamage"].toInteger(), d["damage"].toInteger());
    EXPECT_FALSE(d["trace"].toArray().isEmpty());

    view.setUseGpu(false);
    EXPECT_FALSE(view.usesRenderThread());
    EXPECT_EQ(view.renderThreadDiagnostics(), (QJsonObject{{"active", false}}));
    EXPECT_TRUE(view.findChildren<GlSurfaceView *>().isEmpty());
}

// Out of a shown window nothing is drawn, however much output arrives; shown again, the first
// frame is a full one with the output of the meantime.
TEST(GlRenderThread, AHiddenViewPausesItsFramesAndShowingItDrawsAFullOne) {
    if (needsNoX())
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    view.preferRenderThread = true;
    ASSERT_TRUE(test::runInGpuView(view, "echo ready; cat", "ready", {400, 200}));
    view.setUseGpu(true);
    ASSERT_TRUE(test::nextGpuFrame(view));
    GlRenderThread &thread = *view.gpuSurface()->renderThread();

    view.hide();
    EXPECT_TRUE(view.renderThreadDiagnostics()["paused"].toBool());
    // Frames already queued finish; after them, none.
    QThread::msleep(100);
    const std::int64_t submitted = thread.scheduler().stats().submitted;
    const std::int64_t ticks = thread.scheduler().stats().ticks;
    const std::string typed = "while hidden\n";
    view.send({reinterpret_cast<const std::uint8_t *>(typed.data()), typed.size()});
    ASSERT_TRUE(eventuallyTrue([&] {
        const std::string s = screenOf(view);
        return s.find("while hidden\nwhile hidden") != std::string::npos;
    }));
    QThread::msleep(150);
    EXPECT_EQ(thread.scheduler().stats().submitted, submitted);
    EXPECT_EQ(thread.scheduler().stats().ticks, ticks); // off the display hub

    view.show();
    EXPECT_FALSE(view.renderThreadDiagnostics()["paused"].toBool());
    ASSERT_TRUE(eventuallyTrue([&] { return thread.scheduler().stats().submitted > submitted; }));
    ASSERT_TRUE(eventuallyTrue([&] { return thread.scheduler().activeFrames() == 0; }));
    // The first frame after showing captured every row.
    EXPECT_TRUE(eventuallyTrue([&] { return thread.scheduler().stats().ticks > ticks; }));
    EXPECT_GE(thread.lastStats().rebuilt + thread.lastStats().cached, view.terminal().rows());
}

// The path is chosen when GPU drawing is switched on: the view's own choice, else the
// environment's "1", else the user default.
TEST(GlRenderThread, ThePathIsChosenFromTheViewThenTheEnvironmentThenTheUserDefault) {
    struct Case {
        std::optional<bool> prefer;
        const char *environment; // null: unset
        std::optional<bool> userDefault;
        bool renderThread;
    };
    const Case cases[] = {
        {std::nullopt, nullptr, std::nullopt, false},
        {std::nullopt, nullptr, true, true},
        {std::nullopt, "1", false, true},
        {std::nullopt, "true", false, false}, // only "1" decides
        {std::nullopt, "0", true, true},
        {false, "1", true, false},
        {true, nullptr, false, true},
    };
    pictavo::Defaults &defaults = pictavo::Defaults::standard();
    for (const Case &c : cases) {
        if (c.environment)
            setenv("KELVRA_RENDER_THREAD", c.environment, 1);
        else
            unsetenv("KELVRA_RENDER_THREAD");
        if (c.userDefault)
            defaults.setBool("renderThread", *c.userDefault);
        else
            defaults.remove("renderThread");
        TerminalView view;
        view.preferRenderThread = c.prefer;
        view.setUseGpu(true);
        EXPECT_EQ(view.usesRenderThread(), c.renderThread)
            << "prefer " << (c.prefer ? int(*c.prefer) : -1) << " environment "
            << (c.environment ? c.environment : "unset") << " default "
            << (c.userDefault ? int(*c.userDefault) : -1);
        // Chosen once: a later preference changes nothing until switched off and on.
        view.preferRenderThread = !c.renderThread;
        EXPECT_EQ(view.usesRenderThread(), c.renderThread);
        // Never shown: the scheduler has not started.
        EXPECT_EQ(view.renderThreadDiagnostics(), (QJsonObject{{"active", false}}));
    }
    unsetenv("KELVRA_RENDER_THREAD");
    defaults.remove("renderThread");
}

// The scale GPU frames are drawn at: the override when set, never below 1 and never so large
// that a frame outgrows its texture; otherwise the window's ratio (1 on the test display).
TEST(GlRenderThread, TheRenderingScaleFollowsTheOverrideWithinItsBounds) {
    struct Case {
        std::optional<double> override;
        double scale;
    };
    const Case cases[] = {
        {std::nullopt, 1},
        {0.5, 1},
        {1.5, 1.5},
        {2, 2},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::infinity(), 1},
        {100, TerminalView::maxGpuScale},
    };
    for (const Case &c : cases) {
        TerminalView view;
        ASSERT_EQ(view.devicePixelRatioF(), 1) << "the test display has a ratio of its own";
        view.setGpuScaleFactorOverride(c.override);
        EXPECT_EQ(view.gpuRenderingScaleFactor(), c.scale)
            << (c.override ? std::to_string(*c.override) : "unset");
        EXPECT_EQ(view.gpuScaleFactorOverride().has_value(),
                  c.override.has_value() && std::isfinite(*c.override));
    }
}

// An override of 2 on a display of ratio 1: the next frame is built afresh at twice the pixels
// and shown over the whole grid, so the window looks like the QPainter picture, only smoother.
TEST(GlRenderThread, AScaleOverrideDrawsFramesAtItsScaleStretchedToTheWidget) {
    if (needsNoX())
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    ASSERT_TRUE(test::showFixtureScreen(view, {480, 160}));
    const QImage painter = test::painterFrameWithCaret(view);
    view.preferRenderThread = true;
    view.setUseGpu(true);
    ASSERT_TRUE(test::nextGpuFrame(view));
    GlRenderThread &thread = *view.gpuSurface()->renderThread();

    view.setGpuScaleFactorOverride(2);
    EXPECT_EQ(view.renderThreadDiagnostics()["drawableSize"].toString(), "(960, 320)");
    ASSERT_TRUE(eventuallyTrue([&] { return thread.lastStats().signatureChanged; }));
    ASSERT_TRUE(test::nextGpuFrame(view));
    const QImage gpu = view.gpuSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(gpu.size(), painter.size());
    // Glyph edges differ after the smoothing; the picture as a whole must not. Shown unstretched,
    // the frame's top-left quarter would fill the grid and nearly every row would differ.
    const QRect grid = test::gpuGridRect(view, 1);
    double total = 0;
    for (int y = grid.top(); y <= grid.bottom(); ++y)
        for (int x = grid.left(); x <= grid.right(); ++x) {
            const QRgb a = gpu.pixel(x, y), e = painter.pixel(x, y);
            total += std::abs(qRed(a) - qRed(e)) + std::abs(qGreen(a) - qGreen(e)) +
                     std::abs(qBlue(a) - qBlue(e));
        }
    const double mean = total / (3.0 * grid.width() * grid.height());
    EXPECT_LT(mean, 4) << "mean difference per channel";
    test::compareFrames(painter.copy(grid), gpu.copy(grid), "gl-scale-override");

    view.setGpuScaleFactorOverride(std::nullopt);
    EXPECT_EQ(view.renderThreadDiagnostics()["drawableSize"].toString(), "(480, 160)");
}

// Flooding output with frames on the render thread, resizes and scrolling, then the view goes
// with frames still in flight: nothing is left running and nothing is touched after it is gone.
TEST(GlRenderThread, AFloodedViewTearsDownWithFramesInFlight) {
    if (needsNoX())
        GTEST_SKIP() << "needs an X server";
    for (int round = 0; round < 3; ++round) {
        auto view = std::make_unique<TerminalView>();
        view->preferRenderThread = true;
        ASSERT_TRUE(test::runInGpuView(*view,
                                       "echo go; i=0; while :; do printf '\\033[3%dmflood "
                                       "%d\\033[0m\\n' $((i%8)) $i; i=$((i+1)); done",
                                       "flood", {420, 220}));
        view->setUseGpu(true);
        // Slow under ThreadSanitizer, where the flood holds the host lock most of the time.
        ASSERT_TRUE(eventuallyTrue([&] { return view->gpuSurface()->framesDrawn() > 2; }, 30000));
        for (int i = 0; i < 4; ++i) {
            view->resize(420 + 40 * (i % 2), 220 - 30 * (i % 2));
            view->binding().host().stateLock().withLock([&] { view->viewport().scrollTo(0); });
            QCoreApplication::processEvents();
            QThread::msleep(30);
        }
        view.reset();
    }
}

} // namespace
