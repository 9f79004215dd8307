#include "document/Color.h"

#include "foundation/JsonRead.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo {

Color Color::systemRed() {
    return {255.0 / 255.0, 59.0 / 255.0, 48.0 / 255.0, 1.0};
}

std::vector<double> Color::rgbaComponents() const {
    if (!std::isfinite(red) || !std::isfinite(green) || !std::isfinite(blue) ||
        !std::isfinite(alpha))
        return systemRed().rgbaComponents();
    return {red, green, blue, alpha};
}

Color Color::fromRGBA(const std::vector<double> &c) {
    if (c.size() != 4)
        return systemRed();
    return {c[0], c[1], c[2], c[3]};
}

nlohmann::ordered_json Color::toJson() const {
    return nlohmann::ordered_json(rgbaComponents());
}

Color Color::fromJson(const nlohmann::json &value, std::string_view key) {
    // Wrong-length lists are tolerated (system red), so only the element type is checked; the
    // cap keeps a hostile list from being walked for long.
    const auto &list = jsonread::array(value, key, 1u << 20);
    std::vector<double> components;
    components.reserve(std::min<std::size_t>(list.size(), 4));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const double d = jsonread::number(list[i], jsonread::elementKey(key, i));
        if (components.size() < 5)
            components.push_back(d);
    }
    return fromRGBA(components);
}

} // namespace pictavo
