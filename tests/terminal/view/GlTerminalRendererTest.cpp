// The view drawn through OpenGL against the same view drawn with QPainter, the row cache at work
// frame by frame, and the fall-back to QPainter. Run on the X server (a QOpenGLWidget needs a
// real window).
#include "terminal/view/gpu/GlTerminalRenderer.h"

#include "EventuallyTrue.h"
#include "FrameComparison.h"
#include "GpuViewTestSupport.h"
#include "ViewScreenText.h"

#include "platform/DebugLog.h"
#include "terminal/core/Terminal.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/gpu/CursorBlinkTimer.h"
#include "terminal/view/gpu/GlSurfaceView.h"
#include "terminal/view/widget/TerminalView.h"
#include "terminal/view/widget/TerminalViewDelegate.h"
#include "terminal/view/widgets/CaretView.h"

#include <QScrollBar>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLFunctions_3_3_Core>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::screenOf;
using pictavo::test::eventuallyTrue;

namespace {

bool run(TerminalView &view, const std::string &command, const std::string &text, QSize size) {
    return test::runInGpuView(view, command, text, size);
}

bool nextFrame(TerminalView &view) {
    return test::nextGpuFrame(view);
}

// The same screen, caret included (a steady block that does not wait for focus), drawn by the
// GPU surface and by the painter: equal within one step, over the whole grid.
TEST(GlTerminalRenderer, ViewFrameEqualsThePainterFrame) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    test::useSteadyFixtureCaret(view);
    ASSERT_TRUE(run(view, std::string("printf '%s' '") + test::gpuFixtureScreen() + "'; sleep 30",
                    "$ W", {480, 160}));
    // The caret follows the cursor on the display after the output.
    ASSERT_TRUE(eventuallyTrue([&] {
        return view.caretView()->isVisible() && view.caretView()->y() > 0 &&
               view.caretView()->ctline();
    }));
    QImage painter = test::painterFrameWithCaret(view);

    view.setUseGpu(true);
    view.setUseGpu(true); // a second call attaches nothing more
    ASSERT_NE(view.gpuSurface(), nullptr);
    EXPECT_EQ(view.findChildren<GlSurfaceView *>().size(), 1);
    ASSERT_TRUE(nextFrame(view)) << "no GPU frame";
    ASSERT_FALSE(view.gpuSurface()->failed());
    EXPECT_FALSE(view.caretView()->isVisible()); // the frames draw the caret
    const QImage gpu = view.gpuSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);

    const QRect grid = test::gpuGridRect(view, painter.devicePixelRatio());
    const auto [worst, differing] =
        test::compareFrames(painter.copy(grid), gpu.copy(grid), "gl-view");
    EXPECT_LE(worst, 1) << differing << " pixels differ";

    view.setUseGpu(false);
    EXPECT_EQ(view.gpuSurface(), nullptr);
    EXPECT_TRUE(view.findChildren<GlSurfaceView *>().isEmpty());
}

// Output after the first frame is drawn into the framebuffer the surface keeps, only where it
// changed, on either path: the frame then shown still equals the painter's whole picture, and a
// frame with nothing new draws nothing.
TEST(GlTerminalRenderer, FramesAfterAnEditStillEqualThePainterFrame) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    for (const bool renderThread : {false, true}) {
        SCOPED_TRACE(renderThread ? "render thread" : "GUI thread");
        TerminalView view;
        test::useSteadyFixtureCaret(view);
        view.preferRenderThread = renderThread;
        ASSERT_TRUE(run(view, std::string("printf '%s' '") + test::gpuFixtureScreen() + "'; cat",
                        "$ W", {480, 160}));
        view.setUseGpu(true);
        ASSERT_TRUE(nextFrame(view)) << "no GPU frame";
        ASSERT_EQ(view.usesRenderThread(), renderThread);

        // The terminal echoes the typed letters after the prompt, and the caret moves on.
        view.send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>("xy"), 2));
        ASSERT_TRUE(
            eventuallyTrue([&] { return screenOf(view).find("$ Wxy") != std::string::npos; }));
        ASSERT_TRUE(eventuallyTrue([&] {
            return nextFrame(view) && view.caretView()->ctline() &&
                   view.caretView()->geometry().x() > view.cellDimension().width() * 5;
        }));
        ASSERT_TRUE(nextFrame(view));
        if (!renderThread) {
            EXPECT_TRUE(view.gpuSurface()->renderer()->lastDrawnSpans().empty());
        }
        const QImage painter = test::painterFrameWithCaret(view);
        const QImage gpu =
            view.gpuSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const QRect grid = test::gpuGridRect(view, painter.devicePixelRatio());
        const auto [worst, differing] = test::compareFrames(
            painter.copy(grid), gpu.copy(grid), renderThread ? "gl-edit-render-thread" : "gl-edit");
        EXPECT_LE(worst, 1) << differing << " pixels differ";
    }
}

