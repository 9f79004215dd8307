#pragma once

#include <cstdint>

namespace pictavo::RecorderRules {

inline constexpr std::uint16_t escapeKey = 53;
inline constexpr std::uint16_t deleteKey = 51;
inline constexpr std::uint16_t forwardDeleteKey = 117;
inline constexpr std::uint64_t commandLike = 0x1C0000; // control, option, command
inline constexpr std::uint64_t storedMask = 0x1E0000;  // shift, control, option, command

enum class Decision { cancel, remove, reject, accept };

// What a key press does while an action records. A key without Ctrl, Alt or Super is taken
// only when it is a function key, Print, Pause or Scroll Lock: bare Eisu, Kana and the like
// would become global grabs.
Decision decide(std::uint16_t keyCode, std::uint64_t flags);
// The modifier flags a recorded combination keeps.
inline std::uint64_t stored(std::uint64_t flags) {
    return flags & storedMask;
}

} // namespace pictavo::RecorderRules
