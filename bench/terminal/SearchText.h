#pragma once

// The scrollback the find benchmarks search, and grep timed on the same text: log-like lines of
// 200 columns, a common word on about every tenth line, and terms of the caller's on the first
// and the last line only.
#include "shared/ChildProgram.h"

#include <chrono>
#include <cstddef>
#include <iterator>
#include <random>
#include <string>

#include <sys/wait.h>

namespace pictavo::bench {

inline constexpr int searchColumns = 200;
inline const std::string searchCommonWord = "error";

// `lineCount` lines ending in "\r\n"; `lastLineTerm` ends the last line and `firstLineTerm` the
// first. No word of the text holds a "j" or a "z", so a term starting with one is found on the
// line that holds it alone, letter by letter as it is typed.
inline std::string searchText(int lineCount, const std::string &lastLineTerm,
                              const std::string &firstLineTerm) {
    static const char *words[] = {"info",   "debug",  "request", "GET",      "/api/v1/items",
                                  "200",    "took",   "ms",      "user=42",  "session",
                                  "cache",  "miss",   "hit",     "worker-3", "queue",
                                  "flush",  "bytes",  "0x7ffd",  "retry",    "timeout",
                                  "socket", "closed", "opened",  "[main]",   "payload"};
    std::mt19937 rng(7);
    std::string text;
    text.reserve(std::size_t(lineCount) * (searchColumns + 2));
    for (int i = 0; i < lineCount; ++i) {
        std::string line = "2026-12-13T14:00:" + std::to_string(i % 60) + " ";
        if (rng() % 10 == 0)
            line += searchCommonWord + " ";
        while (line.size() < std::size_t(searchColumns - 16))
            line += std::string(words[rng() % std::size(words)]) + " ";
        if (i == lineCount - 1)
            line += lastLineTerm;
        if (i == 0)
            line += firstLineTerm;
        text += line + "\r\n";
    }
    return text;
}

// One `grep -c -i -F -e term file` process, started and waited for: its wall time in ms, or a
// negative number when it did not run.
inline double grepMs(const std::string &term, const std::string &file) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawnChild({"grep", "-c", "-i", "-F", "-e", term, file});
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? ms : -1;
}

} // namespace pictavo::bench
