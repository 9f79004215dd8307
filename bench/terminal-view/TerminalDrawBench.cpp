// Repaints of the terminal grid with QPainter: a 200 × 60 screen of coloured text with wide
// characters and box drawing, whole and one row at a time, at scale 1 and 2. Beside it, the
// same rows drawn with Qt's own text drawing (QPainter::drawText per run, laid out every time).
// Each repaint both with glyphs copied from kept pictures and with every glyph drawn by Qt.
// Reported: p95 in ms per repaint, the hit rate of the shaping cache, the glyphs copied, the
// rows written straight into the image (where kept pictures stand for every glyph of a row) and
// of those the rows written again as the repaint before composed them (unchanged rows).
//
//   terminal_draw_bench [google benchmark flags]
#include "terminal/buffer/Buffer.h"
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"
#include "terminal/view/RowBuilder.h"
#include "terminal/view/draw/TerminalContentsPainter.h"

#include "BenchScreen.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>

using namespace pictavo::term;

namespace {

using bench::cols;
using bench::rows;

struct Screen {
    explicit Screen(double scale) : scale(scale) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        terminal = std::make_unique<Terminal>(nullptr, o);
        colors.setPaletteSource(
            [] { return Color::generateXtermPalette(Color::terminalAppColors()); });
        colors.setNativeBackground(QColor(30, 30, 30));
        colors.setNativeForeground(QColor(212, 212, 212));
        bench::setUpPainter(painter, scale);
        terminal->feed(bench::screenBytes());
        size = QSizeF(painter.cell().width() * cols, painter.cell().height() * rows);
        image = QImage(int(size.width() * scale), int(size.height() * scale),
                       QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
    }

    double scale;
    std::unique_ptr<Terminal> terminal;
    ColorMap colors;
    CellStyleMapper styles{colors};
    RowBuilder rowBuilder{colors, styles};
    TerminalContentsPainter painter;
    QSizeF size;
    QImage image;
};

// The thread's processor time in ms: on a shared machine the wall clock's p95 is mostly other
// processes' turn.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> samples, std::size_t percent) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * percent / 100)];
}

void report(benchmark::State &state, const std::vector<double> &samples,
            const std::vector<double> &cpu, double hitRate) {
    state.counters["p95_ms"] = percentile(samples, 95);
    state.counters["cpu_p50_ms"] = percentile(cpu, 50);
    state.counters["cpu_p95_ms"] = percentile(cpu, 95);
    if (hitRate >= 0)
        state.counters["shape_hit_rate"] = hitRate;
}

// Times one `draw(painter)` into `image` per iteration: the wall clock and the thread's
// processor time in ms.
template <typename Draw>
void timeRepaints(benchmark::State &state, QImage &image, Draw &&draw, std::vector<double> &samples,
                  std::vector<double> &cpu) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        QPainter p(&image);
        draw(p);
        p.end();
        cpu.push_back(threadCpuMs() - cpuStart);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
}

// range(0): scale; range(1): 0 = whole screen, 1 = one row; range(2): 1 = glyphs copied from
// kept pictures, 0 = every glyph rasterised and blended by Qt (the drawing before the copies).
void BM_TerminalContentsRepaint(benchmark::State &state) {
    Screen screen(double(state.range(0)));
    const bool oneRow = state.range(1) == 1;
    screen.painter.cellGlyphImages = state.range(2) == 1;
    const double ch = screen.painter.cell().height();
    const QRectF dirty =
        oneRow ? QRectF(0, 30 * ch, screen.size.width(), ch) : QRectF(QPointF(), screen.size);
    std::vector<double> samples, cpu;
    timeRepaints(
        state, screen.image,
        [&](QPainter &p) {
            screen.painter.drawTerminalContents(
                p, dirty, screen.size, ContentsSource::live(*screen.terminal, screen.rowBuilder));
        },
        samples, cpu);
    report(state, samples, cpu, screen.painter.shaper().hitRate());
    // Bands of the area cleared before the rows were drawn (none where the rows' backgrounds
    // cover it).
    state.counters["cleared_bands"] = screen.painter.lastClearedBands();
    state.counters["copied_per_repaint"] = double(screen.painter.copiedGlyphs()) /
                                           double(std::max<std::int64_t>(state.iterations(), 1));
    // Rows written straight into the image instead of drawn through QPainter.
    state.counters["composed_per_repaint"] = double(screen.painter.composedRows()) /
                                             double(std::max<std::int64_t>(state.iterations(), 1));
    // Of those, rows written again from the last repaint's kept rows: the screen does not change
    // between these repaints (as when a window is uncovered), so every row after the first
    // repaint is; BM_TerminalContentsRepaintScrolled repaints a screen that did change.
    state.counters["kept_per_repaint"] = double(screen.painter.keptRowsWritten()) /
                                         double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_TerminalContentsRepaint)
    ->ArgsProduct({{1, 2}, {0, 1}, {0, 1}})
    ->ArgNames({"scale", "oneRow", "copies"})
    ->Unit(benchmark::kMillisecond);

