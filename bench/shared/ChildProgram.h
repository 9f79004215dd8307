#pragma once

// Programs a benchmark starts beside itself (a peer terminal, or the benchmark's own binary in a
// child mode that shows a window): started with posix_spawn, so that no fork copies the
// benchmark's memory, and made known through a line they write to a file (a window's id).
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace pictavo::bench {

// Starts `args` (the program looked up on the PATH) with its standard output on `stdoutFd`, or
// on /dev/null when it is negative; -1 when it cannot start.
inline pid_t spawnChild(std::vector<std::string> args, int stdoutFd = -1) {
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

// Ends a child started by spawnChild and reaps it.
inline void stopChild(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The first line of `path`, waited for at most `seconds`; given a child, no longer than it runs.
inline std::string waitForLine(const std::string &path, double seconds, pid_t child = -1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        std::string line;
        if (std::getline(in, line) && !line.empty())
            return line;
        int status = 0;
        if (child > 0 && waitpid(child, &status, WNOHANG) == child)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

} // namespace pictavo::bench
