#pragma once

#include "document/library/ImageSaver.h"

#include <filesystem>
#include <set>

namespace pictavo::test {

// The files in the capture library now, to see what a capture added or that it added nothing.
inline std::set<std::filesystem::path> libraryFiles() {
    std::set<std::filesystem::path> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(ImageSaver::directory(), ec))
        out.insert(e.path());
    return out;
}

} // namespace pictavo::test
