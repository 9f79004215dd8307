// Stored terminal checkpoints: a 10,000-line, 200-column record of log-like text, written and
// read whole ("AWSN" header, LZFSE over a binary property list), with the LZFSE stream alone
// beside zlib at level 6 on the same property-list bytes. Counters give MB/s of the property
// list and the sizes.
#include "platform/BinaryPlist.h"
#include "platform/Compression.h"
#include "terminal/buffer/TerminalCheckpoint.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace pictavo::term;

namespace {

constexpr int benchLines = 10000, benchCols = 200;

TerminalCheckpoint makeBenchCheckpoint() {
    static const char *words[] = {"info",   "GET",     "/api/v1/items", "200",  "took",
                                  "ms",     "user=42", "cache",         "miss", "worker-3",
                                  "日本語", "retry",   "timeout"};
    // The fixed seed gives the same words and attributes in each run, so sizes and times can be
    // compared between runs.
    std::mt19937 rng(11);
    TerminalCheckpoint c;
    c.cols = benchCols;
    c.rows = 50;
    // An empty line is one run: a single space with a count of 200, not 200 separate texts.
    auto blank = [] {
        CheckpointLine l;
        CheckpointCell run;
        run.text = {" "};
        run.count = benchCols;
        l.cells.push_back(run);
        return l;
    };
    for (int i = 0; i < benchLines; ++i) {
        std::string text;
        // Stops at 150 bytes or more, which is what lets the loop below read `text[0]` to
        // `text[149]` without checking the length.
        while (text.size() < 150)
            text += std::string(words[rng() % std::size(words)]) + " ";
        CheckpointLine line;
        CheckpointCell run;
        // Gives 0, 1 or 2, in step with the three entries `attributes` is resized to below.
        run.attribute = rng() % 3;
        for (std::size_t k = 0; k < 150 && run.text.size() < 150; ++k)
            run.text.push_back(std::string(1, text[k] & 0x7F ? text[k] : '?'));
        run.count = static_cast<std::int64_t>(run.text.size());
        CheckpointCell rest;
        rest.text = {" "};
        // The counts of a line must add up to its columns: 150 of text leave 200 - 150 = 50 for
        // the single space.
        rest.count = benchCols - run.count;
        line.cells = {run, rest};
        c.normal.lines.push_back(line);
    }
    c.normal.yBase = c.normal.yDisp = benchLines - 50;
    c.normal.scrollBottom = 49;
    c.normal.marginRight = benchCols - 1;
    c.normal.savedModes.assign(4, false);
    // Copied once the normal buffer is complete, so the margins and saved modes carry over. Then
    // the lines are cut to one blank screen of 50, and the offsets go back to 0 because there is
    // no scrollback.
    c.alternate = c.normal;
    c.alternate.lines.assign(50, blank());
    c.alternate.yBase = c.alternate.yDisp = 0;
    c.integers = {{"tabStopWidth", 8},
                  {"gcharset", 0},
                  {"gLevel", 0},
                  {"currentCharProtection", 0},
                  {"savedCharProtection", 0},
                  {"installedColors", 16},
                  {"defaultColors", 256},
                  {"ansiColors", 256},
                  {"cursorColor", 0}};
    c.stringStacks.resize(4);
    c.charsets.resize(5);
    c.colors.assign(530, {100, 200, 300});
    c.keyboardFlags = {0, 0};
    c.keyboardStacks.resize(2);
    c.parserBuffers.resize(4);
    c.attributes.resize(3);
    return c;
}

// Built on the first call and kept, so the benchmarks work on one and the same record.
const TerminalCheckpoint &benchCheckpoint() {
    static const TerminalCheckpoint c = makeBenchCheckpoint();
    return c;
}
// The uncompressed bytes: the input of both codecs and the size that throughput is measured
// against.
const std::vector<std::uint8_t> &benchPlist() {
    static const auto p = pictavo::BinaryPlist::write(benchCheckpoint().toPlist());
    return p;
}

// `size` is what the caller's encoder produced. Bytes processed count the property list instead,
// in both directions, so a codec that compresses better does not appear slower for it.
void setCounters(benchmark::State &state, std::size_t size) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(benchPlist().size()));
    state.counters["plist_bytes"] = double(benchPlist().size());
    state.counters["compressed_bytes"] = double(size);
}

// Covers building the property list as well as compressing it; the gap to `BM_LzfseCompress` is
// roughly the cost of the list.
void BM_CheckpointEncode(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state)
        size = benchCheckpoint().encoded().size();
    setCounters(state, size);
}

// Encoding happens once before the loop, so only decoding is timed.
void BM_CheckpointDecode(benchmark::State &state) {
    const auto bytes = benchCheckpoint().encoded();
    for (auto _ : state)
        benchmark::DoNotOptimize(TerminalCheckpoint::decode(bytes));
    setCounters(state, bytes.size());
}

void BM_LzfseCompress(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state)
        size = pictavo::Compression::lzfseEncode(benchPlist()).size();
    setCounters(state, size);
}

void BM_ZlibCompressLevel6(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state)
        size = pictavo::Compression::deflate(benchPlist(), pictavo::Compression::Framing::zlib, 6)
                   .size();
    setCounters(state, size);
}

void BM_LzfseDecompress(benchmark::State &state) {
    const auto stream = pictavo::Compression::lzfseEncode(benchPlist());
    // Sized to the full property list and reused by each pass, which keeps its allocation out of
    // the timing.
    std::vector<std::uint8_t> out(benchPlist().size());
    for (auto _ : state)
        benchmark::DoNotOptimize(pictavo::Compression::lzfseDecode(stream, out));
    setCounters(state, stream.size());
}

void BM_ZlibDecompress(benchmark::State &state) {
    const auto stream = pictavo::Compression::deflate(benchPlist());
    for (auto _ : state)
        benchmark::DoNotOptimize(pictavo::Compression::inflate(
            std::span<const std::uint8_t>(stream), benchPlist().size()));
    setCounters(state, stream.size());
}

} // namespace

BENCHMARK(BM_CheckpointEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckpointDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzfseCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompressLevel6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzfseDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDecompress)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
