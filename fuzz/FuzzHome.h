#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace pictavo::fuzz {

namespace detail {

inline std::filesystem::path &homeOfThisProcess() {
    static std::filesystem::path home;
    return home;
}

inline void removeHome() {
    std::error_code ignored;
    std::filesystem::remove_all(homeOfThisProcess(), ignored);
}

} // namespace detail

// Points HOME, the XDG folders and TMPDIR at a new folder of this process under the temporary
// directory (TMPDIR), so that what a fuzz run logs or stores never reaches the real user's files.
// The folder is made by mkdtemp ("<folderName>-XXXXXX"): two runs at once, or a folder of that
// name another user left behind, never share it. It goes when the process exits; a crash leaves it
// for the crash's inspection. Later calls in the same process answer the same folder.
inline std::filesystem::path isolateHome(const char *folderName) {
    std::filesystem::path &home = detail::homeOfThisProcess();
    if (!home.empty())
        return home;
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::string pattern =
        ((error ? std::filesystem::path("/tmp") : base) / (std::string(folderName) + "-XXXXXX"))
            .string();
    if (!::mkdtemp(pattern.data())) {
        std::perror(("fuzz: no home folder " + pattern).c_str());
        std::abort();
    }
    home = pattern;
    // Registered after the folder exists: the statics a target makes later (logs, stores in the
    // folder) are destroyed before it is removed.
    std::atexit(detail::removeHome);
    // The temporary folder too: what a target leaves there (an HTML page's files) goes with it.
    for (const char *var :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TMPDIR"})
        setenv(var, home.c_str(), 1);
    return home;
}

// Ends the process at once, without the exit handlers and destructors of statics (a target whose
// statics cannot be torn down from them), its home folder removed first.
[[noreturn]] inline void endNow() {
    detail::removeHome();
    std::_Exit(0);
}

} // namespace pictavo::fuzz
