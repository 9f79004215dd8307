// Find over a long scrollback: 100,000 lines at 200 columns of log-like text, searched with
// find next for a term that only the last line holds (so the whole buffer is read), first with
// an empty line cache and then warm, find previous from the bottom for a term only the first line
// holds, and `findAll` of a word about every tenth line holds. The
// peer is `grep -c -i` on the same text written to a file, timed with its process start.
// `BM_SearchBesideGrep` runs ours and grep turn about, round by round, over the 100,000 lines and
// over 10,000 of the same kind, and reports the median of the per-round ratios with its
// quartiles: on a shared machine that is the figure to compare.
#include "terminal/core/Terminal.h"
#include "terminal/core/TerminalDelegate.h"
#include "terminal/selection/SearchService.h"

#include "shared/Percentile.h"
#include "terminal/SearchText.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace pictavo::term;
using pictavo::bench::nearestRankQuantile;

namespace {

constexpr int lineCount = 100000;
// The scrollback a user searches more often: `BM_SearchBesideGrep` runs over both.
constexpr int shortLineCount = 10000;
constexpr int columns = pictavo::bench::searchColumns;
const std::string rareTerm = "needle-7f3a";
// Only the first line holds it: find previous from the bottom reads the whole buffer upwards.
const std::string firstLineTerm = "first-c41d";
const std::string &commonWord = pictavo::bench::searchCommonWord;

struct Silent : TerminalDelegate {
    void send(Terminal &, std::span<const std::uint8_t>) override {}
};

// One terminal holding the text, and the same text in a file for grep.
struct Corpus {
    std::shared_ptr<Silent> delegate = std::make_shared<Silent>();
    std::unique_ptr<Terminal> terminal;
    std::filesystem::path file;

    explicit Corpus(int lineCount) {
        TerminalOptions options;
        options.cols = columns;
        options.rows = 50;
        options.scrollback = lineCount;
        terminal = std::make_unique<Terminal>(delegate, options);
        const std::string text = pictavo::bench::searchText(lineCount, rareTerm, firstLineTerm);
        terminal->feed(text);
        file = std::filesystem::temp_directory_path() /
               ("pictavo-search-bench-" + std::to_string(getpid()) + "-" +
                std::to_string(lineCount) + ".txt");
        std::ofstream(file, std::ios::binary) << text;
    }
    ~Corpus() { std::filesystem::remove(file); }
};

Corpus &corpus(int lines = lineCount) {
    if (lines == shortLineCount) {
        static Corpus shorter(shortLineCount);
        return shorter;
    }
    static Corpus instance(lineCount);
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

// Find previous with the cache expired, upwards through every line, as a search started from
// the bottom of the scrollback goes.
void BM_FindPrevious_Cold(benchmark::State &state) {
    double now = 0;
    SearchService service(*corpus().terminal, [&] { return now; });
    service.findPrevious(firstLineTerm, {});
    for (auto _ : state) {
        now += 16;
        service.lastSelection.reset();
        benchmark::DoNotOptimize(service.findPrevious(firstLineTerm, {}));
    }
}
BENCHMARK(BM_FindPrevious_Cold)->Unit(benchmark::kMillisecond)->UseRealTime();

// The very first search of a terminal, the cache's memory included.
void BM_FindNext_First(benchmark::State &state) {
    corpus();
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

double grepMs(const std::string &term, const Corpus &text) {
    return pictavo::bench::grepMs(term, text.file.string());
}

template <typename F> double timedMs(F &&f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Each iteration is one round: grep on the rare term, our very first search (`first`), a search
// with the cache expired (`cold`), find next again (`warm`), grep on the common word, and
// `findAll` of it on a warm cache. Counters: medians in ms, and per figure the median of the
// per-round ratios to grep (`*_ratio`) with its quartiles (`*_q1`, `*_q3`).
void BM_SearchBesideGrep(benchmark::State &state) {
    const int lines = int(state.range(0));
    Corpus &text = corpus(lines);
    std::vector<double> grepRare, grepCommon, first, cold, warm, all;
    std::vector<double> firstRatio, coldRatio, warmRatio, allRatio;
    std::size_t matches = 0;
    for (auto _ : state) {
        const double rare = grepMs(rareTerm, text);
        double now = 0;
        auto service = std::make_unique<SearchService>(*text.terminal, [&] { return now; });
        const double f =
            timedMs([&] { benchmark::DoNotOptimize(service->findNext(rareTerm, {})); });
        now += 16;
        const double c =
            timedMs([&] { benchmark::DoNotOptimize(service->findNext(rareTerm, {})); });
        const double w =
            timedMs([&] { benchmark::DoNotOptimize(service->findNext(rareTerm, {})); });
        const double common = grepMs(commonWord, text);
        matches = service->findAll(commonWord, {}, lines * 4).size();
        const double a =
            timedMs([&] { matches = service->findAll(commonWord, {}, lines * 4).size(); });
        service.reset();
        if (rare <= 0 || common <= 0) {
            state.SkipWithError("grep did not run");
            return;
        }
        grepRare.push_back(rare);
        grepCommon.push_back(common);
        first.push_back(f);
        cold.push_back(c);
        warm.push_back(w);
        all.push_back(a);
        firstRatio.push_back(f / rare);
        coldRatio.push_back(c / rare);
        warmRatio.push_back(w / rare);
        allRatio.push_back(a / common);
    }
    auto put = [&](const std::string &name, const std::vector<double> &ms,
                   const std::vector<double> &ratio) {
        state.counters[name + "_ms"] = nearestRankQuantile(ms, 0.5);
        if (ratio.empty())
            return;
        state.counters[name + "_ratio"] = nearestRankQuantile(ratio, 0.5);
        state.counters[name + "_q1"] = nearestRankQuantile(ratio, 0.25);
        state.counters[name + "_q3"] = nearestRankQuantile(ratio, 0.75);
    };
    put("grep_rare", grepRare, {});
    put("grep_common", grepCommon, {});
    put("first", first, firstRatio);
    put("cold", cold, coldRatio);
    put("warm", warm, warmRatio);
    put("findall_warm", all, allRatio);
    state.counters["matches"] = double(matches);
}
BENCHMARK(BM_SearchBesideGrep)
    ->ArgName("lines")
    ->Arg(lineCount)
    ->Arg(shortLineCount)
    ->Iterations(9)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
