#include "platform/FileMode.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace pictavo {

mode_t sharedFileMode() {
    // The kernel tells the umask without changing it; setting it to read it back would race
    // with files other threads create meanwhile.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) != 0)
            continue;
        try {
            const mode_t mask = mode_t(std::stoul(line.substr(6), nullptr, 8));
            return 0666 & ~mask;
        } catch (...) {
            break;
        }
    }
    return 0644;
}

} // namespace pictavo
