#include "../FuzzHome.h"
#include "VideoFuzz.h"

// Diagnostics of refused projects go to the log under the XDG folders: keep them away from the
// real user's files.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pictavo::fuzz::isolateHome("pictavo-video-project-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return pictavo::fuzz::decodeProject(data, size);
}
