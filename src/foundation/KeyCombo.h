#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace pictavo {

// One global shortcut: a virtual key code and modifier-flag bits (shift 0x20000, control
// 0x40000, option 0x80000, command 0x100000). Stored as {"keyCode": .., "modifiers": ..}. Keys
// outside the virtual key codes (Print, Pause ...) have private codes (KeyNames).
struct KeyCombo {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;

    static constexpr std::uint64_t shiftFlag = 0x20000;
    static constexpr std::uint64_t controlFlag = 0x40000;
    static constexpr std::uint64_t optionFlag = 0x80000;
    static constexpr std::uint64_t commandFlag = 0x100000;

    // The key codes of F1 to F20, which the shortcut recorder takes without modifiers.
    static constexpr std::array<std::uint16_t, 20> fKeyCodes{
        122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, 105, 107, 113, 106, 64, 79, 80, 90};

    bool operator==(const KeyCombo &) const = default;

    nlohmann::json toJson() const;
    // Absent when the value is not an object with two non-negative integers in range.
    static std::optional<KeyCombo> fromJson(const nlohmann::json &j);

    // The combination as the desktop names the keys the grab waits for, modifiers in the order
    // Super, Ctrl, Alt, Shift, then the key: command with shift and key code 96 is "Ctrl+Shift+F5"
    // (KeyNames::label).
    QString display() const;
    // The same, one element per modifier and the key name last (for key chips).
    QStringList displayParts() const;

    // A key's display name (KeyNames::keyName): "F5", "Print", "Space", or the capital the
    // current layout types on it.
    static QString keyName(std::uint16_t keyCode);
};

} // namespace pictavo
