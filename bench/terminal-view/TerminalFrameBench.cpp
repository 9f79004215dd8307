// A whole screen's frame end to end: a key pressed through XTEST into a pager that answers each
// key with a full 200 × 60 screen of coloured text (the screen of the drawing benchmarks, moved a
// column and its colours turned every other key, so that nearly every cell changes each frame),
// timed until the X server reports the LAST damage of the frame to the terminal's window (and,
// beside it, the first). Ours (a `TerminalView` in a process of its own) beside xterm and beside
// kitty, each at 200 × 60 in DejaVu Sans Mono 11 on the same X server, turn about in rounds, the
// order turning each round; and ours alone at scale 2, where no peer is drawn at that scale.
//
//   xvfb-run -a -s "-screen 0 3840x2400x24" terminal_frame_bench
//
// The figure includes everything between the key and the pixels: the key to the terminal, the
// pager's read and write through the pseudo-terminal, the terminal's read and parse of 25 KB,
// its paint and its drawing into the window, and the X server's own work on that drawing (xterm's
// text and kitty's llvmpipe frames are put into the window there). A frame whose damage does not
// cover nearly the whole window is counted (`incomplete`), not timed; one with no damage at all is
// counted as a timeout. Reported per contender: p50 and p95 of press to last damage and of press
// to first damage over every timed frame (`<name>_last_p50_ms` …), and, from the rounds, the median
// of each turn's p50 (`<name>_ms`) and the median of the per-round ratios ours / peer of the turn
// p50 with its quartiles (`<peer>_ratio`, `_q1`, `_q3`), and the same for the turn p95
// (`<peer>_p95_ratio`). The window's size in pixels is given for each, as the three programs
// measure their cells their own way.
//
// kitty draws with OpenGL 3.3, which on Xvfb is Mesa's llvmpipe (LIBGL_ALWAYS_SOFTWARE=1), on the
// same cores; it draws a frame at most every `repaint_delay` (10 ms by default), and that wait is
// in its figure, as xterm's and ours are in theirs. A peer that is not installed or does not start
// is reported as skipped. With --benchmark_min_time below 0.1 s (`bench/run-all --brief`) each
// benchmark runs one short round.
#include "terminal/view/widget/TerminalView.h"

#include "BenchScreen.h"
#include "shared/ChildProgram.h"
#include "shared/InterleavedRounds.h"
#include "shared/Percentile.h"
#include "shared/XKeyProbe.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace pictavo::term;

namespace {

using pictavo::bench::spawnChild;
using pictavo::bench::stopChild;
using pictavo::bench::waitForLine;

int rounds = 5;
int timedFrames = 60;
int warmUpFrames = 5;
// Time for a window to go quiet before the next key is pressed.
constexpr auto settle = std::chrono::milliseconds(10);
// The frame has ended once its window drew nothing for this long: several times the gaps between
// the drawings of one frame, which are a few ms.
constexpr auto frameQuiet = std::chrono::milliseconds(100);
constexpr auto frameTimeout = std::chrono::milliseconds(3000);
// The share of the window a frame's damage must cover to count as the whole grid drawn again
// (the programs' borders and padding are part of the window).
constexpr double wholeFrame = 0.9;
// Where a peer's window is put, right of ours, so that neither covers the other.
constexpr int peerLeft = 1900;

using Clock = std::chrono::steady_clock;

std::string self;

// Child mode: a program that answers each byte on its standard input with the next of two whole
// screens, cursor home first, in one write each. The terminal's cursor is hidden, so a frame is
// the grid alone.
int runPager() {
    termios mode{};
    if (tcgetattr(STDIN_FILENO, &mode) == 0) {
        cfmakeraw(&mode);
        tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    }
    const std::string screens[2] = {"\x1b[H" + bench::screenBytes(0, true),
                                    "\x1b[H" + bench::screenBytes(1, true)};
    auto writeAll = [](const std::string &bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        return true;
    };
    if (!writeAll("\x1b[?25l\x1b[2J" + screens[0]))
        return 1;
    for (int next = 1;; next ^= 1) {
        char byte = 0;
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || !writeAll(screens[next]))
            return 0;
    }
}

