#pragma once

#include <cstdint>

namespace pictavo::RecordingFrameRate {

// The frame rate a stored value asks for: below 1 (where 1/fps would divide by zero) the
// default, above the ceiling the ceiling.
inline int bounded(std::int64_t stored, int defaultValue, int ceiling) {
    if (stored < 1)
        return defaultValue;
    return stored > ceiling ? ceiling : int(stored);
}

inline constexpr int gifCeiling = 60;
inline constexpr int movieCeiling = 120;

} // namespace pictavo::RecordingFrameRate
