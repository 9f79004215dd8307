/*
 * Converts the settings to and from JSON. apply passes each key through fullScreenConfigNumber,
 * which turns absent or unsuitable values into none, so a partial object changes only the fields
 * it names.
 */
#include "kit/fullscreen/EditorFullScreenConfig.h"

#include <cmath>
#include <limits>

namespace pictavo {

namespace {
// A JSON number or Boolean as a double; none for every other kind of value.
std::optional<double> fullScreenConfigNumber(const nlohmann::json &values, const char *key) {
    const auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    // A Boolean is taken for the numeric settings too: true sets spacerHeight to 1.
    if (it->is_boolean())
        return it->get<bool>() ? 1.0 : 0.0;
    if (it->is_number())
        return it->get<double>();
    return std::nullopt;
}
} // namespace

nlohmann::json EditorFullScreenConfig::dict() const {
    return {{"spacerHeight", spacerHeight},
            {"unclip", unclip},
            {"edgeEffect", edgeEffect},
            {"hideTailShadow", hideTailShadow},
            {"dropFullSize", dropFullSize}};
}

std::optional<std::int64_t> EditorFullScreenConfig::edgeEffectFrom(double value) {
    if (std::isnan(value))
        return std::nullopt;
    // Converting a double outside the 64-bit range is undefined: saturate first.
    constexpr double top = 9223372036854775808.0; // 2^63, the first value that does not fit
    // 2^63 itself does not fit, hence >= here; -2^63 does fit, hence the strict comparison below.
    if (value >= top)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -top)
        return std::numeric_limits<std::int64_t>::min();
    // 2.9 becomes 2, and -1.7 becomes -1, which clampedEdgeEffect then turns into 0.
    return static_cast<std::int64_t>(std::trunc(value));
}

int EditorFullScreenConfig::clampedEdgeEffect(std::int64_t value) {
    return value < 0 ? 0 : value > 2 ? 2 : int(value);
}

void EditorFullScreenConfig::apply(const nlohmann::json &values) {
    if (!values.is_object())
        return;
    if (auto v = fullScreenConfigNumber(values, "spacerHeight"))
        spacerHeight = *v;
    if (auto v = fullScreenConfigNumber(values, "unclip"))
        unclip = *v != 0;
    // The number is stored unclamped, so dict reports 7 after a 7; NaN keeps the old value.
    if (auto v = fullScreenConfigNumber(values, "edgeEffect"))
        if (auto e = edgeEffectFrom(*v))
            edgeEffect = *e;
    if (auto v = fullScreenConfigNumber(values, "hideTailShadow"))
        hideTailShadow = *v != 0;
    if (auto v = fullScreenConfigNumber(values, "dropFullSize"))
        dropFullSize = *v != 0;
}

} // namespace pictavo
