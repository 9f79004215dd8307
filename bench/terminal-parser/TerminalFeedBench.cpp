// Feed throughput at 200×50 with a full scrollback, in 16 KiB slices, for our terminal and for
// libvterm given the same bytes. Run:
//   build/bench/terminal-parser/terminal_parser_bench --benchmark_counters_tabular=true
#include "terminal/core/Terminal.h"

#include <benchmark/benchmark.h>
#include <vterm.h>

#include <random>
#include <string>

using namespace pictavo::term;

namespace {

// The generators and both terminals share this size, and the positions and row lengths below are
// worked out from it.
constexpr int cols = 200, rows = 50;
constexpr std::size_t slice = 16 * 1024;

std::string asciiScrolling() {
    std::string s;
    // Size is tested between whole lines, so the text ends with a line break, slightly above 4
    // MiB.
    for (int i = 0; s.size() < (4u << 20); ++i)
        s += "line " + std::to_string(i) +
             ": the quick brown fox jumps over the lazy dog 0123456789\r\n";
    return s;
}

std::string truecolorCells() {
    std::string s;
    // The fixed seed gives the same bytes on every run, which keeps timings comparable.
    std::mt19937 rng(1);
    while (s.size() < (4u << 20)) {
        for (int c = 0; c < cols; ++c)
            s += "\x1b[38;2;" + std::to_string(rng() % 256) + ";" + std::to_string(rng() % 256) +
                 ";" + std::to_string(rng() % 256) + "m" + char('a' + c % 26);
        s += "\r\n";
    }
    return s;
}

std::string cjkAndEmoji() {
    std::string s;
    // Entries take three to eight bytes, so a slice can end inside a character whose remaining
    // bytes arrive with the next one.
    const std::string cells[] = {"\xe6\x97\xa5",
                                 "\xe6\x9c\xac",
                                 "\xea\xb0\x80",
                                 "\xf0\x9f\x98\x80",
                                 "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd",
                                 "\xe2\x9d\xa4\xef\xb8\x8f",
                                 "e\xcc\x81"};
    // Runs on across lines: 80 % 7 is 3, so each line starts three entries further along. The 7
    // must match the number of entries.
    int n = 0;
    while (s.size() < (4u << 20)) {
        for (int c = 0; c < 80; ++c)
            s += cells[(n++) % 7];
        s += "\r\n";
    }
    return s;
}

std::string cursorRedraws() {
    std::string s;
    std::mt19937 rng(2);
    while (s.size() < (4u << 20)) {
        // Rows are 1 to 50 and columns 1 to 180. The longest text, "status 99999", has 12
        // characters, so from column 180 it ends at 191 and does not wrap.
        s += "\x1b[" + std::to_string(1 + rng() % rows) + ";" +
             std::to_string(1 + rng() % (cols - 20)) + "H";
        s += "status " + std::to_string(rng() % 100000) + "\x1b[K";
    }
    return s;
}

// Whole screens repainted in place, as htop or a pager do: home, then every row addressed,
// coloured and erased to its end.
std::string fullScreenRedraws() {
    std::string s;
    for (int frame = 0; s.size() < (4u << 20); ++frame) {
        s += "\x1b[H";
        // Colour and letter follow r + frame, so every row differs from the frame before: row 1
        // gets 32 and b in frame 0, then 33 and c in frame 1.
        for (int r = 1; r <= rows; ++r)
            s += "\x1b[" + std::to_string(r) + ";1H\x1b[" + std::to_string(31 + (r + frame) % 7) +
                 "m" + std::string(std::size_t(cols / 2), char('a' + (r + frame) % 26)) +
                 "\x1b[0m " + std::to_string(frame) + "\x1b[K";
    }
    return s;
}

const std::string &workload(int which) {
    // All five texts are built on the first call and kept until exit. Both benchmarks call this
    // before their timed loop, so generation is not measured.
    static const std::string data[] = {asciiScrolling(), truecolorCells(), cjkAndEmoji(),
                                       cursorRedraws(), fullScreenRedraws()};
    return data[which];
}

// Must keep the order of the workloads, as one index picks both.
const char *names[] = {"ascii_scrolling", "truecolor_sgr", "cjk_emoji", "cursor_redraw",
                       "fullscreen_redraw"};

class NullDelegate : public TerminalDelegate {
public:
    void send(Terminal &, std::span<const std::uint8_t>) override {}
};

// The caller's 1100 lines exceed 1000 of scrollback plus 50 rows, so the history is full before
// timing starts.
void prefill(Terminal &t, std::int64_t lines) {
    std::string s;
    for (std::int64_t i = 0; i < lines; ++i)
        s += "scrollback\r\n";
    t.feed(s);
}

void BM_Ours(benchmark::State &state) {
    const std::string &bytes = workload(int(state.range(0)));
    auto delegate = std::make_shared<NullDelegate>();
    TerminalOptions o;
    o.cols = cols;
    o.rows = rows;
    o.scrollback = 1000;
    Terminal t(delegate, o);
    t.setScrollNotificationBatching(true); // as the view feeds
    prefill(t, 1100);
    for (auto _ : state)
        for (std::size_t at = 0; at < bytes.size(); at += slice)
            t.feed(std::string_view(bytes).substr(at, slice));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.SetLabel(names[state.range(0)]);
}

int damage(VTermRect, void *) {
    return 1;
}
// Reports the line as taken but stores nothing, so libvterm's figure leaves out the cost of
// keeping a scrollback.
int sbPush(int, const VTermScreenCell *, void *) {
    return 1;
}

void BM_Libvterm(benchmark::State &state) {
    const std::string &bytes = workload(int(state.range(0)));
    VTerm *vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    VTermScreen *screen = vterm_obtain_screen(vt);
    // Static because libvterm keeps the pointer; the callbacks not set stay null.
    static VTermScreenCallbacks callbacks{};
    callbacks.damage = damage;
    callbacks.sb_pushline = sbPush;
    vterm_screen_set_callbacks(screen, &callbacks, nullptr);
    vterm_screen_reset(screen, 1);
    for (auto _ : state)
        for (std::size_t at = 0; at < bytes.size(); at += slice) {
            // The last slice is usually shorter, and vterm_input_write reads exactly the length it
            // is given.
            const std::size_t n = std::min(slice, bytes.size() - at);
            vterm_input_write(vt, bytes.data() + at, n);
        }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.SetLabel(names[state.range(0)]);
    vterm_free(vt);
}

} // namespace

// Both ends are included, so a sixth workload needs a new name and a wider range here and below.
BENCHMARK(BM_Ours)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libvterm)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
