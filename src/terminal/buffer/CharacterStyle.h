/*
 * Defines the text style of a cell as a one-byte set of flags, and its underline shape as a
 * separate enumeration. The set operations return new values and leave their operands alone, so
 * styles can be combined in constant expressions.
 */
#pragma once

#include <cstdint>
#include <optional>

namespace pictavo::term {

// The style flags of a cell, a set over eight bits.
struct CharacterStyle {
    std::uint8_t rawValue = 0;

    constexpr CharacterStyle() = default;
    constexpr explicit CharacterStyle(std::uint8_t raw) : rawValue(raw) {}

    // Keeps bits 18-25 of an attribute in the older single-word packing.
    static constexpr CharacterStyle fromPackedAttribute(std::int32_t attribute) {
        // The cast to unsigned makes the shift bring in zeros, and the narrowing drops whatever
        // lay above bit 25. A word with only bit 18 set gives 1, which is bold.
        return CharacterStyle(
            static_cast<std::uint8_t>(static_cast<std::uint32_t>(attribute) >> 18));
    }

    // Only declared here, because the struct is incomplete inside its own body; the values follow
    // below it, one bit each except for none.
    static const CharacterStyle none, bold, underline, blink, inverse, invisible, dim, italic,
        crossedOut;

    constexpr bool contains(CharacterStyle other) const {
        // Every flag of the argument must be set, so contains(none) is true for any style.
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr CharacterStyle union_(CharacterStyle o) const {
        return CharacterStyle(rawValue | o.rawValue);
    }
    constexpr CharacterStyle intersection(CharacterStyle o) const {
        return CharacterStyle(rawValue & o.rawValue);
    }
    constexpr CharacterStyle subtracting(CharacterStyle o) const {
        // The operator ~ works on int, hence the cast back to a byte. Bold with dim is 33;
        // subtracting dim (32) leaves 1.
        return CharacterStyle(static_cast<std::uint8_t>(rawValue & ~o.rawValue));
    }
    constexpr CharacterStyle operator|(CharacterStyle o) const { return union_(o); }
    constexpr CharacterStyle operator&(CharacterStyle o) const { return intersection(o); }
    constexpr bool operator==(const CharacterStyle &) const = default;
};

inline constexpr CharacterStyle CharacterStyle::none{0};
inline constexpr CharacterStyle CharacterStyle::bold{1};
inline constexpr CharacterStyle CharacterStyle::underline{2};
inline constexpr CharacterStyle CharacterStyle::blink{4};
inline constexpr CharacterStyle CharacterStyle::inverse{8};
inline constexpr CharacterStyle CharacterStyle::invisible{16};
inline constexpr CharacterStyle CharacterStyle::dim{32};
inline constexpr CharacterStyle CharacterStyle::italic{64};
inline constexpr CharacterStyle CharacterStyle::crossedOut{128};

// How a cell is underlined. The raw value is what checkpoints store.
enum class UnderlineStyle : std::uint8_t {
    none = 0,
    single = 1,
    double_ = 2,
    curly = 3,
    dotted = 4,
    dashed = 5
};

constexpr std::uint8_t rawValue(UnderlineStyle s) {
    return static_cast<std::uint8_t>(s);
}

// Nothing for 6 and above.
constexpr std::optional<UnderlineStyle> underlineStyleFromRaw(std::uint8_t raw) {
    // This bound must rise with any new enumerator, or its stored value would read back as
    // nothing.
    if (raw > 5)
        return std::nullopt;
    return static_cast<UnderlineStyle>(raw);
}

} // namespace pictavo::term
