#pragma once

// What every outside benchmark sets up around the programs it starts: a session bus of its own,
// a returning user's home (the onboarding done on an earlier start) with a runtime folder, the
// control server on a port the system picks, and the programs ended when their turn is over.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pictavo::bench {

// An outside benchmark's command line: `--rounds N`, `--only ROW`, and Google Benchmark's
// `--benchmark_min_time`, with which `make bench` runs every program briefly: one short round.
struct OutsideArgs {
    int rounds;
    std::string only;
    bool brief = false;

    OutsideArgs(int argc, char **argv, int defaultRounds) : rounds(defaultRounds) {
        for (int i = 1; i < argc; ++i) {
            if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
                brief = true;
            if (i + 1 >= argc)
                continue;
            if (std::strcmp(argv[i], "--rounds") == 0)
                rounds = std::max(1, std::atoi(argv[i + 1]));
            if (std::strcmp(argv[i], "--only") == 0)
                only = argv[i + 1];
        }
        if (brief)
            rounds = 1;
    }
    // Whether the row named `row` is to run.
    bool wanted(const char *row) const { return only.empty() || only == row; }
};

inline bool onPath(const std::string &program) {
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Ends a started program: SIGTERM, then SIGKILL when it has not gone within 5 s.
inline void stopProgram(pid_t pid) {
    using namespace std::chrono_literals;
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// A session bus of the benchmark's own, for every contender alike; ended with the benchmark.
struct PrivateBus {
    pid_t pid = -1;
    PrivateBus() {
        FILE *out = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!out)
            return;
        char address[512] = {0}, pidText[32] = {0};
        if (fgets(address, sizeof address, out) && fgets(pidText, sizeof pidText, out)) {
            address[std::strcspn(address, "\n")] = 0;
            setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
            pid = std::atoi(pidText);
        }
        pclose(out);
    }
    ~PrivateBus() {
        if (pid > 0)
            kill(pid, SIGTERM);
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;
};

// A folder of the run's own under the system's temporary folder, holding the home every
// contender is started in (the environment of this process points there while it lives) and
// removed at the end.
class ReturningUserHome {
public:
    explicit ReturningUserHome(const std::string &prefix)
        : work_(std::filesystem::temp_directory_path() /
                (prefix + "-" + std::to_string(getpid()))) {
        const std::filesystem::path home = work_ / "home";
        std::filesystem::create_directories(home / ".config/com.zantrel.Pictavo");
        std::ofstream(home / ".config/com.zantrel.Pictavo/defaults.json")
            << "{\"onboardingCompleted\": true}\n";
        setenv("HOME", home.c_str(), 1);
        for (const char *key :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            unsetenv(key);
        setenv("PICTAVO_CONTROL_PORT", "0", 1);
        // A runtime folder of the run's own (the sound servers' and the players' sockets go
        // there).
        const std::filesystem::path runtime = work_ / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ~ReturningUserHome() {
        std::error_code ec;
        std::filesystem::remove_all(work_, ec);
    }
    ReturningUserHome(const ReturningUserHome &) = delete;
    ReturningUserHome &operator=(const ReturningUserHome &) = delete;

    const std::filesystem::path &work() const { return work_; }
    std::filesystem::path home() const { return work_ / "home"; }
    // Where the program keeps its control server's token.
    std::filesystem::path controlToken() const {
        return home() / ".local/share/Pictavo/control.token";
    }

private:
    std::filesystem::path work_;
};

} // namespace pictavo::bench
