#pragma once

#include <cstdlib>
#include <filesystem>

namespace pictavo::fuzz {

// Points HOME and the XDG folders at a folder of the target's own under the temporary
// directory, so that what a fuzz run logs or stores never reaches the real user's files.
inline void isolateHome(const char *folderName) {
    const auto home = std::filesystem::temp_directory_path() / folderName;
    std::filesystem::create_directories(home);
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
}

} // namespace pictavo::fuzz
