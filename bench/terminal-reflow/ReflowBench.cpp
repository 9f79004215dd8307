// Reflow of 10,000 scrollback lines of 200 columns to 80 columns and back, as one resize round
// trip of the normal buffer. The peer is tmux: the same 10,000 lines in a pane's history, and
// `resize-window -x 80` then `-x 200`; the time of two client round trips that do nothing is
// measured separately and subtracted, so the tmux figure is its server's reflow time (plus
// noise). `BM_ReflowBesideTmux` runs the two turn about and reports the median of the per-round
// ratios. Run: build-bench/bench/terminal-reflow/terminal_reflow_bench
#include "terminal/buffer/Buffer.h"

#include "shared/Percentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace pictavo::term;
using pictavo::bench::nearestRankQuantile;

namespace {

constexpr std::int64_t wideCols = 200;
constexpr std::int64_t narrowCols = 80;
constexpr std::int64_t rows = 50;
constexpr int historyLines = 10000;

// Line i of the history: 200 printable characters with spaces between words.
std::string historyLine(int i) {
    std::string line;
    while (line.size() < wideCols)
        line += "word" + std::to_string(i) + "-" + std::to_string(line.size()) + " ";
    line.resize(wideCols);
    return line;
}

struct Screen {
    Screen() : buffer(wideCols, rows, 8, 100000) {
        buffer.scroll = [this](bool wrapped) {
            auto &lines = buffer.lines();
            lines.push(buffer.getBlankLine(Attribute::plainDefault, wrapped));
            buffer.setYBase(buffer.yBase() + 1);
            buffer.setYDisp(buffer.yBase());
        };
        buffer.fillViewportRows();
        for (int i = 0; i < historyLines; ++i) {
            buffer.insertAsciiRun(historyLine(i), Attribute::plainDefault);
            buffer.setX(0);
            if (buffer.y() < rows - 1)
                buffer.setY(buffer.y() + 1);
            else
                buffer.scroll(false);
        }
    }
    Buffer buffer;
};

void BM_ReflowRoundTrip(benchmark::State &state) {
    Screen screen;
    const std::int64_t count = screen.buffer.lines().count();
    for (auto _ : state) {
        screen.buffer.resize(narrowCols, rows);
        screen.buffer.resize(wideCols, rows);
        benchmark::ClobberMemory();
    }
    if (screen.buffer.lines().count() != count)
        state.SkipWithError("the round trip changed the number of lines");
    state.counters["lines"] = static_cast<double>(count);
}

// A tmux server of its own, started with the benchmark's configuration.
struct Tmux {
    std::string socket, conf;

