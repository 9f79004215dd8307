// Find over a long scrollback: 100,000 lines at 200 columns of log-like text, searched with
// find next for a term that only the last line holds (so the whole buffer is read), first with
// an empty line cache and then warm, and `findAll` of a word about every tenth line holds. The
// peer is `grep -c -i` on the same text written to a file, timed with its process start.
#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalDelegate.h"
#include "terminal/selection/SearchService.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

using namespace pictavo::term;

namespace {

constexpr int lineCount = 100000;
constexpr int columns = 200;
const std::string rareTerm = "needle-7f3a";
const std::string commonWord = "error";

struct Silent : TerminalDelegate {
    void send(Terminal &, std::span<const std::uint8_t>) override {}
};

std::string makeText() {
    static const char *words[] = {"info",   "debug",  "request", "GET",      "/api/v1/items",
                                  "200",    "took",   "ms",      "user=42",  "session",
                                  "cache",  "miss",   "hit",     "worker-3", "queue",
                                  "flush",  "bytes",  "0x7ffd",  "retry",    "timeout",
                                  "socket", "closed", "opened",  "[main]",   "payload"};
    std::mt19937 rng(7);
    std::string text;
    text.reserve(std::size_t(lineCount) * (columns + 2));
    for (int i = 0; i < lineCount; ++i) {
        std::string line = "2026-12-13T14:00:" + std::to_string(i % 60) + " ";
        if (rng() % 10 == 0)
            line += commonWord + " ";
        while (line.size() < std::size_t(columns - 16))
            line += std::string(words[rng() % std::size(words)]) + " ";
        if (i == lineCount - 1)
            line += rareTerm;
        text += line + "\r\n";
    }
    return text;
}

// One terminal holding the text, and the same text in a file for grep.
struct Corpus {
    std::shared_ptr<Silent> delegate = std::make_shared<Silent>();
    std::unique_ptr<Terminal> terminal;
    std::filesystem::path file;

    Corpus() {
        TerminalOptions options;
        options.cols = columns;
        options.rows = 50;
        options.scrollback = lineCount;
        terminal = std::make_unique<Terminal>(delegate, options);
        const std::string text = makeText();
        terminal->feed(text);
        file = std::filesystem::temp_directory_path() / "pictavo-search-bench.txt";
        std::ofstream(file, std::ios::binary) << text;
    }
    ~Corpus() { std::filesystem::remove(file); }
};

Corpus &corpus() {
    static Corpus instance;
    return instance;
}

// The cache has expired (15 seconds since the last search): every line is read again.
void BM_FindNext_Cold(benchmark::State &state) {
    double now = 0;
    SearchService service(*corpus().terminal, [&] { return now; });
    service.findNext(rareTerm, {});
    // The cache's arena has grown to what the buffer needs once, as in a terminal searched
    // before; the first search of all is `First`.
    now += 16;
    service.findNext(rareTerm, {});
    for (auto _ : state) {
        now += 16;
        benchmark::DoNotOptimize(service.findNext(rareTerm, {}));
    }
}
BENCHMARK(BM_FindNext_Cold)->Unit(benchmark::kMillisecond)->UseRealTime();

// The very first search of a terminal, the cache's memory included.
void BM_FindNext_First(benchmark::State &state) {
    for (auto _ : state) {
        SearchService service(*corpus().terminal);
        benchmark::DoNotOptimize(service.findNext(rareTerm, {}));
        state.PauseTiming();
        service.lineCache.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FindNext_First)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindNext_Warm(benchmark::State &state) {
    SearchService service(*corpus().terminal);
    service.findNext(rareTerm, {});
    for (auto _ : state) // each repeat wraps around the whole buffer to the same match
        benchmark::DoNotOptimize(service.findNext(rareTerm, {}));
}
BENCHMARK(BM_FindNext_Warm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FindAll_CommonWord(benchmark::State &state) {
    SearchService service(*corpus().terminal);
    std::size_t found = 0;
    for (auto _ : state)
        found = service.findAll(commonWord, {}, lineCount * 4).size();
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_FindAll_CommonWord)->Unit(benchmark::kMillisecond)->UseRealTime();

void grepCount(benchmark::State &state, const std::string &term) {
    const std::string command =
        "grep -c -i -F -e '" + term + "' '" + corpus().file.string() + "' > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) < 0)
            state.SkipWithError("grep did not run");
}
void BM_GrepCount_RareTerm(benchmark::State &state) {
    grepCount(state, rareTerm);
}
BENCHMARK(BM_GrepCount_RareTerm)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_GrepCount_CommonWord(benchmark::State &state) {
    grepCount(state, commonWord);
}
BENCHMARK(BM_GrepCount_CommonWord)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
