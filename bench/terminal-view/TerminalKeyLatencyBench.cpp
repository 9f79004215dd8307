// Key to pixels: a key pressed through XTEST, timed until the X server reports the first damage
// to the window that echoes it, over 200 keys typed into `cat` (the pseudo-terminal echoes them)
// while a second window of the same program floods with coloured output. Ours (two views of one
// process, as two tabs of the application would be) beside xterm (two xterm processes), on the
// same X server in the same run. Reported: p50 and p95 in ms, and the keys that timed out.
//
//   xvfb-run -a -s "-screen 0 3840x1200x24" terminal_key_latency_bench
//
// The echo window and the flood window lie side by side, so neither covers the other. The caret
// does not blink in either program, so the only drawing after a key is the key's echo.
#include "terminal/view/widget/TerminalView.h"

#include "BenchAnsiFile.h"

#include <QApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

extern char **environ;

using namespace pictavo::term;

namespace {

constexpr int gridCols = 200, gridRows = 50;
constexpr int timedKeys = 200;
constexpr int warmUpKeys = 10;
// Keys typed between two returns, so the echoed line stays on one screen row.
constexpr int keysPerLine = 50;
// Time for a window to go quiet after a key before the next one is pressed.
constexpr auto settle = std::chrono::milliseconds(15);
constexpr int keyTimeoutMs = 2000;

using Clock = std::chrono::steady_clock;

// The shell loop that floods a window: the benchmarks' coloured file, over and over; or, for
// the figure without a flood, a window that shows nothing new.
std::string floodOrIdle(bool flood) {
    if (!flood)
        return "exec sleep 100000";
    return "while :; do cat '" + bench::ansiFile().string() + "'; done";
}

// Child mode: the echo view at the left running `cat`, the flood view beside it (idle when
// `flood` is false). Prints the echo view's window id on its own line, then runs until killed.
int runViews(int argc, char **argv, bool flood) {
    QApplication app(argc, argv);
    auto place = [](TerminalView &view, int x) {
        const QSizeF cell = view.cellDimension();
        view.setScrollerStyle(TerminalView::ScrollerStyle::overlay);
        view.setCursorStyle(CursorStyle::steadyBlock);
        view.resize(int(std::ceil(cell.width() * gridCols)),
                    int(std::ceil(cell.height() * gridRows)));
        view.move(x, 0);
        view.show();
    };
    TerminalView echo;
    TerminalView other;
    place(echo, 0);
    place(other, echo.width() + 20);
    echo.startProcess("/bin/cat");
    other.startProcess("/bin/sh", {"-c", floodOrIdle(flood)});
    echo.activateWindow();
    echo.setFocus();
    std::printf("%lu\n", static_cast<unsigned long>(echo.winId()));
    std::fflush(stdout);
    return app.exec();
}

pid_t spawn(std::vector<std::string> args, int stdoutFd = -1) {
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

void stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// One connection to the X server: presses keys through XTEST and watches one window's damage.
class KeyProbe {
public:
    KeyProbe() : conn_(xcb_connect(nullptr, nullptr)) {}
    ~KeyProbe() {
        if (damage_)
            xcb_damage_destroy(conn_, damage_);
        xcb_disconnect(conn_);
    }

    // Empty when the server lacks XTEST or DAMAGE, or has no key for "a".
    std::optional<std::string> setUp() {
        if (xcb_connection_has_error(conn_))
            return "no X display";
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(conn_, &xcb_test_id);
        if (!damage || !damage->present || !xtest || !xtest->present)
            return "the X server lacks DAMAGE or XTEST";
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(
            conn_, xcb_damage_query_version(conn_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        keyA_ = keycodeFor(0x61);  // XK_a
        keyReturn_ = keycodeFor(0xff0d); // XK_Return
        if (!keyA_ || !keyReturn_)
            return "no keycode for a or Return";
        return std::nullopt;
    }

    // Watches `window` and gives it the keyboard focus.
    void target(xcb_window_t window) {
        if (damage_)
            xcb_damage_destroy(conn_, damage_);
        window_ = window;
        damage_ = xcb_generate_id(conn_);
        xcb_damage_create(conn_, damage_, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }

    // Milliseconds from the press of "a" to the first damage of the window; none on a timeout.
    std::optional<double> typeA() { return press(keyA_); }
    void typeReturn() {
        press(keyReturn_);
        quiet(std::chrono::milliseconds(50));
    }

private:
    std::optional<double> press(xcb_keycode_t key) {
        quiet(settle);
        const auto start = Clock::now();
        xcb_test_fake_input(conn_, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(conn_, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
        const auto deadline = start + std::chrono::milliseconds(keyTimeoutMs);
        while (Clock::now() < deadline) {
            if (waitForDamage(deadline))
                return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        return std::nullopt;
    }

    // True once a damage report of the window arrives before `deadline`.
    bool waitForDamage(Clock::time_point deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn_)) {
            const bool hit = isDamage(event);
            free(event);
            if (hit)
                return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
        poll(&fd, 1, int(left));
        return false;
    }

    bool isDamage(const xcb_generic_event_t *event) const {
        if ((event->response_type & 0x7f) != damageEvent_)
            return false;
        const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
        return notify->drawable == window_;
    }

    // Lets the window finish drawing, then forgets what it drew and the reports of it.
    void quiet(std::chrono::milliseconds wait) {
        std::this_thread::sleep_for(wait);
        xcb_damage_subtract(conn_, damage_, XCB_NONE, XCB_NONE);
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(conn_))
            free(event);
    }

    void sync() { free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

    xcb_keycode_t keycodeFor(xcb_keysym_t keysym) {
        const xcb_setup_t *setup = xcb_get_setup(conn_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            conn_, xcb_get_keyboard_mapping(conn_, setup->min_keycode, count), nullptr);
        if (!reply)
            return 0;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        xcb_keycode_t found = 0;
        for (int k = 0; k < count && !found; ++k)
            if (syms[k * reply->keysyms_per_keycode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + k);
        free(reply);
        return found;
    }

    xcb_connection_t *conn_;
    xcb_window_t window_ = XCB_NONE;
    xcb_damage_damage_t damage_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_keycode_t keyA_ = 0, keyReturn_ = 0;
};

double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const auto index = std::size_t(std::lround(p * double(samples.size() - 1)));
    return samples[std::min(index, samples.size() - 1)];
}

// Types the warm-up and the timed keys into `window` and reports them on `state`.
void measure(benchmark::State &state, xcb_window_t window) {
    KeyProbe probe;
    if (auto error = probe.setUp()) {
        state.SkipWithError(error->c_str());
        return;
    }
    probe.target(window);
    std::vector<double> samples;
    int timeouts = 0;
    for (auto _ : state) {
        for (int i = 0; i < warmUpKeys + timedKeys; ++i) {
            if (i % keysPerLine == keysPerLine - 1)
                probe.typeReturn();
            const std::optional<double> ms = probe.typeA();
            if (i < warmUpKeys)
                continue;
            if (ms)
                samples.push_back(*ms);
            else
                ++timeouts;
        }
    }
    if (samples.empty()) {
        state.SkipWithError("no key reached the window's pixels");
        return;
    }
    state.counters["p50_ms"] = percentile(samples, 0.50);
    state.counters["p95_ms"] = percentile(samples, 0.95);
    state.counters["keys"] = double(samples.size());
    state.counters["timeouts"] = timeouts;
}

// Waits until `path` holds a line, for at most `seconds`.
std::string waitForLine(const std::string &path, double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        std::ifstream in(path);
        std::string line;
        if (std::getline(in, line) && !line.empty())
            return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

std::string self;

void BM_ViewKeyToPixels(benchmark::State &state) {
    const std::string idFile = std::filesystem::temp_directory_path() /
                               ("terminal-key-bench-view-" + std::to_string(getpid()));
    std::filesystem::remove(idFile);
    const int fd = open(idFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const bool flood = state.range(0) == 1;
    const pid_t views = spawn({self, flood ? "--views" : "--views-idle"}, fd);
    close(fd);
    const std::string id = waitForLine(idFile, 20);
    if (views < 0 || id.empty()) {
        stop(views);
        state.SkipWithError("the views did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // mapped, drawn, flooding
    measure(state, xcb_window_t(std::stoul(id)));
    stop(views);
    std::filesystem::remove(idFile);
}

void BM_XtermKeyToPixels(benchmark::State &state) {
    if (std::system("command -v xterm > /dev/null 2>&1") != 0) {
        state.SkipWithError("xterm is not installed");
        return;
    }
    const std::string idFile = std::filesystem::temp_directory_path() /
                               ("terminal-key-bench-xterm-" + std::to_string(getpid()));
    std::filesystem::remove(idFile);
    const std::string size = std::to_string(gridCols) + "x" + std::to_string(gridRows);
    // xterm hands its drawing window's id to the child in WINDOWID.
    const pid_t echo = spawn({"xterm", "-geometry", size + "+0+0", "-e", "/bin/sh", "-c",
                              "echo \"$WINDOWID\" > '" + idFile + "'; exec cat"});
    const pid_t flood = spawn({"xterm", "-geometry", size + "+1700+0", "-e", "/bin/sh", "-c",
                               floodOrIdle(state.range(0) == 1)});
    const std::string id = waitForLine(idFile, 20);
    if (echo < 0 || flood < 0 || id.empty()) {
        stop(echo);
        stop(flood);
        state.SkipWithError("xterm did not start");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    measure(state, xcb_window_t(std::stoul(id)));
    stop(echo);
    stop(flood);
    std::filesystem::remove(idFile);
}

} // namespace

// flood:1 while the other window floods (the figure the goal is set for), flood:0 beside an idle
// one.
BENCHMARK(BM_ViewKeyToPixels)->ArgName("flood")->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XtermKeyToPixels)->ArgName("flood")->Arg(1)->Arg(0)->Iterations(1)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--views") == 0)
        return runViews(argc, argv, true);
    if (argc >= 2 && std::strcmp(argv[1], "--views-idle") == 0)
        return runViews(argc, argv, false);
    self = std::filesystem::canonical("/proc/self/exe").string();
    bench::ansiFile(); // written once, before any window floods with it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
