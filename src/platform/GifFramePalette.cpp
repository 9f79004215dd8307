/*
 * Picks a colour table for a GIF frame and turns the frame's pixels into indices of that table.
 * Exact colours are tried first, and quantisation takes over when there are too many. globalFor
 * has to fill the global palette before the later frames use it, since they rely on its
 * transparent entry and its colour lookup. The `take` predicate handed to the scanning helpers
 * decides which pixels count; the rest become transparent.
 */
#include "platform/GifFramePalette.h"

#include <libimagequant.h>

#include <memory>

namespace pictavo::gifpalette {

namespace {

bool paletteFail(std::string *error, const char *text) {
    if (error)
        *error = text;
    return false;
}

// Drops the fourth byte of a pixel, which carries no colour, so that it cannot make equal colours
// look different.
constexpr std::uint32_t kRgb = 0x00ffffffu;

// Red sits in the lowest byte: 0x00332211 gives red 0x11, green 0x22, blue 0x33.
GifColorType colorOf(std::uint32_t rgbx) {
    return {GifByteType(rgbx & 0xff), GifByteType((rgbx >> 8) & 0xff),
            GifByteType((rgbx >> 16) & 0xff)};
}

// Appends the transparent entry and pads the table to a power of two.
void closePalette(Palette &p) {
    // Five colours put the transparent entry at index 5, and the six entries are padded to 8. With
    // 255 colours it lands at 255 and the table is exactly 256, the most a GIF allows; one more
    // colour would not fit.
    p.transparent = int(p.colors.size());
    p.colors.push_back({0, 0, 0});
    std::size_t size = 2;
    while (size < p.colors.size())
        size *= 2;
    p.colors.resize(size, GifColorType{0, 0, 0});
}

// Collects the distinct colours of the pixels `take` accepts, giving up past 255 of them.
template <typename Take>
std::optional<Palette> exactColors(const QImage &rgbx, const QRect &rect, Take take) {
    Palette p;
    p.exact = true;
    // No masked colour can equal this value, so the first pixel is never taken for a repeat.
    std::uint32_t last = 0xffffffffu;
    for (int y = 0; y < rect.height(); ++y) {
        const auto *row =
            reinterpret_cast<const std::uint32_t *>(rgbx.constScanLine(rect.y() + y)) + rect.x();
        for (int x = 0; x < rect.width(); ++x) {
            const std::uint32_t c = row[x] & kRgb;
            // A repeat of the last recorded colour is skipped before `take` is asked, because it
            // could add nothing.
            if (c == last || !take(x, y))
                continue;
            last = c;
            if (p.index.count(c))
                continue;
            // Reached only for a colour not yet listed, so exactly 255 distinct colours still
            // succeed and the 256th gives up.
            if (p.index.size() == 255)
                return std::nullopt;
            p.index.emplace(c, std::uint8_t(p.colors.size()));
            p.colors.push_back(colorOf(c));
        }
    }
    closePalette(p);
    return p;
}

// Looks each accepted pixel up in an exact palette; the others get its transparent entry.
// Fails when a colour is missing.
template <typename Take>
bool mapExactly(const QImage &rgbx, const QRect &rect, const Palette &p, Take take,
                std::vector<GifPixelType> &out) {
    out.assign(std::size_t(rect.width()) * std::size_t(rect.height()), GifPixelType(p.transparent));
    std::uint32_t last = 0xffffffffu;
    GifPixelType lastIndex = 0;
    for (int y = 0; y < rect.height(); ++y) {
        const auto *row =
            reinterpret_cast<const std::uint32_t *>(rgbx.constScanLine(rect.y() + y)) + rect.x();
        for (int x = 0; x < rect.width(); ++x) {
            if (!take(x, y))
                continue;
            const std::uint32_t c = row[x] & kRgb;
            if (c != last) {
                const auto found = p.index.find(c);
                // `out` is left partly filled here. changedPixels passes the same vector to its
                // next attempt, which assigns it afresh.
                if (found == p.index.end())
                    return false;
                last = c;
                lastIndex = found->second;
            }
            out[std::size_t(y) * std::size_t(rect.width()) + std::size_t(x)] = lastIndex;
        }
    }
    return true;
}

struct LiqDeleter {
    void operator()(liq_attr *a) const { liq_attr_destroy(a); }
    void operator()(liq_image *i) const { liq_image_destroy(i); }
    void operator()(liq_result *r) const { liq_result_destroy(r); }
};

// Quantises the accepted pixels of `rect` to at most 255 colours (libimagequant, light
// dithering); the others get the transparent entry.
template <typename Take>
bool quantize(const QImage &rgbx, const QRect &rect, Take take, Palette &p,
              std::vector<GifPixelType> &out, std::string *error) {
    const std::size_t w = std::size_t(rect.width()), h = std::size_t(rect.height());
    // Pixels left out are fully transparent, which libimagequant leaves out of the palette.
    std::vector<std::uint32_t> rgba(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const auto *row =
            reinterpret_cast<const std::uint32_t *>(rgbx.constScanLine(rect.y() + int(y))) +
            rect.x();
        for (std::size_t x = 0; x < w; ++x)
            rgba[y * w + x] = take(int(x), int(y)) ? (row[x] | 0xff000000u) : 0u;
    }
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr)
        return paletteFail(error, "no memory for a palette");
    // A maximum of 255 keeps one of the 256 indices free for the entry closePalette adds.
    liq_set_speed(attr.get(), 8);
    liq_set_max_colors(attr.get(), 255);
    // Stop adding colours once the picture is drawn well enough: the entries a screen's
    // anti-aliasing would take otherwise change little that shows and cost much in the LZW code.
    liq_set_quality(attr.get(), 0, 75);
    // The image refers to `rgba` without copying it, so the buffer must stay alive and unchanged
    // until remapping is done.
    std::unique_ptr<liq_image, LiqDeleter> image(
        liq_image_create_rgba(attr.get(), rgba.data(), int(w), int(h), 0));
    liq_result *raw = nullptr;
    if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK)
        return paletteFail(error, "cannot find the frame's palette");
    std::unique_ptr<liq_result, LiqDeleter> result(raw);
    out.assign(w * h, 0);
    if (liq_set_dithering_level(result.get(), 0.5f) != LIQ_OK ||
        liq_write_remapped_image(result.get(), image.get(), out.data(), out.size()) != LIQ_OK)
        return paletteFail(error, "cannot find the frame's palette");
    // Read after the remapping, which can still adjust the palette. The pointer belongs to
    // `result`, so the entries are copied out.
    const liq_palette *palette = liq_get_palette(result.get());
    // The reset leaves `exact` false and `index` empty, which makes changedPixels skip the exact
    // lookup when the global palette was quantised.
    p = Palette{};
    for (unsigned i = 0; i < palette->count; ++i)
        p.colors.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    closePalette(p);
    // The remapping gave left-out pixels an index of the library's choosing; they are moved to the
    // entry closePalette just added.
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x)
            if (!take(int(x), int(y)))
                out[y * w + x] = GifPixelType(p.transparent);
    return true;
}

} // namespace

