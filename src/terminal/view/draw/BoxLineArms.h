#pragma once

#include <cstdint>
#include <optional>

namespace pictavo::term {

// The weight of one arm of a line character.
enum class ArmWeight : std::uint8_t { none = 0, light = 1, heavy = 2, double_ = 3 };

// The four arms of a line character, packed into one 32-bit value with `up` in the lowest byte.
struct BoxLineArms {
    ArmWeight up = ArmWeight::none;
    ArmWeight right = ArmWeight::none;
    ArmWeight down = ArmWeight::none;
    ArmWeight left = ArmWeight::none;

    std::uint32_t packed() const;
    bool operator==(const BoxLineArms &) const = default;

    // The arms a character's Unicode name gives ("BOX DRAWINGS DOWN SINGLE AND RIGHT DOUBLE"),
    // for the line characters of the Box Drawing range; absent for any other code point.
    static std::optional<BoxLineArms> of(char32_t codePoint);
    // The same reading of a name with the "BOX DRAWINGS " prefix removed; absent when a word is
    // neither a weight nor a direction.
    static std::optional<BoxLineArms> fromName(const char *name);
};

} // namespace pictavo::term