// The caret in GPU frames blinks: each turn of the blink timer draws the other phase, a steady
// style stops the timer and shows the caret, and an inactive window keeps it still and shown.
TEST(GlTerminalRenderer, CaretBlinksInTheFrames) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    view.caretView()->tracksFocus = false;
    view.setCursorStyle(CursorStyle::blinkBlock);
    view.caretView()->setCaretColor(QColor(255, 200, 40));
    ASSERT_TRUE(run(view, "printf 'go'; sleep 30", "go", {320, 120}));
    view.setUseGpu(true);
    ASSERT_NE(view.gpuCaretBlink(), nullptr);
    CursorBlinkTimer &blink = *view.gpuCaretBlink();
    // Only the test turns the phase: a loaded machine may take longer than 0.7 s per frame.
    blink.setHalfPeriodMs(3'600'000);
    ASSERT_TRUE(nextFrame(view)) << "no GPU frame";
    const auto caretShown = [&] {
        const QImage frame = view.gpuSurface()->grabFramebuffer();
        const double dpr = view.devicePixelRatioF();
        const QPoint centre = view.caretView()->geometry().center();
        return frame.pixelColor(int(centre.x() * dpr), int(centre.y() * dpr)) ==
               QColor(255, 200, 40);
    };
    ASSERT_TRUE(caretShown());
    EXPECT_TRUE(blink.running());
    for (const bool shown : {false, true, false}) {
        blink.toggle();
        ASSERT_TRUE(nextFrame(view));
        EXPECT_EQ(caretShown(), shown);
        if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
            view.gpuSurface()->grabFramebuffer().save(
                QString::fromLocal8Bit(dir) + "/gl-caret-blink-" + (shown ? "on" : "off") + ".png");
    }
    view.setCursorStyle(CursorStyle::steadyBlock);
    ASSERT_TRUE(nextFrame(view));
    EXPECT_FALSE(blink.running());
    EXPECT_TRUE(caretShown());

    view.setCursorStyle(CursorStyle::blinkBlock);
    ASSERT_TRUE(nextFrame(view));
    ASSERT_TRUE(blink.running());
    blink.toggle();
    ASSERT_TRUE(nextFrame(view));
    ASSERT_FALSE(caretShown());
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&view, &deactivate);
    ASSERT_TRUE(nextFrame(view));
    EXPECT_FALSE(blink.running());
    EXPECT_TRUE(caretShown());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&view, &activate);
    ASSERT_TRUE(nextFrame(view));
    EXPECT_TRUE(blink.running());
}