std::optional<Frame> globalFor(const QImage &rgbx, Palette &global, std::string *error) {
    const QRect all = rgbx.rect();
    const auto every = [](int, int) { return true; };
    Frame frame;
    if (auto exact = exactColors(rgbx, all, every)) {
        global = std::move(*exact);
        // Cannot fail, since the palette was built from these same pixels. The frame's own
        // `transparent` stays unset because the first frame covers the whole picture opaquely.
        mapExactly(rgbx, all, global, every, frame.indices);
        return frame;
    }
    if (!quantize(rgbx, all, every, global, frame.indices, error))
        return std::nullopt;
    return frame;
}

Frame transparentPixel(const Palette &global) {
    Frame frame;
    frame.indices = {GifPixelType(global.transparent)};
    frame.transparent = global.transparent;
    return frame;
}

std::optional<Frame> changedPixels(const QImage &rgbx, const QRect &rect,
                                   const std::vector<std::uint8_t> &changed, const Palette &global,
                                   std::string *error) {
    // Coordinates are relative to `rect`, not to the picture, and `changed` must hold width times
    // height flags. In a rectangle 10 wide, pixel (3, 2) is flag 23.
    const auto take = [&](int x, int y) {
        return changed[std::size_t(y) * std::size_t(rect.width()) + std::size_t(x)] != 0;
    };
    Frame frame;
    // One changed colour missing from the global palette sends the whole frame to a palette of its
    // own; the global one is never extended.
    if (global.exact && mapExactly(rgbx, rect, global, take, frame.indices)) {
        frame.transparent = global.transparent;
        return frame;
    }
    Palette local;
    if (auto exact = exactColors(rgbx, rect, take)) {
        local = std::move(*exact);
        mapExactly(rgbx, rect, local, take, frame.indices);
    } else if (!quantize(rgbx, rect, take, local, frame.indices, error)) {
        return std::nullopt;
    }
    frame.transparent = local.transparent;
    frame.local = std::move(local);
    return frame;
}

} // namespace pictavo::gifpalette
