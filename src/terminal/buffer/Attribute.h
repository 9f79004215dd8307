#pragma once

#include "terminal/buffer/CharacterStyle.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace pictavo::term {

// A cell's colours and style packed into three 32-bit words, so that cells copy as raw memory and
// compare with three integer comparisons.
//
//   a0: bits 0-24 foreground field, bits 25-31 style flags 0-6
//   a1: bits 0-24 background field, bit 25 style flag 7 (crossedOut), bits 26-28 underline style
//   a2: bits 0-24 underline colour field (shifted so that 0 means "none")
//
// A colour field holds 0-255 (palette index), 256 (default), 257 (default inverted) or
// 0x1RRGGBB (true colour). Values no constructor writes read leniently as the default colour.
struct Attribute {
    // One colour: a palette entry, a direct sRGB colour, or the view's default colour of the role
    // (plain or inverted). Held as its canonical colour-field value, so equality and hashing are
    // those of the case and payload.
    class Color {
    public:
        enum class Kind : std::uint8_t { ansi256, trueColor, defaultColor, defaultInvertedColor };

        static constexpr std::uint32_t defaultField = 0x100;
        static constexpr std::uint32_t invertedField = 0x101;
        static constexpr std::uint32_t trueColorBit = 0x1000000;
        static constexpr std::uint32_t fieldMask = 0x1FFFFFF;

        constexpr Color() = default;
        static constexpr Color ansi256(std::uint8_t code) { return Color(code); }
        static constexpr Color trueColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
            return Color(trueColorBit | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b);
        }
        static constexpr Color defaultColor() { return Color(defaultField); }
        static constexpr Color defaultInvertedColor() { return Color(invertedField); }

        // Reads a 25-bit colour field; unknown values read as the default colour.
        static constexpr Color fromField(std::uint32_t field) {
            field &= fieldMask;
            if (field & trueColorBit)
                return Color(field);
            if (field <= invertedField)
                return Color(field);
            return defaultColor();
        }
        // Reads the shifted underline-colour field: 0 (and unknown values) mean no colour.
        static constexpr std::optional<Color> fromUnderlineField(std::uint32_t field) {
            field &= fieldMask;
            if (field & trueColorBit)
                return Color(field);
            if (field == 0 || field > invertedField + 1)
                return std::nullopt;
            return Color(field - 1);
        }

        constexpr std::uint32_t field() const { return raw_; }
        constexpr std::uint32_t underlineField() const {
            return (raw_ & trueColorBit) ? raw_ : raw_ + 1;
        }

        constexpr Kind kind() const {
            if (raw_ & trueColorBit)
                return Kind::trueColor;
            if (raw_ == defaultField)
                return Kind::defaultColor;
            if (raw_ == invertedField)
                return Kind::defaultInvertedColor;
            return Kind::ansi256;
        }
        // Palette index (ansi256 only).
        constexpr std::uint8_t code() const { return static_cast<std::uint8_t>(raw_); }
        constexpr std::uint8_t red() const { return static_cast<std::uint8_t>(raw_ >> 16); }
        constexpr std::uint8_t green() const { return static_cast<std::uint8_t>(raw_ >> 8); }
        constexpr std::uint8_t blue() const { return static_cast<std::uint8_t>(raw_); }

        constexpr bool operator==(const Color &) const = default;

        // {"ansi256": {"code": n}}, {"trueColor": {"red": r, "green": g, "blue": b}},
        // {"defaultColor": {}} or {"defaultInvertedColor": {}}.
        nlohmann::json toJson() const;
        // Throws DecodeError unless exactly one known case key is present and its payload is
        // complete and in range.
        static Color fromJson(const nlohmann::json &json);

    private:
        constexpr explicit Color(std::uint32_t raw) : raw_(raw) {}
        std::uint32_t raw_ = defaultField;
    };

    std::uint32_t a0 = 0x100;
    std::uint32_t a1 = 0x100;
    std::uint32_t a2 = 0;

    // The plain default attribute: both colours default, no style (words 0x100, 0x100, 0).
    constexpr Attribute() = default;
    constexpr Attribute(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2)
        : a0(w0), a1(w1), a2(w2) {}
    constexpr Attribute(Color fg, Color bg, CharacterStyle style = CharacterStyle::none,
                        UnderlineStyle underlineStyle = UnderlineStyle::none,
                        std::optional<Color> underlineColor = std::nullopt)
        : a0(fg.field() | (std::uint32_t(style.rawValue & 0x7F) << 25)),
          a1(bg.field() | (std::uint32_t(style.rawValue >> 7) << 25) |
             (std::uint32_t(rawValue(underlineStyle)) << 26)),
          a2(underlineColor ? underlineColor->underlineField() : 0) {}

    // Foreground default, background default inverted, nothing else: the null cell's attribute.
    static const Attribute empty;
    // Foreground and background default: the emulator's initial attribute; a code-0 cell with it
    // counts as blank.
    static const Attribute plainDefault;

    constexpr Color fg() const { return Color::fromField(a0); }
    constexpr Color bg() const { return Color::fromField(a1); }
    constexpr CharacterStyle style() const {
        return CharacterStyle(
            static_cast<std::uint8_t>(((a0 >> 25) & 0x7F) | (((a1 >> 25) & 1) << 7)));
    }
    constexpr UnderlineStyle underlineStyle() const {
        return underlineStyleFromRaw((a1 >> 26) & 7).value_or(UnderlineStyle::none);
    }
    constexpr std::optional<Color> underlineColor() const { return Color::fromUnderlineField(a2); }

    // Same colours (underline colour included), no style flags and no underline style.
    constexpr Attribute justColor() const {
        const Attribute n = normalized();
        return Attribute(n.a0 & Color::fieldMask, n.a1 & Color::fieldMask, n.a2);
    }
    // The attribute of an erased cell: default foreground, this background, nothing else.
    constexpr Attribute eraseAttribute() const { return Attribute(Color::defaultColor(), bg()); }

    // The same attribute with every field in the form a constructor writes (lenient reading of
    // values no constructor produces).
    constexpr Attribute normalized() const {
        constexpr std::uint32_t mask = Color::fieldMask;
        std::uint32_t underline = (a1 >> 26) & 7;
        if (underline > 5)
            underline = 0;
        std::uint32_t ulColor = a2 & mask;
        if (!(ulColor & Color::trueColorBit) && ulColor > Color::invertedField + 1)
            ulColor = 0;
        return Attribute(Color::fromField(a0).field() | (a0 & ~mask),
                         Color::fromField(a1).field() | (a1 & (1u << 25)) | (underline << 26),
                         ulColor);
    }

    // The SGR parameters, ending in "m", that recreate the flags and colours: "0;1;31m".
    std::string toSgr() const;

    constexpr bool operator==(const Attribute &) const = default;
};

inline constexpr Attribute Attribute::empty{0x100, 0x101, 0};
inline constexpr Attribute Attribute::plainDefault{0x100, 0x100, 0};

} // namespace pictavo::term

template <> struct std::hash<pictavo::term::Attribute::Color> {
    std::size_t operator()(const pictavo::term::Attribute::Color &c) const noexcept {
        return std::hash<std::uint32_t>{}(c.field());
    }
};

template <> struct std::hash<pictavo::term::Attribute> {
    std::size_t operator()(const pictavo::term::Attribute &a) const noexcept {
        std::uint64_t h = a.a0;
        h = h * 0x9E3779B97F4A7C15ull ^ a.a1;
        h = h * 0x9E3779B97F4A7C15ull ^ a.a2;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};
