#include "CaptionsCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    pictavo::fuzz::checkSubRipRoundTrip(data, size);
    return 0;
}