// Child mode: the view at the top left, sized to the grid, running the pager. Prints its window
// id on its own line, then runs until killed.
int runView(int argc, char **argv) {
    QApplication app(argc, argv);
    TerminalView view;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSizeF(11);
    view.setTerminalFont(font);
    view.setScrollerStyle(TerminalView::ScrollerStyle::overlay);
    view.setCursorStyle(CursorStyle::steadyBlock);
    const QSizeF cell = view.cellDimension();
    view.resize(int(std::ceil(cell.width() * double(bench::cols))),
                int(std::ceil(cell.height() * double(bench::rows))));
    view.move(0, 0);
    view.show();
    view.startProcess(self, {"--pager"});
    view.activateWindow();
    view.setFocus();
    std::printf("%lu\n", static_cast<unsigned long>(view.winId()));
    std::fflush(stdout);
    return app.exec();
}

bool installed(const std::string &program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Moves and raises windows on a connection of its own (the probe's only watches and types).
class Windows {
public:
    Windows() : conn_(xcb_connect(nullptr, nullptr)) {}
    ~Windows() { xcb_disconnect(conn_); }
    Windows(const Windows &) = delete;
    Windows &operator=(const Windows &) = delete;

    // The window `window` lies in that is a child of the root (itself when it is one).
    xcb_window_t topLevel(xcb_window_t window) {
        for (;;) {
            auto *tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window), nullptr);
            if (!tree)
                return window;
            const bool top = tree->parent == tree->root || tree->parent == XCB_NONE;
            const xcb_window_t parent = tree->parent;
            free(tree);
            if (top)
                return window;
            window = parent;
        }
    }

    void moveTo(xcb_window_t window, int x, int y) {
        const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y)};
        xcb_configure_window(conn_, topLevel(window), XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             values);
        sync();
    }

    void raise(xcb_window_t window) {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(conn_, topLevel(window), XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
    }

    // The window's size in pixels; 0 × 0 when unknown.
    std::pair<int, int> size(xcb_window_t window) {
        auto *geometry = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window), nullptr);
        const std::pair<int, int> wh =
            geometry ? std::pair<int, int>(geometry->width, geometry->height) : std::pair(0, 0);
        free(geometry);
        return wh;
    }

private:
    void sync() { free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

    xcb_connection_t *conn_;
};

// One terminal showing the pager, and what its frames measured.
struct Contender {
    std::string name;
    pid_t pid = -1;
    xcb_window_t window = XCB_NONE;
    std::string idFile;
    // Every timed frame of every turn, in ms.
    std::vector<double> last, first;
    // Each turn's p95 of press to last damage, in ms.
    std::vector<double> turnP95;
    int incomplete = 0, timeouts = 0;

    ~Contender() {
        stopChild(pid);
        if (!idFile.empty())
            std::filesystem::remove(idFile);
    }
};

std::string idFileFor(const std::string &name) {
    const std::string path = std::filesystem::temp_directory_path() /
                             ("terminal-frame-bench-" + name + "-" + std::to_string(getpid()));
    std::filesystem::remove(path);
    return path;
}

// The window id the started contender writes to its file within `seconds`. False when none
// came (or the child ended first).
bool takeWindow(Contender &c, int seconds) {
    const std::string id = c.pid > 0 ? waitForLine(c.idFile, seconds, c.pid) : std::string();
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return false;
    c.window = xcb_window_t(std::stoul(id));
    return true;
}

