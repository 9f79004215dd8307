// Find from outside, as a user waits for it: a view holding 10,000 lines of log-like text (the
// in-process search benchmark's kind), the find bar opened with Ctrl+Shift+F through XTEST, then
// the first letter of a term only the last line holds typed into it: the terminal's very first
// search, from the key's press to the window's first XDAMAGE report (and to its last, gathered
// until the window is quiet for 100 ms). A second letter then refines the term (a search of a
// warm line cache). Beside it, in the same rounds, the same two keys into a view holding 50
// lines (what a key into the find bar costs without the search: the floor), and
// `grep -c -i -F -e TERM FILE` on the same text as a process, from its start to its exit.
//
//   xvfb-run -a -s "-screen 0 1920x1200x24" terminal_find_bench
//
// Each round starts each view afresh (a terminal's first search has an empty line cache) and
// turns the order of the three. Counters: medians in ms, and per figure the median of the
// per-round ratios to grep with its quartiles; `load_start` and `load_end` the load average;
// `bar_ms` the find bar's opening (Ctrl+Shift+F to its first damage). The last damage of a key
// (`*_last_ms`) includes the search field's clear button fading in, Qt's own animation.
// PICTAVO_BENCH_BASELINE=PATH names another build of this benchmark: its view of the same
// 10,000 lines takes a turn in every round too (`baseline_*`, and our ratio to it).
#include "terminal/view/widget/TerminalView.h"

#include "shared/ChildProgram.h"
#include "shared/OutsideProbe.h"
#include "shared/Percentile.h"
#include "shared/XKeyProbe.h"
#include "terminal/SearchText.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

using namespace pictavo::term;
using pictavo::bench::nearestRankQuantile;
using pictavo::bench::spawnChild;
using pictavo::bench::stopChild;
using pictavo::bench::waitForLine;