// An unchanged frame rebuilds no row, a changed line one, a scroll every row; a shorter screen
// forgets the rows below it; a graphics command rebuilds all rows in full, never drawing one
// empty.
TEST(GlTerminalRenderer, RowsAreRebuiltOnlyWhenTheirContentChanges) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    ASSERT_TRUE(run(view, "i=0; while [ $i -lt 60 ]; do echo line $i; i=$((i+1)); done; cat",
                    "line 59", {400, 300}));
    view.setUseGpu(true);
    ASSERT_TRUE(test::settledGpuFrames(view));
    GlTerminalRenderer &renderer = *view.gpuSurface()->renderer();
    const std::int64_t rows = view.terminal().rows();
    ASSERT_GE(rows, 5);

    ASSERT_TRUE(nextFrame(view));
    EXPECT_EQ(renderer.stats().rebuilt, 0);
    EXPECT_EQ(renderer.stats().cached, rows);

    // The typed letter, echoed on the cursor's line: one row more, however many frames it took.
    const GpuFrameStats before = renderer.pass().totals();
    const std::uint8_t x = 'x';
    view.send({&x, 1});
    ASSERT_TRUE(eventuallyTrue([&] { return screenOf(view).find("\nx") != std::string::npos; }));
    ASSERT_TRUE(nextFrame(view));
    EXPECT_EQ(renderer.pass().totals().rebuilt - before.rebuilt, 1);
    EXPECT_EQ(renderer.pass().totals().reuseMiss, 0);

    // Counted over every frame since: the view may draw one of its own before ours.
    GpuFrameStats at = renderer.pass().totals();
    view.binding().host().stateLock().withLock([&] { view.viewport().scrollTo(10); });
    ASSERT_TRUE(nextFrame(view));
    EXPECT_EQ(renderer.pass().totals().rebuilt - at.rebuilt, rows);

    // An image stored under a new id moves the graphics signature: every row, all with cells.
    at = renderer.pass().totals();
    view.binding().host().stateLock().withLock([&] {
        auto &state = view.terminal().kittyGraphics().state();
        state.nextImageId += 1;
    });
    ASSERT_TRUE(nextFrame(view));
    EXPECT_EQ(renderer.pass().totals().reuseMiss, 0);
    EXPECT_EQ(renderer.pass().totals().rebuilt - at.rebuilt, rows);

    view.resize(400, 120);
    ASSERT_TRUE(eventuallyTrue([&] { return view.terminal().rows() < rows; }));
    ASSERT_TRUE(nextFrame(view));
    EXPECT_LE(std::int64_t(renderer.pass().rowCache().size()), view.terminal().rows());
}

// A client that notes, as each display update reports its rows, the lines handed to the next GPU
// frame: the update has handed them over then and no frame has drawn them yet.
struct DirtyLinesClient final : TerminalViewDelegate {
    struct Seen {
        std::int64_t start, end, yDisp;
        std::optional<GpuDirtyRange::Lines> dirty;
    };
    std::vector<Seen> seen;

    void sizeChanged(TerminalView &, std::int64_t, std::int64_t) override {}
    void setTerminalTitle(TerminalView &, const QString &) override {}
    void hostCurrentDirectoryUpdate(TerminalView &, const std::optional<QString> &) override {}
    void send(TerminalView &source, std::span<const std::uint8_t> data) override {
        source.binding().process().send(data);
    }
    void scrolled(TerminalView &, double) override {}
    void rangeChanged(TerminalView &source, std::int64_t startY, std::int64_t endY) override {
        const std::int64_t yDisp = source.binding().host().stateLock().withLock(
            [&] { return source.terminal().activeBuffer().yDisp(); });
        seen.push_back({startY, endY, yDisp, source.gpuDirtyLines()});
    }
};

// A display update hands the rows it found damaged to the GPU frames as lines of the ring (on a
// screen scrolled down the scrollback, the rows moved by the top line); the next frame takes
// them and builds exactly those again, and leaves nothing for the one after.
TEST(GlTerminalRenderer, DisplayUpdatesHandTheirDamagedRowsToTheNextFrame) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    TerminalView view;
    ASSERT_TRUE(run(view, "i=0; while [ $i -lt 60 ]; do echo line $i; i=$((i+1)); done; cat",
                    "line 59", {400, 300}));
    view.setUseGpu(true);
    ASSERT_TRUE(test::settledGpuFrames(view));
    DirtyLinesClient client;
    view.terminalDelegate = &client;
    view.notifyUpdateChanges = true;
    GlTerminalRenderer &renderer = *view.gpuSurface()->renderer();
    const GpuFrameStats before = renderer.pass().totals();

    const std::uint8_t x = 'x';
    view.send({&x, 1});
    ASSERT_TRUE(eventuallyTrue([&] {
        return std::any_of(client.seen.begin(), client.seen.end(),
                           [](const auto &s) { return s.dirty.has_value(); });
    }));
    const auto echo = *std::find_if(client.seen.begin(), client.seen.end(),
                                    [](const auto &s) { return s.dirty.has_value(); });
    EXPECT_GT(echo.yDisp, 0);
    EXPECT_EQ(echo.start, echo.end) << "the echo changed one row";
    EXPECT_EQ(echo.dirty, (GpuDirtyRange::Lines{echo.yDisp + echo.start, echo.yDisp + echo.end}));

    ASSERT_TRUE(nextFrame(view));
    EXPECT_EQ(view.gpuDirtyLines(), std::nullopt) << "a drawn frame leaves its lines behind";
    EXPECT_EQ(renderer.pass().totals().rebuilt - before.rebuilt, 1);
    ASSERT_TRUE(nextFrame(view));
    EXPECT_EQ(renderer.pass().totals().rebuilt - before.rebuilt, 1);
    view.terminalDelegate = nullptr;
}

