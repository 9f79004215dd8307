#pragma once

#include <cstdint>

namespace pictavo {

// How an outline ring around the screenshot is filled, stored as its integer code.
enum class InsetKind : std::int64_t {
    auto_ = 0, // a matte continuing the screenshot's edge colours
    solid,
    gradient,
    mesh,
    image,
};

namespace InsetKindInfo {
constexpr std::int64_t rawValue(InsetKind k) {
    return static_cast<std::int64_t>(k);
}
// Codes 0...4 give their kind; every other code is applied as auto.
constexpr InsetKind appliedFromRaw(std::int64_t code) {
    return code >= 0 && code <= rawValue(InsetKind::image) ? static_cast<InsetKind>(code)
                                                           : InsetKind::auto_;
}
} // namespace InsetKindInfo

} // namespace pictavo
