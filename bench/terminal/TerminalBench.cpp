// Recycle-and-write: the steady state of a terminal printing 200-column lines into a full
// scrollback. Each iteration writes one line at the bottom row and scrolls it into the
// scrollback by recycling the oldest line, as the emulator's line feed does. The "allocations"
// counter must stay 0: lines, cells and ring slots are all reused.
#include "AllocationCounter.h"

#include "terminal/buffer/Buffer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace pictavo::term;

namespace {

constexpr std::int64_t cols = 200;
constexpr std::int64_t rows = 60;
constexpr std::int64_t scrollback = 100000;

struct Screen {
    Screen() : buffer(cols, rows, 8, scrollback) {
        buffer.scroll = [this](bool wrapped) { lineFeed(wrapped); };
        buffer.fillViewportRows();
        buffer.setY(rows - 1);
        // Fill the whole scrollback so that every further line feed recycles.
        const std::string text(cols, 'x');
        while (buffer.lines().count() < buffer.lines().maxLength())
            writeLine(text);
    }

    void lineFeed(bool wrapped) {
        auto &lines = buffer.lines();
        if (lines.recycleDiscarding(Attribute::plainDefault)) {
            buffer.linesTop += 1;
        } else {
            lines.push(buffer.getBlankLine(Attribute::plainDefault));
            buffer.setYBase(buffer.yBase() + 1);
            buffer.setYDisp(buffer.yBase());
        }
        if (wrapped)
            lines[buffer.yBase() + buffer.y()].setWrapped(true);
    }

    void writeLine(const std::string &text) {
        buffer.setX(0);
        buffer.insertAsciiRun(text, attribute);
        lineFeed(false);
    }

    void writeCells(const std::string &text) {
        buffer.setX(0);
        for (char c : text)
            buffer.insertCharacter(CharData(attribute, static_cast<unsigned char>(c), 1));
        lineFeed(false);
    }

    Buffer buffer;
    Attribute attribute{Attribute::Color::ansi256(2), Attribute::Color::defaultColor()};
};

void run(benchmark::State &state, bool cells) {
    Screen screen;
    std::string text(cols, ' ');
    for (std::int64_t i = 0; i < cols; ++i)
        text[static_cast<std::size_t>(i)] = static_cast<char>('!' + i % 90);
    // Warm the recycled lines' storage once.
    for (int i = 0; i < 1000; ++i)
        screen.writeLine(text);
    // The counter must see an allocation, or a zero below would prove nothing.
    const std::uint64_t probe = allocation_counter::count();
    benchmark::DoNotOptimize(std::make_unique<std::string>(64, 'p'));
    if (allocation_counter::count() == probe) {
        state.SkipWithError("the allocation counter does not see allocations");
        return;
    }
    const std::uint64_t before = allocation_counter::count();
    for (auto _ : state) {
        if (cells)
            screen.writeCells(text);
        else
            screen.writeLine(text);
        benchmark::ClobberMemory();
    }
    const std::uint64_t allocations = allocation_counter::count() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (allocations != 0)
        state.SkipWithError("the steady state allocated");
}

void BM_RecycleAndWriteAsciiRun(benchmark::State &state) {
    run(state, false);
}
void BM_RecycleAndWriteCells(benchmark::State &state) {
    run(state, true);
}

} // namespace

BENCHMARK(BM_RecycleAndWriteAsciiRun);
BENCHMARK(BM_RecycleAndWriteCells);

BENCHMARK_MAIN();
