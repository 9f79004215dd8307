#include "terminal/graphics/SixelDcsHandler.h"

#include "terminal/core/Terminal.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace pictavo::term {

namespace {

using Palette = std::unordered_map<std::int64_t, std::uint32_t>;
constexpr std::int64_t numberCap = 1'000'000'000; // far beyond any side; keeps sums in range

// Reads digits at `i` into `v`, saturating; false when there are none.
inline bool readNumber(ByteSpan d, std::size_t &i, std::int64_t &v) {
    if (i >= d.size() || unsigned(d[i] - '0') > 9)
        return false;
    v = 0;
    while (i < d.size() && unsigned(d[i] - '0') <= 9) {
        v = std::min(numberCap, v * 10 + (d[i] - '0'));
        ++i;
    }
    return true;
}

// A colour command after its '#': numbers separated by single ';'. Only the first five mean
// anything; `count` says how many there were (0: none).
struct ColourCommand {
    std::int64_t n[5] = {};
    int count = 0;
};

inline ColourCommand readColourCommand(ByteSpan d, std::size_t &i) {
    ColourCommand c;
    std::int64_t v = 0;
    while (readNumber(d, i, v)) {
        if (c.count < 5)
            c.n[c.count] = v;
        c.count = std::min(c.count + 1, 6);
        if (i + 1 < d.size() && d[i] == ';' && unsigned(d[i + 1] - '0') <= 9)
            ++i;
        else
            break;
    }
    return c;
}

std::uint8_t percentToByte(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 100) * 255 / 100);
}

void updatePaletteEntry(Palette &palette, const ColourCommand &c) {
    if (c.count < 5)
        return;
    const std::int64_t *p = c.n;
    if (p[1] == 2) {
        palette[p[0]] = std::uint32_t(percentToByte(p[2])) << 24 |
                        std::uint32_t(percentToByte(p[3])) << 16 |
                        std::uint32_t(percentToByte(p[4])) << 8 | 0xFF;
    } else if (p[1] == 1) {
        palette[p[0]] = SixelDcsHandler::hlsToRgb(std::clamp<std::int64_t>(p[2], 0, 360),
                                                  std::clamp<std::int64_t>(p[3], 0, 100),
                                                  std::clamp<std::int64_t>(p[4], 0, 100))
                            << 8 |
                        0xFF;
    }
}

// Walks the data from its first '#': colour commands go to `colour`, sixels to `sixel(x, y,
// bits, count)`, new lines and carriage returns to `move(x)` before x returns to 0. Stops early
// when a callback returns false.
template <typename Colour, typename Sixel, typename Move, typename RunStart>
bool scan(ByteSpan d, Colour &&colour, Sixel &&sixel, Move &&move, RunStart &&runStart,
          std::int64_t &x, std::int64_t &y) {
    std::size_t i = 0;
    while (i < d.size() && d[i] != '#')
        ++i;
    x = y = 0;
    while (i < d.size()) {
        if (d[i] == '#') {
            ++i;
            const ColourCommand command = readColourCommand(d, i);
            if (command.count == 0)
                return true;
            colour(command);
            continue;
        }
        runStart();
        std::int64_t repeat = 1;
        while (i < d.size() && d[i] != '#') {
            const std::uint8_t c = d[i++];
            if (c == '-') {
                if (!move(x))
                    return false;
                y += 6;
                x = 0;
            } else if (c == '$') {
                if (!move(x))
                    return false;
                x = 0;
            } else if (c == '!') {
                readNumber(d, i, repeat);
            } else if (c >= 0x3F && c <= 0x7E) {
                if (!sixel(x, y, c - 0x3F, repeat))
                    return false;
                x += repeat;
                repeat = 1;
            }
        }
    }
    return true;
}

} // namespace

void SixelDcsHandler::hook(ByteSpan, std::span<const std::int64_t>, std::uint8_t) {
    data_.clear();
    overflow_ = false;
}

void SixelDcsHandler::put(ByteSpan data) {
    // The string itself is held to the image limit; beyond it no image could come out.
    if (overflow_ || data_.size() + data.size() > std::size_t(maxBytes)) {
        overflow_ = true;
        data_.clear();
        data_.shrink_to_fit();
        return;
    }
    data_.insert(data_.end(), data.begin(), data.end());
}

std::uint32_t SixelDcsHandler::hlsToRgb(std::int64_t hue, std::int64_t lum, std::int64_t sat) {
    if (sat == 0) {
        const std::uint32_t v = percentToByte(lum);
        return v << 16 | v << 8 | v;
    }
    const std::int64_t h = (hue + 240) % 360;
    const std::int64_t sector = h / 60;
    const double l = double(lum), s = double(sat);
    const double c = (1.0 - std::fabs(2.0 * l / 100.0 - 1.0)) * s;
    const double max = l + c / 2.0, min = l - c / 2.0, span = max - min;
    const double hd = double(h);
    double r = 0, g = 0, b = 0;
    switch (sector) {
    case 0:
        r = max, g = min + span * hd / 60.0, b = min;
        break;
    case 1:
        r = min + span * (120.0 - hd) / 60.0, g = max, b = min;
        break;
    case 2:
        r = min, g = max, b = min + span * (hd - 120.0) / 60.0;
        break;
    case 3:
        r = min, g = min + span * (240.0 - hd) / 60.0, b = max;
        break;
    case 4:
        r = min + span * (hd - 240.0) / 60.0, g = min, b = max;
        break;
    default:
        r = max, g = min, b = min + span * (360.0 - hd) / 60.0;
        break;
    }
    auto byte = [](double v) { return std::uint32_t(percentToByte(std::int64_t(v))); };
    return byte(r) << 16 | byte(g) << 8 | byte(b);
}

