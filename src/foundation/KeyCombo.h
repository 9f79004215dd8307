#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace pictavo {

// One global shortcut: a virtual key code and modifier-flag bits (shift 0x20000, control
// 0x40000, option 0x80000, command 0x100000). Stored as {"keyCode": .., "modifiers": ..}.
struct KeyCombo {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;

    bool operator==(const KeyCombo &) const = default;

    nlohmann::json toJson() const;
    // Absent when the value is not an object with two non-negative integers in range.
    static std::optional<KeyCombo> fromJson(const nlohmann::json &j);
};

} // namespace pictavo
