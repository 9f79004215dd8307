#pragma once

#include <cstdint>
#include <optional>

namespace pictavo {

// Where a stamp's picture comes from; annotations store the raw value.
enum class ObjectSource { cursor = 0, lucide = 1, emoji = 2, sfSymbol = 3 };

inline std::optional<ObjectSource> objectSourceFromRaw(std::int64_t raw) {
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return ObjectSource(raw);
}

} // namespace pictavo
