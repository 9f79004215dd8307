#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

// The full-screen chrome's tunable settings. Not stored: they start at these defaults with every
// editor and change only through the control server's "fullScreenConfig" command.
struct EditorFullScreenConfig {
    // The spacer's height below the strip; 18 means "fit the band to 56 points".
    double spacerHeight = 18;
    bool unclip = true;
    // Scroll edge effect of the accessories: 0 automatic, 1 soft, 2 hard (clamped when used).
    std::int64_t edgeEffect = 1;
    bool hideTailShadow = true;
    bool dropFullSize = false;

    // The five settings under their keys.
    nlohmann::json dict() const;
    // Takes each of the five keys whose value is a number or a Boolean; anything else (missing
    // keys, strings, arrays, objects, null) leaves the field as it is.
    void apply(const nlohmann::json &values);

    // "edgeEffect" from a JSON number: truncated toward zero, saturated at the 64-bit range;
    // none for NaN.
    static std::optional<std::int64_t> edgeEffectFrom(double value);
    // The effect style actually used: below 0 counts as 0, above 2 as 2.
    static int clampedEdgeEffect(std::int64_t value);
};

} // namespace pictavo