std::optional<SixelDcsHandler::Image>
SixelDcsHandler::decode(ByteSpan data, const std::vector<std::uint32_t> &ansiColors,
                        std::optional<std::int64_t> widthBound) {
    // Measuring pass: the furthest column any movement reached and the lowest row any set bit
    // reached, before a single pixel is set aside.
    std::int64_t maxX = 0, maxY = 0, x = 0, y = 0;
    const bool fits = scan(
        data, [](const ColourCommand &) {},
        [&](std::int64_t x0, std::int64_t y0, int bits, std::int64_t count) {
            if (x0 + count > maxSide)
                return false;
            if (!bits)
                return true;
            const int top = 31 - __builtin_clz(unsigned(bits)); // the lowest set pixel
            if (y0 + top + 1 > maxSide)
                return false;
            maxY = std::max(maxY, y0 + top + 1);
            return true;
        },
        [&](std::int64_t x0) {
            maxX = std::max(maxX, x0);
            return true;
        },
        [] {}, x, y);
    maxX = std::max(maxX, x);
    if (!fits || maxX > maxSide || maxY > maxSide || maxX * maxY * 4 > maxBytes)
        return std::nullopt;

    // A picture wider than the bound is painted straight at the bound's width, its height in
    // proportion: every sixel lands on the pixel its position scales to.
    Image image;
    image.width = maxX;
    image.height = maxY;
    const bool scaled = widthBound && *widthBound > 0 && maxX > *widthBound;
    if (scaled) {
        image.width = *widthBound;
        image.height = std::max<std::int64_t>(1, (maxY * *widthBound + maxX / 2) / maxX);
    }
    const std::int64_t w = image.width, h = image.height;
    image.pixels.assign(std::size_t(w * h * 4), 0);
    if (w == 0 || h == 0)
        return image;

    Palette palette;
    std::int64_t reg = 0;
    std::uint32_t colour = 0;
    scan(
        data,
        [&](const ColourCommand &command) {
            reg = command.n[0];
            if (command.count > 1)
                updatePaletteEntry(palette, command);
        },
        [&](std::int64_t x0, std::int64_t y0, int bits, std::int64_t count) {
            if (!bits || count <= 0)
                return true;
            const std::uint8_t rgba[4] = {std::uint8_t(colour >> 24), std::uint8_t(colour >> 16),
                                          std::uint8_t(colour >> 8), std::uint8_t(colour)};
            // Columns x0 ... x0 + count - 1, as columns of the picture painted.
            const std::int64_t first = scaled ? x0 * w / maxX : x0;
            const std::int64_t last = scaled ? (x0 + count - 1) * w / maxX : x0 + count - 1;
            std::int64_t previousRow = -1;
            for (int b = 0; b < 6; ++b) {
                if (!(bits & (1 << b)))
                    continue;
                const std::int64_t row = scaled ? (y0 + b) * h / maxY : y0 + b;
                if (row == previousRow)
                    continue;
                previousRow = row;
                std::uint8_t *out = image.pixels.data() + (row * w + first) * 4;
                for (std::int64_t k = 0; k <= last - first; ++k)
                    std::copy_n(rgba, 4, out + k * 4);
            }
            return true;
        },
        [](std::int64_t) { return true; },
        [&] {
            if (auto it = palette.find(reg); it != palette.end())
                colour = it->second;
            else if (reg >= 0 && reg < std::int64_t(ansiColors.size()))
                colour = ansiColors[std::size_t(reg)];
            else
                colour = 0;
        },
        x, y);
    return image;
}

void SixelDcsHandler::unhook() {
    if (overflow_)
        return;
    std::vector<std::uint32_t> ansi;
    ansi.reserve(terminal_.palette().ansiColors.size());
    for (const Color &c : terminal_.palette().ansiColors)
        ansi.push_back(std::uint32_t(c.red >> 8) << 24 | std::uint32_t(c.green >> 8) << 16 |
                       std::uint32_t(c.blue >> 8) << 8 | 0xFF);
    auto d = terminal_.delegate();
    // The host's bound keeps the work (and the pixels) to what its view can show, and the
    // decoding, which reads only the string and the palette copied above, lets the host lock go.
    const auto bound = d ? d->pictureWidthBound(terminal_) : std::nullopt;
    std::optional<Image> image;
    const std::function<void()> work = [&] { image = decode(data_, ansi, bound); };
    if (terminal_.hooks().unlockedWorkHook)
        terminal_.hooks().unlockedWorkHook(work);
    else
        work();
    data_.clear();
    data_.shrink_to_fit();
    terminal_.markCheckpointUnsupported();
    if (!image)
        return;
    if (d)
        d->createImageFromBitmap(terminal_, image->pixels, image->width, image->height);
}

} // namespace pictavo::term
