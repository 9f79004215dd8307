#pragma once

// The output the throughput benchmarks print: an ANSI file written once to the temporary folder.
#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace pictavo::term::bench {

inline std::size_t fileSizeMb() {
    const char *env = std::getenv("TERMINAL_VIEW_BENCH_MB");
    const long mb = env ? std::atol(env) : 0;
    return mb > 0 ? std::size_t(mb) : 100;
}

inline const std::size_t sizeMb = fileSizeMb();

// The temporary file `name` of sizeMb megabytes, made of lines `lineOf(i, line)` writes, the
// first time it is asked for (a file left by an earlier run of that size is kept).
inline std::filesystem::path
writtenOnce(const std::string &name,
            const std::function<void(std::size_t, std::string &)> &lineOf) {
    auto p = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::exists(p) && std::filesystem::file_size(p) >= sizeMb << 20)
        return p;
    std::ofstream out(p, std::ios::binary);
    std::string line;
    std::size_t written = 0;
    for (std::size_t i = 0; written < sizeMb << 20; ++i) {
        line.clear();
        lineOf(i, line);
        out << line;
        written += line.size();
    }
    return p;
}

// Coloured, wrapped text with some cursor movement: what a build log or `ls --color` prints.
inline const std::filesystem::path &ansiFile() {
    static const std::filesystem::path path =
        writtenOnce("terminal-view-bench-" + std::to_string(sizeMb) + "mb.ans",
                    [](std::size_t i, std::string &line) {
                        for (std::size_t w = 0; w < 12; ++w) {
                            line += "\x1b[" + std::to_string(31 + (i + w) % 7) + "m";
                            line += "word" + std::to_string((i * 7 + w) % 1000) + " ";
                        }
                        line += "\x1b[0m\x1b[38;2;" + std::to_string(i % 256) + ";80;160m";
                        line += "true colour tail " + std::to_string(i) + "\x1b[0m\r\n";
                    });
    return path;
}

// The same kind of text without escapes: words and numbers in lines that wrap, as `cat` of a
// plain log prints them.
inline const std::filesystem::path &plainFile() {
    static const std::filesystem::path path =
        writtenOnce("terminal-view-bench-" + std::to_string(sizeMb) + "mb.txt",
                    [](std::size_t i, std::string &line) {
                        for (std::size_t w = 0; w < 12; ++w)
                            line += "word" + std::to_string((i * 7 + w) % 1000) + " ";
                        line += "plain tail " + std::to_string(i) + "\n";
                    });
    return path;
}

inline bool waitFor(const std::function<bool()> &done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

} // namespace pictavo::term::bench
