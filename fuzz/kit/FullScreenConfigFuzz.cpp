// libFuzzer entry for the full-screen settings: any JSON the control server passes on.
#include "kit/fullscreen/EditorFullScreenConfig.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto values = nlohmann::json::parse(data, data + size, nullptr, false);
    if (values.is_discarded())
        return 0;
    pictavo::EditorFullScreenConfig config;
    // Only unparsable text was filtered out, so apply also gets arrays, numbers, strings and null.
    config.apply(values);
    const nlohmann::json dict = config.dict();
    // The five keys match the five fields compared below; a new setting has to be added to both
    // checks.
    if (dict.size() != 5) {
        std::fprintf(stderr, "fullScreenConfig: dict has %zu keys\n", dict.size());
        std::abort();
    }
    // What dict gives back, apply takes unchanged.
    pictavo::EditorFullScreenConfig again;
    again.apply(dict);
    // NaN differs from itself, so a NaN spacerHeight is exempt, or it would count as a failed
    // round trip.
    if (again.edgeEffect != config.edgeEffect || again.unclip != config.unclip ||
        again.hideTailShadow != config.hideTailShadow ||
        again.dropFullSize != config.dropFullSize ||
        (again.spacerHeight != config.spacerHeight && !std::isnan(config.spacerHeight))) {
        std::fprintf(stderr, "fullScreenConfig: dict does not round-trip: %s\n",
                     dict.dump().c_str());
        std::abort();
    }
    return 0;
}
