// Another machine's settings blob: decoding never fails badly, and whatever decodes writes a
// blob that decodes to the same record (the text the next comparison is made with).
#include "../FuzzHome.h"
#include "cloud/SyncPayload.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pictavo::fuzz::isolateHome("pictavo-sync-payload-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view blob(reinterpret_cast<const char *>(data), size);
    const auto payload = pictavo::SyncPayload::decode(blob);
    if (!payload)
        return 0;
    const auto again = payload->encode();
    if (!again)
        std::abort(); // decode refuses non-finite numbers, so every decoded record encodes
    const auto round = pictavo::SyncPayload::decode(*again);
    if (!round || !(*round == *payload))
        std::abort();
    return 0;
}
