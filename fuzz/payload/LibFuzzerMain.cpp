#include "ExtractFuzz.h"

#include "../FuzzHome.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Diagnostics of refused documents go to the log under the XDG folders: keep them away from the
// real user's files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pictavo::fuzz::isolateHome("pictavo-png-extract-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::fuzz::extractPayload(data, size);
}