// Starts ours: the view process, at `scale` (QT_SCALE_FACTOR in its environment). False when it
// did not show a window.
bool startView(Contender &c, double scale) {
    c.idFile = idFileFor(c.name);
    const int fd = open(c.idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (scale != 1)
        setenv("QT_SCALE_FACTOR", std::to_string(scale).c_str(), 1);
    c.pid = spawnChild({self, "--view"}, fd);
    unsetenv("QT_SCALE_FACTOR");
    close(fd);
    return takeWindow(c, 20);
}

// Starts a peer running the pager: `command` before the pager's own command line; the peer hands
// its window's id to the child in WINDOWID (xterm and kitty both do), which a shell writes to a
// file before it becomes the pager. `variable`, when given, is set to `value` for the peer alone.
bool startPeer(Contender &c, std::vector<std::string> command, const char *variable = nullptr,
               const char *value = nullptr) {
    c.idFile = idFileFor(c.name);
    command.insert(
        command.end(),
        {"/bin/sh", "-c", "echo \"$WINDOWID\" > '" + c.idFile + "'; exec '" + self + "' --pager"});
    if (variable)
        setenv(variable, value, 1);
    c.pid = spawnChild(command, -1);
    if (variable)
        unsetenv(variable);
    return takeWindow(c, 30);
}

const std::string fontFamily = "DejaVu Sans Mono";
const std::string geometry = std::to_string(bench::cols) + "x" + std::to_string(bench::rows);

bool startXterm(Contender &c) {
    return startPeer(c, {"xterm", "-fa", fontFamily, "-fs", "11", "-bg", "black", "-fg", "#dddddd",
                         "-geometry", geometry + "+" + std::to_string(peerLeft) + "+0", "-e"});
}

bool startKitty(Contender &c) {
    return startPeer(c,
                     {"kitty", "--config", "NONE", "-o", "font_family=" + fontFamily, "-o",
                      "font_size=11", "-o",
                      "initial_window_width=" + std::to_string(bench::cols) + "c", "-o",
                      "initial_window_height=" + std::to_string(bench::rows) + "c", "-o",
                      "remember_window_size=no"},
                     "LIBGL_ALWAYS_SOFTWARE", "1");
}

// One turn: the contender's window raised and watched, the warm-up frames, then the timed ones;
// `seconds` is the turn's p50 of press to last damage.
bool turn(pictavo::bench::XKeyProbe &probe, Windows &windows, Contender &c, std::string &error,
          double &seconds) {
    int status = 0;
    if (waitpid(c.pid, &status, WNOHANG) == c.pid) {
        c.pid = -1;
        error = "exited";
        return false;
    }
    windows.raise(c.window);
    probe.target(c.window);
    const long long area = probe.windowArea();
    std::vector<double> last;
    for (int i = 0; i < warmUpFrames + timedFrames; ++i) {
        const pictavo::bench::XKeyProbe::Key key =
            probe.press(settle, std::chrono::milliseconds(0), frameTimeout, frameQuiet);
        if (i < warmUpFrames)
            continue;
        if (!key.ms) {
            ++c.timeouts;
            continue;
        }
        if (double(key.damagedArea()) < wholeFrame * double(area)) {
            ++c.incomplete;
            continue;
        }
        last.push_back(*key.lastMs());
        c.first.push_back(*key.ms);
    }
    if (last.empty()) {
        error = "no frame covered the window";
        return false;
    }
    c.last.insert(c.last.end(), last.begin(), last.end());
    c.turnP95.push_back(pictavo::bench::percentile(last, 0.95));
    seconds = pictavo::bench::percentile(last, 0.5) / 1000;
    return true;
}

void reportFrames(benchmark::State &state, Windows &windows, const Contender &c) {
    using pictavo::bench::percentile;
    state.counters[c.name + "_last_p50_ms"] = percentile(c.last, 0.5);
    state.counters[c.name + "_last_p95_ms"] = percentile(c.last, 0.95);
    state.counters[c.name + "_first_p50_ms"] = percentile(c.first, 0.5);
    state.counters[c.name + "_first_p95_ms"] = percentile(c.first, 0.95);
    state.counters[c.name + "_frames"] = double(c.last.size());
    state.counters[c.name + "_incomplete"] = c.incomplete;
    state.counters[c.name + "_timeouts"] = c.timeouts;
    const auto [width, height] = windows.size(c.window);
    state.counters[c.name + "_width_px"] = width;
    state.counters[c.name + "_height_px"] = height;
}

// Median of the per-round ratios of ours to the peer's turn p95, with the quartiles.
void reportP95Ratio(benchmark::State &state, const Contender &ours, const Contender &peer) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < std::min(ours.turnP95.size(), peer.turnP95.size()); ++r)
        ratios.push_back(ours.turnP95[r] / peer.turnP95[r]);
    std::sort(ratios.begin(), ratios.end());
    auto quantile = [&](double q) {
        if (ratios.empty())
            return 0.0;
        const double at = q * double(ratios.size() - 1);
        const std::size_t lo = std::size_t(at), hi = std::min(lo + 1, ratios.size() - 1);
        return ratios[lo] + (ratios[hi] - ratios[lo]) * (at - double(lo));
    };
    state.counters[peer.name + "_p95_ratio"] = quantile(0.5);
    state.counters[peer.name + "_p95_ratio_q1"] = quantile(0.25);
    state.counters[peer.name + "_p95_ratio_q3"] = quantile(0.75);
}