    // Runs a client command; true when it exits with status 0. With `out`, its output.
    bool run(std::vector<std::string> args, std::string *out = nullptr) const {
        args.insert(args.begin(), {"tmux", "-L", socket, "-f", conf});
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Only a command whose output is read gets a pipe: the server that `new-session`
        // starts would hold a pipe open for its whole life.
        int pipeFds[2] = {-1, -1};
        if (out && pipe(pipeFds) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (out) {
            posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        }
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        std::string text;
        if (out) {
            close(pipeFds[1]);
            char chunk[256];
            for (ssize_t n; spawned == 0 && (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;)
                text.append(chunk, static_cast<std::size_t>(n));
            close(pipeFds[0]);
        }
        if (spawned != 0)
            return false;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
        }
        if (out)
            *out = text;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// A tmux server holding the history in a pane, started for one benchmark and killed after it.
struct TmuxPane {
    Tmux tmux;
    std::filesystem::path file;
    bool started = false;
    double lines = 0;
    int serverPid = 0;

    // Seconds the server process has run on a processor (its scheduler statistics): on a busy
    // machine the wall clock of a round trip is mostly other processes' turn.
    double serverCpu() const {
        std::ifstream in("/proc/" + std::to_string(serverPid) + "/schedstat");
        double ns = -1;
        in >> ns;
        return ns / 1e9;
    }

    TmuxPane() {
        const auto dir = std::filesystem::temp_directory_path();
        // A server of its own for every run: a repetition must not meet the last one's socket
        // while that server is still going away.
        static int run = 0;
        const std::string name =
            "pictavo-reflow-bench-" + std::to_string(getpid()) + "-" + std::to_string(++run);
        tmux = Tmux{name, (dir / (name + ".conf")).string()};
        file = dir / (name + ".txt");
        {
            std::ofstream out(file);
            for (int i = 0; i < historyLines; ++i)
                out << historyLine(i) << "\r\n";
            // The history limit must be in force before the pane is made.
            std::ofstream(tmux.conf) << "set -g history-limit 100000\nset -g status off\n";
        }
        const std::string command =
            "stty -opost; cat '" + file.string() + "'; printf '\\033]2;done\\007'; exec sleep 600";
        started = tmux.run({"new-session", "-d", "-x", std::to_string(wideCols), "-y",
                            std::to_string(rows), command});
        if (!started)
            return;
        // Wait until the whole file is in the pane.
        std::string title;
        for (int i = 0; i < 1000 && title.rfind("done", 0) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            tmux.run({"display-message", "-p", "#{pane_title}"}, &title);
        }
        std::string history;
        tmux.run({"display-message", "-p", "#{history_size}"}, &history);
        lines = std::atof(history.c_str()) + rows;
        std::string pid;
        tmux.run({"display-message", "-p", "#{pid}"}, &pid);
        serverPid = std::atoi(pid.c_str());
    }
    ~TmuxPane() {
        if (started)
            tmux.run({"kill-server"});
        std::filesystem::remove(file);
        std::filesystem::remove(tmux.conf);
    }

    // The server's time for resizing to 80 columns and back, in seconds: two resize round trips
    // less two round trips that do nothing (the clients' process start and the socket). With
    // `cpu`, the same difference of the server's processor time.
    double roundTrip(double *cpu = nullptr) const {
        using Clock = std::chrono::steady_clock;
        const double c0 = serverCpu();
        const auto t0 = Clock::now();
        tmux.run({"resize-window", "-x", std::to_string(narrowCols)});
        tmux.run({"resize-window", "-x", std::to_string(wideCols)});
        const auto t1 = Clock::now();
        const double c1 = serverCpu();
        tmux.run({"display-message", "-p", ""});
        tmux.run({"display-message", "-p", ""});
        const auto t2 = Clock::now();
        const double c2 = serverCpu();
        if (cpu)
            *cpu = std::max((c1 - c0) - (c2 - c1), 0.0);
        const double reflow = std::chrono::duration<double>((t1 - t0) - (t2 - t1)).count();
        return reflow > 0 ? reflow : 0;
    }
};

void BM_TmuxResizeRoundTrip(benchmark::State &state) {
    const TmuxPane pane;
    if (!pane.started) {
        state.SkipWithError("tmux is not installed or did not start");
        return;
    }
    state.counters["lines"] = pane.lines;
    for (auto _ : state)
        state.SetIterationTime(pane.roundTrip());
}

// Ours and tmux turn about: each iteration is one round of our round trip and tmux's. Counters:
// the medians in ms, and the median of the per-round ratios (ours / tmux) with its quartiles.
void BM_ReflowBesideTmux(benchmark::State &state) {
    Screen screen;
    const TmuxPane pane;
    if (!pane.started) {
        state.SkipWithError("tmux is not installed or did not start");
        return;
    }
    std::vector<double> ours, peer, ratios, oursCpu, peerCpu, cpuRatios;
    auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = threadCpu();
        screen.buffer.resize(narrowCols, rows);
        screen.buffer.resize(wideCols, rows);
        benchmark::ClobberMemory();
        const double mineCpu = threadCpu() - c0;
        const double mine =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double theirsCpu = 0;
        const double theirs = pane.roundTrip(&theirsCpu);
        ours.push_back(mine * 1e3);
        peer.push_back(theirs * 1e3);
        oursCpu.push_back(mineCpu * 1e3);
        peerCpu.push_back(theirsCpu * 1e3);
        if (theirs > 0)
            ratios.push_back(mine / theirs);
        if (theirsCpu > 0)
            cpuRatios.push_back(mineCpu / theirsCpu);
    }
    // Processor time: ours on this thread, tmux's server process.
    state.counters["ours_cpu_ms"] = nearestRankQuantile(oursCpu, 0.5);
    state.counters["tmux_cpu_ms"] = nearestRankQuantile(peerCpu, 0.5);
    state.counters["cpu_ratio"] = nearestRankQuantile(cpuRatios, 0.5);
    state.counters["cpu_ratio_q1"] = nearestRankQuantile(cpuRatios, 0.25);
    state.counters["cpu_ratio_q3"] = nearestRankQuantile(cpuRatios, 0.75);
    state.counters["ours_ms"] = nearestRankQuantile(ours, 0.5);
    state.counters["tmux_ms"] = nearestRankQuantile(peer, 0.5);
    state.counters["ratio"] = nearestRankQuantile(ratios, 0.5);
    state.counters["ratio_q1"] = nearestRankQuantile(ratios, 0.25);
    state.counters["ratio_q3"] = nearestRankQuantile(ratios, 0.75);
    state.counters["lines"] = pane.lines;
}

} // namespace

BENCHMARK(BM_ReflowRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmuxResizeRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReflowBesideTmux)->Unit(benchmark::kMillisecond)->Iterations(15)->UseRealTime();

BENCHMARK_MAIN();
