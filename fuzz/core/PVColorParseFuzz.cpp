// libFuzzer entry for PVColor::parse.
#include "PVColorParseCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string failure = pictavo::fuzz::checkPVColorParse(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "PVColor::parse: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