// A link underlined under the pointer changes no row's content, so no row key: the display
// update's damage alone makes the next frame build its row again. That frame, drawn into the
// kept framebuffer only where it changed (or on the render thread), equals the painter's whole
// picture with the underline.
TEST(GlTerminalRenderer, ALinkUnderThePointerIsUnderlinedInTheFrames) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    for (const bool renderThread : {false, true}) {
        SCOPED_TRACE(renderThread ? "render thread" : "GUI thread");
        TerminalView view;
        test::useSteadyFixtureCaret(view);
        view.preferRenderThread = renderThread;
        ASSERT_TRUE(run(view, "printf 'see https://a.example/p now\\n'; cat", "a.example/p now",
                        {480, 160}));
        view.setLinkHighlightMode(LinkHighlightMode::hover);
        view.setUseGpu(true);
        ASSERT_TRUE(test::settledGpuFrames(view));
        const QImage plain =
            view.gpuSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
        const GpuFrameStats before =
            renderThread ? GpuFrameStats{} : view.gpuSurface()->renderer()->pass().totals();

        const QSizeF cell = view.cellDimension();
        const QPointF onLink((8 + 0.5) * cell.width(), 0.5 * cell.height());
        QMouseEvent move(QEvent::MouseMove, onLink, view.mapToGlobal(onLink), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        ASSERT_TRUE(view.hoveredLink());
        const QRect grid = test::gpuGridRect(view, view.devicePixelRatioF());
        QImage gpu;
        const bool underlined = eventuallyTrue([&] {
            if (!nextFrame(view))
                return false;
            gpu = view.gpuSurface()->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
            return gpu != plain;
        });
        EXPECT_TRUE(underlined) << "the frames never show the underline";
        if (const QByteArray dir = qgetenv("PICTAVO_GRAB_DIR"); !dir.isEmpty())
            gpu.save(QString::fromLocal8Bit(dir) + "/gl-link-hover" +
                     (renderThread ? "-render-thread" : "") + ".png");
        const QImage painter = test::painterFrameWithCaret(view);
        const auto [worst, differing] =
            test::compareFrames(painter.copy(grid), gpu.copy(grid),
                                renderThread ? "gl-link-hover-render-thread" : "gl-link-hover");
        EXPECT_LE(worst, 1) << differing << " pixels differ";
        if (!renderThread) {
            // The link's row alone was built again.
            EXPECT_EQ(view.gpuSurface()->renderer()->pass().totals().rebuilt - before.rebuilt, 1);
        }
    }
}

// A surface whose programs do not build reports it, logs it, and the view draws with QPainter.
TEST(GlTerminalRenderer, ARendererThatCannotBeMadeLeavesQPainterDrawing) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X server";
    QWidget host;
    host.resize(200, 100);
    bool told = false;
    auto *surface = new GlSurfaceView(
        &host,
        [](QOpenGLFunctions_3_3_Core &, std::string *error) {
            *error = "text.frag: 0:3(1): error: syntax error";
            return std::unique_ptr<GlTerminalRenderer>();
        },
        [] { return GpuFrameView{}; });
    surface->onFailed = [&](const QString &why) { told = why.contains("syntax error"); };
    surface->resize(200, 100);
    host.show();
    ASSERT_TRUE(eventuallyTrue([&] { return told; }, 10000));
    EXPECT_TRUE(surface->failed());
    EXPECT_NE(pictavo::DebugLog::tail().find("drawing with QPainter: text.frag"),
              std::string::npos);

    TerminalView view;
    view.resize(300, 120);
    view.show();
    view.setUseGpu(true);
    ASSERT_TRUE(nextFrame(view));
    // Failing later, the view lets the surface go and paints itself again.
    view.gpuSurface()->onFailed(QStringLiteral("lost"));
    EXPECT_FALSE(view.usesGpu());
    EXPECT_TRUE(view.caretView()->isVisible() || !view.hasFocusState());
}

} // namespace