// Whole repaints of a screen that changed since the last one, as `cat` makes them: the screen
// above and the same screen scrolled up by a line, drawn in turn into one image, so that every
// row shows what the row below it showed the frame before (in other colours; the uncoloured wide
// characters and box drawing stay in place). Reported as for BM_TerminalContentsRepaint.
void BM_TerminalContentsRepaintScrolled(benchmark::State &state) {
    Screen screen(double(state.range(0)));
    TerminalOptions o;
    o.cols = cols;
    o.rows = rows;
    Terminal scrolled(nullptr, o);
    scrolled.feed(bench::screenBytes() + "\r\n\x1b[35mone more line\x1b[0m");
    RowBuilder scrolledRows{screen.colors, screen.styles};
    std::vector<double> samples, cpu;
    bool odd = false;
    timeRepaints(
        state, screen.image,
        [&](QPainter &p) {
            odd = !odd;
            screen.painter.drawTerminalContents(
                p, QRectF(QPointF(), screen.size), screen.size,
                odd ? ContentsSource::live(scrolled, scrolledRows)
                    : ContentsSource::live(*screen.terminal, screen.rowBuilder));
        },
        samples, cpu);
    report(state, samples, cpu, screen.painter.shaper().hitRate());
    // None: every row shows something else than it did the repaint before.
    state.counters["kept_per_repaint"] = double(screen.painter.keptRowsWritten()) /
                                         double(std::max<std::int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_TerminalContentsRepaintScrolled)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("scale")
    ->Unit(benchmark::kMillisecond);

// What a glyph first seen in a colour costs: its kept picture made (the glyph drawn by Qt into
// a scratch image and its ink found), each in a colour not seen before. Beside it the same glyph
// drawn by Qt straight into the screen image, as a redraw without pictures does.
// range(0): 1 = pictures made, 0 = drawn by Qt.
void BM_GlyphFirstSeen(benchmark::State &state) {
    Screen screen(1);
    const bool pictures = state.range(0) == 1;
    const QRawFont font = QRawFont::fromFont(screen.painter.fonts().normal);
    const quint32 glyph = font.glyphIndexesForString(QStringLiteral("a")).value(0);
    CellGlyphImages images(std::size_t(1) << 30);
    const std::uint32_t face = images.faceId(QStringLiteral("bench"));
    QPainter p(&screen.image);
    std::uint32_t colour = 0;
    for (auto _ : state) {
        const QColor foreground = QColor::fromRgb(colour & 0xffffff);
        ++colour;
        if (pictures) {
            benchmark::DoNotOptimize(
                images.picture({face, glyph, foreground.rgba64(), QColor(Qt::black).rgba64()}, font)
                    .pixels.width());
        } else {
            p.setPen(foreground);
            TerminalContentsPainter::drawGlyph(p, font, glyph,
                                               QPointF(double(colour % 100) * 8, 20), 1);
        }
    }
}
BENCHMARK(BM_GlyphFirstSeen)->Arg(0)->Arg(1)->ArgName("pictures")->Unit(benchmark::kMicrosecond);

// The peer: every run laid out and drawn by QPainter::drawText, backgrounds filled per run.
void BM_QtDrawTextRepaint(benchmark::State &state) {
    Screen screen(double(state.range(0)));
    const double cw = screen.painter.cell().width(), ch = screen.painter.cell().height();
    const double rise = screen.painter.baselineRise();
    std::vector<ViewLineInfo> infos;
    Buffer &buffer = screen.terminal->activeBuffer();
    for (std::int64_t r = 0; r < rows; ++r) {
        const BufferLine &line = buffer.lines()[buffer.yDisp() + r];
        infos.push_back(screen.rowBuilder.build(r, resolveRenderCells(*screen.terminal, line, cols),
                                                std::nullopt, cols));
    }
    std::vector<double> samples, cpu;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuMs();
        QPainter p(&screen.image);
        for (std::size_t r = 0; r < infos.size(); ++r)
            for (const ViewLineSegment &segment : infos[r].segments) {
                std::int64_t column = segment.column;
                for (const TextRun &run : segment.runs) {
                    const double x = cw * double(column);
                    const double width = cw * double(run.text.size() * segment.columnWidth);
                    p.fillRect(QRectF(x, double(r) * ch, width, ch), run.style.background);
                    p.setFont(screen.painter.fonts().face(run.style.face));
                    p.setPen(run.style.foreground);
                    p.drawText(QPointF(x, double(r + 1) * ch - rise), run.text);
                    column += run.text.size() * segment.columnWidth;
                }
            }
        p.end();
        cpu.push_back(threadCpuMs() - cpuStart);
        samples.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    report(state, samples, cpu, -1);
}
BENCHMARK(BM_QtDrawTextRepaint)->Arg(1)->Arg(2)->ArgName("scale")->Unit(benchmark::kMillisecond);

} // namespace
