// Output throughput of the terminal view's core beside tmux, and the cost of building rows.
//
//   TERMINAL_VIEW_BENCH_MB=N terminal_view_bench [google benchmark flags]
//
// The first run writes an ANSI file of N MB (100 by default) to the temporary folder.
#include "terminal/core/RenderSnapshot.h"
#include "terminal/core/Terminal.h"
#include "terminal/host/TerminalHost.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"
#include "terminal/view/ProcessBinding.h"
#include "terminal/view/RowBuilder.h"

#include "BenchAnsiFile.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using namespace pictavo::term;
using namespace pictavo::term::bench;

namespace {

// `cat` of the file through pty, host and view core at 200 × 50, until the child has exited and
// every byte it wrote was parsed.
void BM_ViewCoreCat(benchmark::State &state) {
    const std::string file = ansiFile().string();
    for (auto _ : state) {
        ProcessBinding::Setup setup;
        setup.options.cols = 200;
        setup.options.rows = 50;
        setup.cellSize = QSizeF(8, 16);
        auto binding = ProcessBinding::create(setup);
        int displays = 0;
        binding->onDisplay = [&] { ++displays; };
        bool ended = false;
        binding->onTerminated = [&](std::optional<std::int32_t>) { ended = true; };
        binding->startProcess("/bin/cat", {file});
        if (!waitFor([&] { return ended && !binding->host().isParserBusy(); }, 600)) {
            state.SkipWithError("cat did not finish");
            return;
        }
        state.counters["displays"] = displays;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(file)));
}

// The same output in tmux at the same size, timed until the session exits.
void BM_TmuxCat(benchmark::State &state) {
    const std::string file = ansiFile().string();
    const std::string socket = "pictavo-bench-" + std::to_string(::getpid());
    for (auto _ : state) {
        const std::string start = "tmux -L " + socket + " new -d -x 200 -y 50 'cat " + file + "'";
        if (std::system(start.c_str()) != 0) {
            state.SkipWithError("tmux did not start");
            return;
        }
        const std::string probe = "tmux -L " + socket + " has-session 2>/dev/null";
        while (std::system(probe.c_str()) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::system(("tmux -L " + socket + " kill-server 2>/dev/null").c_str());
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(std::filesystem::file_size(file)));
}

// A 200 × 60 screen of coloured words: runs of 6 cells per attribute, 24 attributes in all.
std::vector<std::vector<RenderCell>> colouredScreen() {
    std::vector<std::vector<RenderCell>> rows(60);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 200; ++c) {
            RenderCell cell;
            cell.code = 'a' + (c + int(r)) % 26;
            cell.character = std::u32string(1, char32_t(cell.code));
            const auto k = std::uint8_t((c / 6 + int(r)) % 24);
            cell.attribute =
                k < 16 ? Attribute(Attribute::Color::ansi256(k), Attribute::Color::defaultColor(),
                                   k % 3 ? CharacterStyle::none : CharacterStyle::bold)
                       : Attribute(Attribute::Color::trueColor(k * 9, 200, 40),
                                   Attribute::Color::ansi256(std::uint8_t(k - 16)));
            rows[r].push_back(cell);
        }
    }
    return rows;
}

void buildScreen(RowBuilder &builder, const std::vector<std::vector<RenderCell>> &screen) {
    for (std::size_t r = 0; r < screen.size(); ++r)
        benchmark::DoNotOptimize(builder.build(std::int64_t(r), screen[r], std::nullopt, 200));
}

const std::vector<Color> &palette() {
    static const std::vector<Color> p = Color::generateXtermPalette(Color::terminalAppColors());
    return p;
}

// One iteration is one frame. Every frame with empty caches (after a font or palette change).
void BM_RowBuildCold(benchmark::State &state) {
    const auto screen = colouredScreen();
    for (auto _ : state) {
        ColorMap colors;
        colors.setPaletteSource([] { return palette(); });
        CellStyleMapper styles(colors);
        RowBuilder builder(colors, styles);
        buildScreen(builder, screen);
    }
}

// The steady state: attribute styles already cached.
void BM_RowBuildWarm(benchmark::State &state) {
    const auto screen = colouredScreen();
    ColorMap colors;
    colors.setPaletteSource([] { return palette(); });
    CellStyleMapper styles(colors);
    RowBuilder builder(colors, styles);
    buildScreen(builder, screen);
    for (auto _ : state)
        buildScreen(builder, screen);
}

} // namespace

BENCHMARK(BM_ViewCoreCat)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TmuxCat)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RowBuildCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowBuildWarm)->Unit(benchmark::kMicrosecond);