namespace {

constexpr int gridRows = 50;
constexpr int searchedLines = 10000;
constexpr int floorLines = 50;
// The last line ends with it; no other word holds a "z", so "z" and then "ze" are found there
// alone and each search reads every line before it.
const std::string lastLineTerm = "zephyr-7f3a";
constexpr auto keyTimeout = std::chrono::milliseconds(5000);

std::string self;

// Child mode: a view of the benchmark's grid holding the file's lines (its scrollback as long as
// the file), printing its window id once `cat` has written the file into its terminal, then
// running until killed.
int runView(int argc, char **argv) {
    const std::string file = argv[2];
    const int lines = std::atoi(argv[3]);
    QApplication app(argc, argv);
    TerminalOptions options;
    options.cols = pictavo::bench::searchColumns;
    options.rows = gridRows;
    options.scrollback = lines;
    TerminalView view(nullptr, options);
    const QSizeF cell = view.cellDimension();
    view.setScrollerStyle(TerminalView::ScrollerStyle::overlay);
    view.setCursorStyle(CursorStyle::steadyBlock);
    view.resize(int(std::ceil(cell.width() * pictavo::bench::searchColumns)),
                int(std::ceil(cell.height() * gridRows)));
    view.move(0, 0);
    view.show();
    view.activateWindow();
    view.setFocus();
    // The file takes some 100 ms to be read and drawn: the benchmark waits a second before its
    // first key.
    view.startProcess("/bin/sh", {"-c", "cat '" + file + "'; exec cat"});
    std::printf("%lu\n", static_cast<unsigned long>(view.winId()));
    std::fflush(stdout);
    return app.exec();
}

struct Texts {
    std::filesystem::path searched, floor;
    Texts() {
        const auto dir = std::filesystem::temp_directory_path();
        const std::string tag = std::to_string(getpid());
        searched = dir / ("pictavo-find-bench-" + tag + "-searched.txt");
        floor = dir / ("pictavo-find-bench-" + tag + "-floor.txt");
        std::ofstream(searched, std::ios::binary)
            << pictavo::bench::searchText(searchedLines, lastLineTerm, {});
        std::ofstream(floor, std::ios::binary)
            << pictavo::bench::searchText(floorLines, lastLineTerm, {});
    }
    ~Texts() {
        std::filesystem::remove(searched);
        std::filesystem::remove(floor);
    }
};

// One view's turn: Ctrl+Shift+F to the find bar's first damage, then the term's first letter
// (the first search) and its second (the search refined), each to the first damage and to the
// last; empty on a failure, with why.
struct FindKeys {
    double barMs = -1, firstMs = -1, firstLastMs = -1, secondMs = -1, secondLastMs = -1;
    std::string error;
};

FindKeys findInView(const std::string &program, const std::filesystem::path &file, int lines) {
    FindKeys out;
    const std::string idFile =
        std::filesystem::temp_directory_path() / ("pictavo-find-bench-view-" +
                                                  std::to_string(getpid()));
    std::filesystem::remove(idFile);
    const int fd = open(idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t view = spawnChild({program, "--view", file.string(), std::to_string(lines)}, fd);
    close(fd);
    const std::string id = waitForLine(idFile, 20, view);
    std::filesystem::remove(idFile);
    if (view < 0 || id.empty()) {
        stopChild(view);
        out.error = "the view did not start";
        return out;
    }
    pictavo::bench::XKeyProbe probe;
    if (auto why = probe.setUp(0x7a /* XK_z */)) {
        stopChild(view);
        out.error = *why;
        return out;
    }
    const xcb_keycode_t control = probe.keycodeFor(0xffe3); // XK_Control_L
    const xcb_keycode_t shift = probe.keycodeFor(0xffe1);   // XK_Shift_L
    const xcb_keycode_t f = probe.keycodeFor(0x66);         // XK_f
    const xcb_keycode_t e = probe.keycodeFor(0x65);         // XK_e
    if (!control || !shift || !f || !e) {
        stopChild(view);
        out.error = "no keycodes for Control, Shift, f and e";
        return out;
    }
    probe.target(xcb_window_t(std::stoul(id)));
    using std::chrono::milliseconds;
    // A second for the file to be read and drawn, then the find bar.
    const auto bar = probe.pressHolding({control, shift}, f, milliseconds(1000), milliseconds(0),
                                        keyTimeout, milliseconds(100));
    const auto first = probe.press(milliseconds(300), milliseconds(0), keyTimeout,
                                   milliseconds(100));
    const auto second = probe.press(e, milliseconds(300), milliseconds(0), keyTimeout,
                                    milliseconds(100));
    stopChild(view);
    if (!bar.ms || !first.ms || !second.ms) {
        out.error = !bar.ms ? "the find bar did not show" : "a key into the find bar drew nothing";
        return out;
    }
    out.barMs = *bar.ms;
    out.firstMs = *first.ms;
    out.firstLastMs = *first.lastMs();
    out.secondMs = *second.ms;
    out.secondLastMs = *second.lastMs();
    return out;
}

void BM_FindBesideGrep(benchmark::State &state) {
    static Texts texts;
    state.counters["load_start"] = pictavo::bench::loadAverage();
    const char *baselineProgram = std::getenv("PICTAVO_BENCH_BASELINE");
    const int turns = baselineProgram ? 4 : 3;
    std::vector<double> bar, ours, oursLast, oursSecond, floorFirst, floorSecond, grep;
    std::vector<double> ratio, secondRatio, floorRatio, baselineFirst, baselineSecond,
        baselineRatio;
    int round = 0;
    for (auto _ : state) {
        FindKeys searched, floor, baseline;
        double grepTime = -1;
        for (int turn = 0; turn < turns; ++turn) {
            switch ((turn + round) % turns) {
            case 0:
                searched = findInView(self, texts.searched, searchedLines);
                break;
            case 1:
                floor = findInView(self, texts.floor, floorLines);
                break;
            case 2:
                grepTime = pictavo::bench::grepMs("z", texts.searched.string());
                break;
            default:
                baseline = findInView(baselineProgram, texts.searched, searchedLines);
            }
        }
        ++round;
        for (const FindKeys *keys : {&searched, &floor, &baseline})
            if (!keys->error.empty()) {
                state.SkipWithError(keys->error.c_str());
                return;
            }
        if (baselineProgram) {
            baselineFirst.push_back(baseline.firstMs);
            baselineSecond.push_back(baseline.secondMs);
            baselineRatio.push_back(searched.firstMs / baseline.firstMs);
        }
        if (grepTime <= 0) {
            state.SkipWithError("grep did not run");
            return;
        }
        bar.push_back(searched.barMs);
        ours.push_back(searched.firstMs);
        oursLast.push_back(searched.firstLastMs);
        oursSecond.push_back(searched.secondMs);
        floorFirst.push_back(floor.firstMs);
        floorSecond.push_back(floor.secondMs);
        grep.push_back(grepTime);
        ratio.push_back(searched.firstMs / grepTime);
        secondRatio.push_back(searched.secondMs / grepTime);
        floorRatio.push_back(searched.firstMs / floor.firstMs);
        state.SetIterationTime(searched.firstMs / 1000);
    }
    auto put = [&](const std::string &name, const std::vector<double> &values) {
        state.counters[name] = nearestRankQuantile(values, 0.5);
    };
    auto putRatio = [&](const std::string &name, const std::vector<double> &values) {
        put(name, values);
        state.counters[name + "_q1"] = nearestRankQuantile(values, 0.25);
        state.counters[name + "_q3"] = nearestRankQuantile(values, 0.75);
    };
    put("bar_ms", bar);
    put("first_ms", ours);
    put("first_last_ms", oursLast);
    put("second_ms", oursSecond);
    put("floor_first_ms", floorFirst);
    put("floor_second_ms", floorSecond);
    put("grep_ms", grep);
    putRatio("first_grep_ratio", ratio);
    putRatio("second_grep_ratio", secondRatio);
    putRatio("first_floor_ratio", floorRatio);
    if (baselineProgram) {
        put("baseline_first_ms", baselineFirst);
        put("baseline_second_ms", baselineSecond);
        putRatio("first_baseline_ratio", baselineRatio);
    }
    state.counters["load_end"] = pictavo::bench::loadAverage();
}
BENCHMARK(BM_FindBesideGrep)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--view") == 0)
        return runView(argc, argv);
    self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
