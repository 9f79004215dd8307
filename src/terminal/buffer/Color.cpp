/*
 * Builds terminal palettes and reads and writes X colour strings, with 16-bit components as the
 * common form. Blended palettes go from Color to LabColor, are interpolated there and return
 * through toColor, which clamps what sRGB cannot show. Parsing reads "rgb:" with a moving cursor
 * and "#" in fixed-width groups; both end in scaleComponent, which widens a value according to its
 * digit count. The functions share no mutable state.
 */
#include "terminal/buffer/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictavo::term {

namespace {

struct LabColor {
    double l = 0, a = 0, b = 0;

    // Undoes the sRGB curve, converts to XYZ, divides by the D65 white point and applies the
    // L*a*b* curve. White comes out at l = 100 with a and b close to 0.
    static LabColor fromColor(const Color &c) {
        auto linear = [](std::uint16_t component) {
            // The 16-bit value is first reduced to its 8-bit step.
            double v = std::round(double(component) / 65535.0 * 255.0);
            if (v > 255)
                v = 255;
            const double s = v / 255.0;
            return s > 0.04045 ? std::pow((s + 0.055) / 1.055, 2.4) : s / 12.92;
        };
        const double r = linear(c.red), g = linear(c.green), bl = linear(c.blue);
        const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * bl) / 0.95047;
        const double y = 0.2126729 * r + 0.7151522 * g + 0.072175 * bl;
        const double z = (0.0193339 * r + 0.119192 * g + 0.9503041 * bl) / 1.08883;
        // The straight segment near zero avoids the infinite slope of the cube root there. f(0) is
        // 16/116, so black gets l = 0.
        auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
        return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
    }

    Color toColor() const {
        const double fy = (l + 16.0) / 116.0;
        const double fx = a / 500.0 + fy;
        const double fz = fy - b / 200.0;
        // Inverse of f in fromColor. The threshold is tested on the cube, the same quantity f
        // tests, so both change branch at the same point.
        auto inv = [](double f) {
            const double f3 = f * f * f;
            return f3 > 0.008856 ? f3 : (f - 16.0 / 116.0) / 7.787;
        };
        const double x = inv(fx) * 0.95047, y = inv(fy), z = inv(fz) * 1.08883;
        const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
        const double g = -0.969266 * x + 1.8760108 * y + 0.041556 * z;
        const double bl = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
        // Blends can fall outside the sRGB range: 1 or more becomes 255.5 and truncates to 255,
        // and a negative value becomes 0. In between, the added 0.5 turns truncation into
        // rounding, so an encoded 0.5 gives 128. Multiplying by 257 repeats the byte, taking 255
        // to 65535.
        auto quantise = [](double c) {
            c = c > 0.0031308 ? 1.055 * std::pow(c, 1.0 / 2.4) - 0.055 : 12.92 * c;
            const double q = c >= 1.0 ? 255.5 : (c > 0 ? c : 0.0) * 255.0 + 0.5;
            int v = static_cast<int>(q); // truncation toward zero
            if (v > 255)
                v = 255;
            return std::uint16_t(v * 257);
        };
        return Color(quantise(r), quantise(g), quantise(bl));
    }

    static LabColor lerp(const LabColor &p, const LabColor &q, double t) {
        return {p.l + t * (q.l - p.l), p.a + t * (q.a - p.a), p.b + t * (q.b - p.b)};
    }
};

