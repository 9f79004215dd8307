#include "ExtractFuzz.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Diagnostics of refused documents go to the log under the XDG folders: keep them away from the
// real user's files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const auto home = std::filesystem::temp_directory_path() / "pictavo-png-extract-fuzz";
    std::filesystem::create_directories(home);
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(var, home.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::fuzz::extractPayload(data, size);
}
