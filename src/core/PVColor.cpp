/*
 * Turns text or number lists from outside into colours, and gives nothing for input that does not
 * fit in full. Lists are checked item by item. Text is trimmed and lower-cased first, then read as
 * hexadecimal digits after a "#" or looked up in the palette.
 */
#include "core/PVColor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

namespace pictavo {

namespace {

using RGBA = PVColor::RGBA;

// Splits 0xRRGGBB into channels: 0xFF9500 gives 255/255, 149/255 and 0/255, so 1, about 0.584 and
// 0, with alpha 1.
constexpr RGBA hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, 1};
}

// A name must be stored in lower case, because parse compares it exactly with the lower-cased
// text.
struct Named {
    std::string_view name;
    RGBA color;
};

// The palette colours are the light-appearance system colours of the desktop build.
constexpr std::array<Named, 17> names = {{
    {"red", hex(0xFF3B30)},
    {"green", hex(0x28CD41)},
    {"blue", hex(0x007AFF)},
    {"yellow", hex(0xFFCC00)},
    {"orange", hex(0xFF9500)},
    {"purple", hex(0xAF52DE)},
    {"pink", hex(0xFF2D55)},
    {"teal", hex(0x59ADC4)},
    {"cyan", hex(0x55BEF0)},
    {"magenta", {1, 0, 1, 1}},
    {"brown", hex(0xA2845E)},
    {"indigo", hex(0x5856D6)},
    {"gray", hex(0x8E8E93)},
    {"grey", hex(0x8E8E93)},
    {"black", {0, 0, 0, 1}},
    {"white", {1, 1, 1, 1}},
    {"clear", {0, 0, 0, 0}},
}};

std::optional<double> component(const PVValue &v) {
    double c = 0;
    switch (v.kind()) {
    case PVValue::Kind::number:
        c = v.numberValue();
        break;
    case PVValue::Kind::boolean:
        c = v.boolValue() ? 1 : 0;
        break;
    default:
        return std::nullopt;
    }
    // NaN is neither below 0 nor above 1, so the range tests alone would let it through.
    if (!std::isfinite(c) || c < 0 || c > 1)
        return std::nullopt;
    return c;
}

std::optional<RGBA> fromList(const std::vector<PVValue> &items) {
    if (items.size() != 3 && items.size() != 4)
        return std::nullopt;
    // Alpha starts at 1 and keeps that value when the list has only three items.
    std::array<double, 4> c = {0, 0, 0, 1};
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto v = component(items[i]);
        if (!v)
            return std::nullopt;
        c[i] = *v;
    }
    return RGBA{c[0], c[1], c[2], c[3]};
}

// Strictly: at most one leading "+", then one or more lower-case hexadecimal digits and
// nothing else. No "0x" prefix, no sign "-", no blanks: a general-purpose number parser would
// let those through.
std::optional<std::uint64_t> readHex(std::string_view s) {
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    // Sixteen digits of 4 bits fill the 64-bit result; a longer text would shift its leading
    // digits out unnoticed.
    if (s.empty() || s.size() > 16)
        return std::nullopt;
    std::uint64_t v = 0;
    for (char ch : s) {
        int digit = 0;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            digit = ch - 'a' + 10;
        else
            return std::nullopt;
        v = (v << 4) | static_cast<std::uint64_t>(digit);
    }
    return v;
}

std::optional<RGBA> fromHex(std::string_view digits) {
    std::string text(digits);
    // "f80" becomes "ff8800", which reads as 1, 136/255 and 0. The braces copy the characters
    // before text is overwritten.
    if (text.size() == 3)
        text = {text[0], text[0], text[1], text[1], text[2], text[2]};
    // A leading "+" counts towards the length: "+12345" has six characters and reads as 0x012345.
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    const auto v = readHex(text);
    if (!v)
        return std::nullopt;
    const auto channel = [&](int shift) { return ((*v >> shift) & 0xff) / 255.0; };
    // With eight digits the lowest byte is alpha, so red, green and blue each sit 8 bits higher
    // than with six.
    if (text.size() == 6)
        return RGBA{channel(16), channel(8), channel(0), 1};
    return RGBA{channel(24), channel(16), channel(8), channel(0)};
}

} // namespace

std::optional<RGBA> PVColor::parse(std::string_view text) {
    // Only blanks and tabs are trimmed: a trailing line break makes the text unreadable.
    const auto first = text.find_first_not_of(" \t");
    // Past this check at least one character remains after trimming, which front() below relies
    // on.
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::string lower(text);
    for (char &ch : lower)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');

    if (lower.front() == '#')
        return fromHex(std::string_view(lower).substr(1));
    for (const Named &n : names)
        if (n.name == lower)
            return n.color;
    return std::nullopt;
}

std::optional<RGBA> PVColor::parse(const PVValue &value) {
    switch (value.kind()) {
    case PVValue::Kind::list:
        return fromList(value.items());
    case PVValue::Kind::string:
        return parse(std::string_view(value.stringValue()));
    default:
        return std::nullopt;
    }
}

} // namespace pictavo
