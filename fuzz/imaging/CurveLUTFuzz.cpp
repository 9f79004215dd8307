// libFuzzer entry for the tone-curve table.
#include "CurveLUTCheck.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string failure = pictavo::fuzz::checkCurveLUT(data, size);
    // Only a crash makes libFuzzer keep the input, so the reason is printed first and then the
    // process aborts.
    if (!failure.empty()) {
        std::fprintf(stderr, "curveLUT: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
