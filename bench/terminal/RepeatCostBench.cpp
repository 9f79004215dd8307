// What a repeat (REP 2^31-1) and a copy of the whole screen (DECCRA) cost beside printing four
// screens of text on the same 200x60 terminal, in the same run: the sequence's own time is the
// "with" row less the text row. The tests count the cells these sequences store; the times are
// here, printed only.
#include "terminal/buffer/BufferLine.h"
#include "terminal/host/HeadlessTerminal.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

using namespace pictavo::term;

namespace {

constexpr std::int64_t cols = 200, rows = 60;

const std::string &fourScreens() {
    static const std::string text = [] {
        std::string s;
        for (std::int64_t row = 0; row < 4 * rows; ++row)
            s += std::string(std::size_t(cols - 1), char('a' + row % 26)) + "\r\n";
        return s;
    }();
    return text;
}

std::shared_ptr<HeadlessTerminal> terminal() {
    TerminalOptions o;
    o.cols = cols;
    o.rows = rows;
    o.scrollback = 1000;
    return HeadlessTerminal::create(o);
}

void loadAverage(benchmark::State &state) {
    std::ifstream in("/proc/loadavg");
    double oneMinute = 0;
    in >> oneMinute;
    state.counters["load"] = oneMinute;
}

// Four screens of text, then `bytes` (none for the reference row), on a fresh terminal each time.
void feed(benchmark::State &state, const std::string &bytes) {
    std::uint64_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto t = terminal();
        state.ResumeTiming();
        const std::uint64_t before = BufferLine::cellsStoredOnThisThread();
        t->feed(fourScreens());
        if (!bytes.empty())
            t->feed(bytes);
        cells = BufferLine::cellsStoredOnThisThread() - before;
        benchmark::DoNotOptimize(t.get());
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
    state.counters["screensOfCells"] = double(cells) / double(cols * rows);
    loadAverage(state);
}

} // namespace

BENCHMARK_CAPTURE(feed, four_screens_of_text, std::string());
BENCHMARK_CAPTURE(feed, with_REP_2_31, std::string("x\x1b[2147483647b"));
BENCHMARK_CAPTURE(feed, with_REP_2_31_insert_mode, std::string("\x1b[4hx\x1b[2147483647b"));
BENCHMARK_CAPTURE(feed, with_DECCRA_whole_screen, std::string("\x1b[1;1;60;200;1;1;1;1$v"));
BENCHMARK_CAPTURE(feed, with_DECCRA_one_cell_down, std::string("\x1b[1;1;60;200;1;2;2;1$v"));
BENCHMARK_MAIN();