bool isHex(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The caller must have checked isHex. The order of the tests relies on ASCII placing digits before
// upper case and upper case before lower case.
unsigned hexValue(std::uint8_t c) {
    if (c <= '9')
        return c - '0';
    if (c >= 'a')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

struct HexComponent {
    unsigned value = 0;
    int digits = 0;
};

// One component of "rgb:": up to four digits, then the stopping character is consumed, and a
// following "/" as well.
HexComponent parseHex(std::span<const std::uint8_t> in, std::size_t &pos) {
    HexComponent out;
    while (pos < in.size() && out.digits < 4) {
        const std::uint8_t c = in[pos++];
        if (!isHex(c))
            break; // the stopping character is consumed
        out.value = out.value * 16 + hexValue(c);
        ++out.digits;
    }
    // With fewer than four digits the loop has already consumed the "/"; after four digits it
    // stops in front of it. Both "ff/" and "ffff/" therefore leave `pos` on the next component.
    if (pos < in.size() && in[pos] == '/')
        ++pos;
    return out;
}

// Widens by repeating leading digits: 0x8A with two digits gives 0x8A8A, 0xABC with three gives
// 0xABCA. Four digits keep only their high byte, so 0x8A3D also gives 0x8A8A.
std::uint16_t scaleComponent(unsigned v, int digits) {
    switch (digits) {
    case 1:
        return std::uint16_t(v * 0x1010);
    case 2:
        return std::uint16_t(v * 257);
    case 3:
        return std::uint16_t((v << 4) | (v >> 4));
    default:
        return std::uint16_t((v >> 8) * 257);
    }
}

// A fixed-width group of "#": the value of the digits before the first non-hexadecimal one.
unsigned groupValue(std::span<const std::uint8_t> group) {
    unsigned v = 0;
    for (std::uint8_t c : group) {
        if (!isHex(c))
            break;
        v = v * 16 + hexValue(c);
    }
    return v;
}

} // namespace

const Color &Color::defaultForeground() {
    static const Color c(0x8A3D, 0x8A3D, 0x8A3D);
    return c;
}

const Color &Color::defaultBackground() {
    static const Color c(0, 0, 0);
    return c;
}

// Built on the first call; C++ initialises a local static once even with concurrent callers, and
// the reference stays valid afterwards.
const std::vector<Color> &Color::terminalAppColors() {
    static const std::vector<Color> colors = {
        fromBytes(0, 0, 0),       fromBytes(194, 54, 33),   fromBytes(37, 188, 36),
        fromBytes(173, 173, 39),  fromBytes(73, 46, 225),   fromBytes(211, 56, 211),
        fromBytes(51, 187, 200),  fromBytes(203, 204, 205), fromBytes(129, 131, 131),
        fromBytes(252, 57, 31),   fromBytes(49, 231, 34),   fromBytes(234, 236, 35),
        fromBytes(88, 51, 255),   fromBytes(249, 53, 248),  fromBytes(20, 240, 240),
        fromBytes(233, 235, 235),
    };
    return colors;
}

std::vector<Color> Color::generateXtermPalette(const std::vector<Color> &initialColors) {
    static constexpr std::uint8_t levels[6] = {0, 95, 135, 175, 215, 255};
    std::vector<Color> out = initialColors;
    out.reserve(initialColors.size() + 240);
    // Blue varies fastest and red slowest. For i = 123 the level indexes are 3, 2 and 3, giving
    // 175, 135, 175. After sixteen initial colours this entry is number 139.
    for (int i = 0; i < 216; ++i)
        out.push_back(fromBytes(levels[(i / 36) % 6], levels[(i / 6) % 6], levels[i % 6]));
    for (int n = 0; n < 24; ++n) {
        const std::uint8_t v = std::uint8_t(8 + 10 * n);
        out.push_back(fromBytes(v, v, v));
    }
    return out;
}

std::vector<Color> Color::generateBase16LabPalette(const std::vector<Color> &initialColors,
                                                   std::optional<Color> backgroundColor,
                                                   std::optional<Color> foregroundColor,
                                                   bool harmonious) {
    if (initialColors.size() < 8)
        return generateXtermPalette(initialColors);
    LabColor base[8];
    for (int i = 0; i < 8; ++i)
        base[i] = LabColor::fromColor(initialColors[i]);
    // Only the blending corners are replaced; the initial colours themselves are copied to the
    // output unchanged.
    base[0] = LabColor::fromColor(backgroundColor.value_or(initialColors[0]));
    base[7] = LabColor::fromColor(foregroundColor.value_or(initialColors[7]));
    if (!harmonious && base[7].l < base[0].l)
        std::swap(base[0], base[7]);

    std::vector<Color> out = initialColors;
    out.reserve(initialColors.size() + 240);
    // Trilinear blend over a cube with the eight base colours at its corners: red moves from an
    // even base to the next odd one, green from c0 to c1 and c2 to c3, blue from c4 to c5. Steps
    // (0,0,0) give base[0], (5,0,0) give base[1] and (5,5,5) give base[7].
    for (int r = 0; r < 6; ++r) {
        const double tr = r / 5.0;
        const LabColor c0 = LabColor::lerp(base[0], base[1], tr);
        const LabColor c1 = LabColor::lerp(base[2], base[3], tr);
        const LabColor c2 = LabColor::lerp(base[4], base[5], tr);
        const LabColor c3 = LabColor::lerp(base[6], base[7], tr);
        for (int g = 0; g < 6; ++g) {
            const LabColor c4 = LabColor::lerp(c0, c1, g / 5.0);
            const LabColor c5 = LabColor::lerp(c2, c3, g / 5.0);
            for (int b = 0; b < 6; ++b)
                out.push_back(LabColor::lerp(c4, c5, b / 5.0).toColor());
        }
    }
    // Dividing by 25 leaves out both ends, which the cube already holds at its first and last
    // entries.
    for (int i = 1; i <= 24; ++i)
        out.push_back(LabColor::lerp(base[0], base[7], i / 25.0).toColor());
    return out;
}

std::optional<Color> Color::parseColor(std::string_view spec) {
    return parseColor(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t *>(spec.data()), spec.size()));
}

std::optional<Color> Color::parseColor(std::span<const std::uint8_t> in) {
    if (in.empty())
        return std::nullopt;
    if (in[0] == '#') {
        const std::size_t digits = in.size() - 1;
        if (digits != 3 && digits != 6 && digits != 9 && digits != 12)
            return std::nullopt;
        // One to four digits per component: "#8a3d00" has six digits, so w is 2 and the groups
        // start at 1, 3 and 5.
        const std::size_t w = digits / 3;
        std::uint16_t c[3];
        for (int i = 0; i < 3; ++i) {
            const unsigned v = groupValue(in.subspan(1 + i * w, w));
            c[i] = scaleComponent(v, int(w));
        }
        return Color(c[0], c[1], c[2]);
    }
    if (in.size() < 4 || in[0] != 'r' || in[1] != 'g' || in[2] != 'b' || in[3] != ':')
        return std::nullopt;
    std::size_t pos = 4;
    const HexComponent r = parseHex(in, pos);
    const HexComponent g = parseHex(in, pos);
    const HexComponent b = parseHex(in, pos);
    // The widest component sets the scale for all three, so in "rgb:1/80/ff" the 1 is read as 01
    // and becomes 0x0101. Zero means that no component had a digit.
    const int scale = std::max({r.digits, g.digits, b.digits});
    if (scale == 0)
        return std::nullopt;
    return Color(scaleComponent(r.value, scale), scaleComponent(g.value, scale),
                 scaleComponent(b.value, scale));
}

std::string Color::formatAsXcolor() const {
    char text[32];
    std::snprintf(text, sizeof text, "rgb:%04x/%04x/%04x", red, green, blue);
    return text;
}

} // namespace pictavo::term
