// Frames drawn into a framebuffer that keeps the last frame draw only what changed: read back,
// each equals the same frame drawn whole into a fresh framebuffer, pixel for pixel.
#include "DrawTestSupport.h"
#include "GlTestContext.h"

#include "terminal/core/Terminal.h"
#include "terminal/host/HostLock.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/ViewStyle.h"
#include "terminal/view/gpu/GlTerminalRenderer.h"

#include <QOpenGLFramebufferObject>
#include <functional>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// A terminal without a process, drawn by one renderer at scale 1.
struct KeptFrames {
    explicit KeptFrames(QOpenGLFunctions_3_3_Core &gl) : gl(gl) {
        ProcessBinding::Setup setup;
        setup.options.cols = 40;
        setup.options.rows = 10;
        setup.parseOffMain = false;
        binding = ProcessBinding::create(setup);
        painter.nativeBackground = QColor::fromRgba(pictavo::term::test::DrawnTerminal::background);
        painter.nativeForeground = QColor::fromRgba(pictavo::term::test::DrawnTerminal::foreground);
        // The fonts come before the metrics, which are read back from the painter. Rounding the
        // cell height up puts row edges on whole pixels at scale 1.
        painter.setFonts(TerminalFontSet::of(pictavo::term::test::dejaVuMono()));
        const QFontMetricsF m(painter.fonts().normal);
        painter.setCell(QSizeF(m.horizontalAdvance(QLatin1Char('W')),
                               std::ceil(m.ascent() + m.descent() + m.leading())),
                        1);
        // The same native colours go to the painter and to the binding's style, because the
        // renderer is given both the painter and the style's rows.
        binding->style().colors().setNativeBackground(painter.nativeBackground);
        binding->style().colors().setNativeForeground(painter.nativeForeground);
        renderer = GlTerminalRenderer::create(gl, binding->host(), binding->terminal(),
                                              binding->style().rows(), painter);
    }

    void feed(const std::string &bytes) {
        // The bytes go straight to the terminal under the host's state lock instead of through
        // submitBytes, so there is no completion to wait for before drawing.
        binding->host().stateLock().withLock([&] { binding->terminal().feed(bytes); });
    }

    // Built anew for each frame from the terminal's current size and the caret, so a resize or a
    // caret move shows in the next drawing.
    GpuFrameView view() const {
        GpuFrameView v;
        const Terminal &t = binding->terminal();
        v.viewSize = QSizeF(painter.cell().width() * double(t.cols()),
                            painter.cell().height() * double(t.rows()));
        v.drawable = QSize(int(v.viewSize.width()), int(std::ceil(v.viewSize.height())));
        const QSizeF cell = painter.cell();
        // Cell and caret are captured by value, so the frame keeps the position it was made with.
        // The caret is set by the test and does not follow the terminal's cursor: feeding text
        // leaves it in place.
        v.cursor = [cell, caret = caret](Terminal &) {
            CursorFrame c;
            c.bounds = QRectF(QPointF(cell.width() * caret.x(), cell.height() * caret.y()), cell);
            c.style = CursorStyle::steadyBlock;
            c.caretColor = QColor(255, 200, 40);
            c.textColor = Qt::black;
            return c;
        };
        return v;
    }

    // Drawn into `target` as the view draws into the framebuffer it keeps.
    QImage drawKept(QOpenGLFramebufferObject &target) {
        target.bind();
        // The second argument is what sets this call apart from the one in drawWhole(), which
        // leaves it out.
        renderer->render(view(), 0);
        // Waits for the drawing to complete before the framebuffer is read back.
        gl.glFinish();
        target.release();
        return target.toImage();
    }

    // The same frame drawn whole into a new framebuffer.
    QImage drawWhole() {
        // A new framebuffer holds no earlier frame, so anything left undrawn would differ from the
        // kept one.
        QOpenGLFramebufferObject fresh(view().drawable);
        fresh.bind();
        renderer->render(view());
        gl.glFinish();
        fresh.release();
        return fresh.toImage();
    }

    QOpenGLFunctions_3_3_Core &gl;
    std::shared_ptr<ProcessBinding> binding;
    TerminalContentsPainter painter;
    // Declared after the binding and the painter it is created from, so it is destroyed before
    // them.
    std::unique_ptr<GlTerminalRenderer> renderer;
    QPoint caret{0, 0};
};

std::string screen() {
    std::string s;
    for (int r = 0; r < 10; ++r) {
        // Foregrounds run through 31 to 37 and start again, so rows 0 and 7 share palette entry 1.
        s += "\x1b[" + std::to_string(31 + r % 7) + "mrow " + std::to_string(r) +
             "\x1b[0m \x1b[4mgj_\x1b[0m \xe2\x94\x9c\xe2\x94\x80\xe2\x94\xa4 \xe7\x95\x8c " +
             "\x1b[44m  \x1b[0m";
        // No line break after the tenth row, which would scroll the first one away.
        if (r < 9)
            s += "\r\n";
    }
    return s;
}

