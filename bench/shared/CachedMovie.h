#pragma once

#include "shared/InterleavedRounds.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace pictavo::bench {

// Movies and sounds the benchmarks make with ffmpeg once and keep between runs.

// The length PICTAVO_BENCH_MOVIE_SECONDS asks for (a shorter movie for a quick look), when it
// names more than one second; else `fallback`.
inline double movieSecondsFromEnvironment(double fallback) {
    if (const char *s = std::getenv("PICTAVO_BENCH_MOVIE_SECONDS"))
        if (const double v = std::atof(s); v > 1)
            return v;
    return fallback;
}

// `dir`/`name`, made by `ffmpeg -v error -y <args> <file>` when it is not there yet (written
// under another name first, so a run cut short leaves no half movie behind); empty when ffmpeg
// failed.
inline std::filesystem::path cachedFfmpegOutput(const std::filesystem::path &dir,
                                                const std::string &name,
                                                const std::vector<std::string> &args) {
    const std::filesystem::path file = dir / name;
    if (std::filesystem::exists(file))
        return file;
    std::filesystem::create_directories(dir);
    const std::filesystem::path part = dir / ("part-" + name);
    std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(part.string());
    std::string error;
    if (!InterleavedRounds::runProgram(argv, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    std::filesystem::rename(part, file);
    return file;
}

} // namespace pictavo::bench
