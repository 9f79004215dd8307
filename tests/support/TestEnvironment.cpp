#include "TestEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace pictavo::test {

namespace {
// A function-local static: the early isolation below runs before the file's ordinary
// initialisers, which would otherwise reset it.
std::filesystem::path &homeSlot() {
    static std::filesystem::path home;
    return home;
}
} // namespace

const std::filesystem::path &tempHome() {
    return homeSlot();
}

void isolateHome() {
    std::filesystem::path &g_home = homeSlot();
    if (!g_home.empty())
        return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "pictavo-test-XXXXXX").string();
    char *made = mkdtemp(tmpl.data());
    if (!made)
        throw std::runtime_error("cannot create a temporary home folder");
    g_home = made;
    const auto set = [](const char *name, const std::filesystem::path &p) {
        std::filesystem::create_directories(p);
        setenv(name, p.c_str(), 1);
    };
    set("HOME", g_home);
    set("XDG_CONFIG_HOME", g_home / ".config");
    set("XDG_DATA_HOME", g_home / ".local/share");
    set("XDG_CACHE_HOME", g_home / ".cache");
    set("XDG_STATE_HOME", g_home / ".local/state");
    set("XDG_RUNTIME_DIR", g_home / "runtime");
    std::filesystem::permissions(g_home / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    std::filesystem::create_directories(g_home / "Desktop");
    unsetenv("XDG_DATA_DIRS_OVERRIDE");
}

namespace {
// The home is isolated before any other static initialiser of the test binary runs: a global in
// a test file that reads a user folder (a translated text reads the language from the user
// defaults) would otherwise fix the real home's paths for the whole run, and parallel test
// processes would share one defaults file.
struct EarlyIsolation {
    EarlyIsolation() { isolateHome(); }
};
__attribute__((init_priority(101))) EarlyIsolation earlyIsolation;
} // namespace

} // namespace pictavo::test
