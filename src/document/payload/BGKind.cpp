/*
 * Checks a stored code against the enumeration's first and last values before casting.
 */
#include "document/payload/BGKind.h"

namespace pictavo::BGKindInfo {

std::optional<BGKind> fromRaw(std::int64_t code) {
    if (code < 0 || code > rawValue(BGKind::linearGradient))
        return std::nullopt;
    return static_cast<BGKind>(code);
}

} // namespace pictavo::BGKindInfo