// A sequence of changes, each drawn into the kept framebuffer: only the changed pixel rows are
// drawn (none for an unchanged frame, the whole frame where everything may have changed), and
// what the framebuffer then holds is the whole frame, pixel for pixel.
TEST(KeptFramebuffer, PartialFramesEqualWholeFramesThroughChanges) {
    pictavo::term::test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    // Keeps a reference to the context's functions, so the context is declared first and goes
    // last.
    KeptFrames f(*context.gl());
    ASSERT_NE(f.renderer, nullptr);
    f.feed(screen());
    auto kept = std::make_unique<QOpenGLFramebufferObject>(f.view().drawable);
    // The first frame fills the framebuffer and is what the first step is compared with.
    QImage shown = f.drawKept(*kept);

    enum class Drawn { nothing, part, whole };
    struct Step {
        const char *name;
        std::function<void()> change;
        Drawn drawn;
    };
    // The steps build on each other: terminal, caret and framebuffer carry over, so moving or
    // removing one changes what later steps start from.
    const std::vector<Step> steps{
        {"unchanged", [] {}, Drawn::nothing},
        {"a row edited", [&] { f.feed("\x1b[3;6HEDIT\x1b[42m!\x1b[0m"); }, Drawn::part},
        {"a row cleared", [&] { f.feed("\x1b[5;1H\x1b[2K"); }, Drawn::part},
        {"the caret moved", [&] { f.caret = QPoint(12, 6); }, Drawn::part},
        {"two rows apart", [&] { f.feed("\x1b[1;1HA\x1b[9;1HB"); }, Drawn::part},
        {"scrolled by output", [&] { f.feed("\x1b[10;1H\r\nnew last line\r\n"); }, Drawn::whole},
        {"selection",
         [&] {
             f.binding->host().stateLock().withLock([&] {
                 f.binding->style().rows().selectionOverride =
                     SelectionSnapshot{true, Position{2, 2}, Position{9, 4}, 40};
             });
         },
         Drawn::whole},
        {"selection ended",
         [&] {
             f.binding->host().stateLock().withLock(
                 [&] { f.binding->style().rows().selectionOverride.reset(); });
         },
         Drawn::whole},
        {"palette colour",
         [&] {
             // Row 7 was written in palette entry 1 and is still on screen after the scroll by two
             // lines, so the new colour must show.
             f.binding->style().colorChanged(std::nullopt);
             f.feed("\x1b]4;1;rgb:ff/00/ff\x1b\\");
         },
         Drawn::whole},
        {"the caret moved again", [&] { f.caret = QPoint(3, 1); }, Drawn::part},
        {"resized",
         [&] {
             f.binding->host().stateLock().withLock(
                 [&] { f.binding->terminal().resize(36, 8, false); });
             // Made after the resize, because view() takes the drawable's size from the terminal.
             // The new framebuffer holds no frame to build on, hence a whole drawing.
             kept = std::make_unique<QOpenGLFramebufferObject>(f.view().drawable);
         },
         Drawn::whole},
        {"a row edited after the resize", [&] { f.feed("\x1b[2;2Hafter"); }, Drawn::part},
    };
    for (const Step &step : steps) {
        const QImage before = shown;
        step.change();
        shown = f.drawKept(*kept);
        // A reference into the renderer, so the spans are used up before drawWhole() renders with
        // that same renderer.
        const auto &spans = f.renderer->lastDrawnSpans();
        const int height = f.view().drawable.height();
        int drawnRows = 0;
        // `high` is not part of the span. Adding up the spans checks that distant changes stay
        // separate: one span from the first to the ninth of ten rows would break the limit of half
        // the height below.
        for (const PixelSpan &s : spans)
            drawnRows += s.high - s.low;
        switch (step.drawn) {
        case Drawn::nothing:
            EXPECT_TRUE(spans.empty()) << step.name;
            EXPECT_EQ(shown, before) << step.name;
            break;
        case Drawn::part:
            EXPECT_GT(drawnRows, 0) << step.name;
            EXPECT_LT(drawnRows, height / 2) << step.name;
            EXPECT_NE(shown, before) << step.name;
            break;
        case Drawn::whole:
            EXPECT_EQ(drawnRows, height) << step.name;
            EXPECT_NE(shown, before) << step.name;
            break;
        }
        const QImage whole = f.drawWhole();
        // Stops here on a size mismatch, since the loops read both images with the bounds of
        // `whole`.
        ASSERT_EQ(shown.size(), whole.size()) << step.name;
        int differing = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                differing += shown.pixel(x, y) != whole.pixel(x, y);
        // Counting the pixels instead of comparing the images makes a failure tell how much
        // differs.
        EXPECT_EQ(differing, 0) << step.name;
        // With the variable set, the frames are saved for viewing, named after their step: "a row
        // edited" becomes kept-a-row-edited.png. The checks above do not end the test on a pixel
        // difference, so a differing frame is saved too.
        if (const QByteArray dir = qgetenv("PICTAVO_PNG_DIR"); !dir.isEmpty())
            shown.save(QString::fromUtf8(dir) + "/kept-" + QString(step.name).replace(' ', '-') +
                       ".png");
    }
}

} // namespace
