// Output throughput of the terminal view as a shown widget, drawing as it goes, beside the
// terminals a user would compare it with, all at 200 × 50 on the same X server:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" terminal_widget_bench
//
// Each figure is `cat` of the same file (TERMINAL_VIEW_BENCH_MB, 100 by default), coloured
// (ANSI escapes, coloured:1) or plain text (coloured:0), timed from the start of the program until
// it has exited and (in the view) every byte was parsed. The view draws with QPainter (gpu:0) and
// with OpenGL (gpu:1). A peer that is not installed is reported as skipped.
#include "terminal/host/TerminalHost.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/widget/TerminalView.h"

#include "BenchAnsiFile.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <string>

using namespace pictavo::term;
using namespace pictavo::term::bench;

namespace {

const std::filesystem::path &catFile(const benchmark::State &state, int argument) {
    return state.range(argument) ? ansiFile() : plainFile();
}

constexpr int gridCols = 200, gridRows = 50;

// Argument 0: drawn with QPainter; 1: drawn with OpenGL (on Xvfb that is Mesa's llvmpipe, the
// renderer kitty and alacritty get there too).
void BM_ViewWidgetCat(benchmark::State &state) {
    const std::string file = catFile(state, 1).string();
    for (auto _ : state) {
        TerminalView view;
        if (state.range(0) == 1) {
            view.setUseGpu(true);
            if (!view.usesGpu()) {
                state.SkipWithError("no OpenGL 3.3 context");
                return;
            }
        }
        const QSizeF cell = view.cellDimension();
        view.setScrollerStyle(TerminalView::ScrollerStyle::overlay);
        view.resize(int(std::ceil(cell.width() * gridCols)),
                    int(std::ceil(cell.height() * gridRows)));
        view.show();
        bool ended = false;
        view.binding().onTerminated = [&](std::optional<std::int32_t>) { ended = true; };
        view.startProcess("/bin/cat", {file});
        if (!waitFor([&] { return ended && !view.binding().host().isParserBusy(); }, 600)) {
            state.SkipWithError("cat did not finish");
            return;
        }
        // The last screen is drawn before the clock stops.
        view.repaint();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(file)));
}

bool installed(const std::string &program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// A peer runs `cat` in its own window and exits with it.
void peerCat(benchmark::State &state, const std::string &program, const std::string &command) {
    if (!installed(program)) {
        state.SkipWithError((program + " is not installed").c_str());
        return;
    }
    const std::string file = catFile(state, 0).string();
    for (auto _ : state) {
        if (std::system((command + " '" + file + "' > /dev/null 2>&1").c_str()) != 0) {
            state.SkipWithError((program + " did not run").c_str());
            return;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(file)));
}

void BM_XtermCat(benchmark::State &state) {
    peerCat(state, "xterm", "xterm -geometry 200x50 -e cat");
}

void BM_KittyCat(benchmark::State &state) {
    peerCat(state, "kitty",
            "kitty -o initial_window_width=200c -o initial_window_height=50c "
            "-o remember_window_size=no cat");
}

void BM_AlacrittyCat(benchmark::State &state) {
    peerCat(state, "alacritty",
            "alacritty -o window.dimensions.columns=200 -o window.dimensions.lines=50 -e cat");
}

} // namespace

BENCHMARK(BM_ViewWidgetCat)
    ->ArgNames({"gpu", "coloured"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// A peer's rows: plain and coloured, three runs each.
void peerRows(benchmark::internal::Benchmark *b) {
    b->ArgName("coloured")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_XtermCat)->Apply(peerRows)->UseRealTime();
BENCHMARK(BM_KittyCat)->Apply(peerRows)->UseRealTime();
BENCHMARK(BM_AlacrittyCat)->Apply(peerRows)->UseRealTime();
