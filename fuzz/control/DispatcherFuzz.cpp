// Feeds arbitrary request lines to the command dispatcher on a headless host and aborts when a
// reply or the state after it breaks the frame's promises (see DispatcherCheck.h).
#include "DispatcherCheck.h"
#include "FuzzHome.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool isolated = [] {
        pictavo::fuzz::isolateHome("pictavo-dispatcher-fuzz");
        return true;
    }();
    (void)isolated;
    std::string_view input(reinterpret_cast<const char *>(data), size);
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        const std::string_view line = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
        const std::string failure = pictavo::fuzz::checkDispatcherLine(line);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
            std::abort();
        }
    }
    return 0;
}