// Ours beside one peer, or alone when `peerName` is empty (`scale` is ours only).
void frames(benchmark::State &state, const std::string &peerName, bool (*startPeerOf)(Contender &),
            double scale) {
    pictavo::bench::XKeyProbe probe;
    if (auto error = probe.setUp()) {
        state.SkipWithError(error->c_str());
        return;
    }
    if (!peerName.empty() && !installed(peerName)) {
        state.SkipWithError((peerName + " is not installed").c_str());
        return;
    }
    Windows windows;
    Contender ours;
    ours.name = "ours";
    if (!startView(ours, scale)) {
        state.SkipWithError("the view did not start");
        return;
    }
    Contender peer;
    peer.name = peerName;
    if (!peerName.empty()) {
        if (!startPeerOf(peer)) {
            state.SkipWithError((peerName + " did not start").c_str());
            return;
        }
        windows.moveTo(peer.window, peerLeft, 0);
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // mapped and drawn
    pictavo::bench::InterleavedRounds interleaved;
    auto contend = [&](Contender &c) {
        interleaved.addTimed(c.name, [&](std::string &error, double &seconds) {
            return turn(probe, windows, c, error, seconds);
        });
    };
    contend(ours);
    if (!peerName.empty())
        contend(peer);
    interleaved.run(state);
    if (state.error_occurred())
        return;
    reportFrames(state, windows, ours);
    if (!peerName.empty()) {
        reportFrames(state, windows, peer);
        reportP95Ratio(state, ours, peer);
    }
}

void BM_FrameBesideXterm(benchmark::State &state) {
    frames(state, "xterm", startXterm, 1);
}

void BM_FrameBesideKitty(benchmark::State &state) {
    frames(state, "kitty", startKitty, 1);
}

void BM_ViewFrame(benchmark::State &state) {
    frames(state, "", nullptr, double(state.range(0)));
}

} // namespace

int main(int argc, char **argv) {
    self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc >= 2 && std::strcmp(argv[1], "--pager") == 0)
        return runPager();
    if (argc >= 2 && std::strcmp(argv[1], "--view") == 0)
        return runView(argc, argv);
    // A brief run (bench/run-all --brief) only sees that every contender starts and draws.
    for (int i = 1; i < argc; ++i) {
        const char *flag = "--benchmark_min_time=";
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0 &&
            std::atof(argv[i] + std::strlen(flag)) < 0.1) {
            rounds = 1;
            timedFrames = 10;
            warmUpFrames = 2;
        }
    }
    auto rows = [](benchmark::internal::Benchmark *b) {
        b->Iterations(rounds)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    rows(benchmark::RegisterBenchmark("BM_FrameBesideXterm", BM_FrameBesideXterm));
    rows(benchmark::RegisterBenchmark("BM_FrameBesideKitty", BM_FrameBesideKitty));
    rows(benchmark::RegisterBenchmark("BM_ViewFrame", BM_ViewFrame)->ArgName("scale")->Arg(2));
    // Held open from the first benchmark to the last: an X server that loses its last client
    // resets, and refuses the next benchmark's connections while it does.
    xcb_connection_t *held = xcb_connect(nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    xcb_disconnect(held);
    return 0;
}
