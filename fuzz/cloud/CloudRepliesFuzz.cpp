// The cloud service's answers, any status and body, through the client's own readers; aborts
// when a reader breaks its promises (see CloudRepliesCheck.h).
#include "CloudRepliesCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string failure = pictavo::fuzz::checkCloudReply(
        std::string_view(reinterpret_cast<const char *>(data), size));
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
