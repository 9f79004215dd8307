#include "document/Color.h"

#include "foundation/JsonReadDom.h"
#include "foundation/JsonWrite.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace pictavo {

Color Color::systemRed() {
    return {255.0 / 255.0, 59.0 / 255.0, 48.0 / 255.0, 1.0};
}

namespace {
// The colour a record stores: itself, or system red for a colour with a component that is not
// finite.
Color stored(const Color &c) {
    if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue) ||
        !std::isfinite(c.alpha))
        return Color::systemRed();
    return c;
}
} // namespace

std::vector<double> Color::rgbaComponents() const {
    const Color c = stored(*this);
    return {c.red, c.green, c.blue, c.alpha};
}

Color Color::fromRGBA(const std::vector<double> &c) {
    if (c.size() != 4)
        return systemRed();
    return {c[0], c[1], c[2], c[3]};
}

nlohmann::ordered_json Color::toJson() const {
    return jsonwrite::treeOf(*this);
}

void Color::writeJson(jsonwrite::TextWriter &w) const {
    // rgbaComponents() without its list: a colour is written for nearly every annotation.
    const Color c = stored(*this);
    w.beginArray();
    for (const double v : {c.red, c.green, c.blue, c.alpha})
        w.number(v, "color");
    w.endArray();
}

namespace {
template <class V> Color readColor(const V &value, std::string_view key) {
    // Wrong-length lists are tolerated (system red), so only the element type is checked; the
    // cap keeps a hostile list from being walked for long.
    // A colour is read for nearly every annotation: its components go straight into place, with
    // no list of their own.
    const auto &list = jsonread::array(value, key, 1u << 20);
    double components[4] = {};
    std::size_t index = 0;
    try {
        for (const auto &e : list) {
            const double d = jsonread::number(e, "");
            if (index < 4)
                components[index] = d;
            ++index;
        }
    } catch (const DecodeError &e) {
        throw e.within(jsonread::elementKey(key, index));
    }
    if (index != 4)
        return Color::systemRed();
    return {components[0], components[1], components[2], components[3]};
}
} // namespace

Color Color::fromJson(const nlohmann::json &value, std::string_view key) {
    return readColor(value, key);
}

template <jsonread::DomValue D> Color Color::fromJson(const D &value, std::string_view key) {
    return readColor(value, key);
}
template Color Color::fromJson<jsonread::Dom>(const jsonread::Dom &, std::string_view);

} // namespace pictavo
