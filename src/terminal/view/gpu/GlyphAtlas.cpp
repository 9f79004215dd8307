/*
 * Packs glyph bitmaps into a square texture and mirrors every pixel in data_. A caller gets a
 * place from ensureRegion and fills it with write; when space runs out, ensureRegion first grows
 * the atlas and then, as a last resort, wipes it. Growth keeps the coordinates of earlier regions,
 * while a wipe makes them all invalid, so didReset has to be read after each ensureRegion call,
 * before the next one clears it. The size, the pixel copy and the texture storage change together
 * in grow.
 */
#include "terminal/view/gpu/GlyphAtlas.h"

#include "platform/DebugLog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace pictavo::term {

namespace {

constexpr std::int64_t minimumSide = 256;

void logAtlas(std::string_view text) {
    DebugLog::log("GlAtlas: " + std::string(text));
}

std::string named(GlyphAtlasFormat format) {
    return "glyph atlas (" + std::string(formatName(format)) + ")";
}

// An optional sign, then digits only.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // from_chars takes a minus sign of its own and stops quietly at the first other character, so
    // this check is what turns away "--5" and "12px".
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range)
        value = INT64_MAX; // more digits than any texture: the device's limit applies
    else if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return negative ? -value : value;
}

} // namespace

// data_ is sized with bytesPerPixel_, which is declared earlier and so is already set. A colour
// atlas of side 512 takes 512 * 512 * 4 = 1048576 bytes.
GlyphAtlas::GlyphAtlas(std::unique_ptr<AtlasTexture> texture, std::int64_t size,
                       std::int64_t maxSize, GlyphAtlasFormat format)
    : texture_(std::move(texture)), format_(format), bytesPerPixel_(bytesPerPixel(format)),
      maxSize_(maxSize), size_(size),
      data_(static_cast<std::size_t>(size * size * bytesPerPixel_), 0) {}

std::unique_ptr<GlyphAtlas> GlyphAtlas::create(std::unique_ptr<AtlasTexture> texture,
                                               std::int64_t size, std::int64_t maxSize,
                                               GlyphAtlasFormat format) {
    // A size of 512 with a maximum of 300 gives 300; with a maximum of 100 it gives 256, and the
    // maximum is raised to 256 below.
    const std::int64_t side = std::max(minimumSide, std::min(size, maxSize));
    if (!texture || !texture->allocate(side))
        return nullptr;
    return std::unique_ptr<GlyphAtlas>(
        new GlyphAtlas(std::move(texture), side, std::max(maxSize, side), format));
}

// Places a slot on the current shelf, or opens a new shelf above the tallest slot so far when the
// row is full. It can fail after closing the shelf, and ensureRegion then works out the growth
// from the new nextY_. A slot larger than the whole side fails before the cursor moves.
std::optional<AtlasRegion> GlyphAtlas::reserve(std::int64_t width, std::int64_t height) {
    if (size_ < width || size_ < height)
        return std::nullopt;
    if (nextX_ + width > size_) {
        nextX_ = 0;
        nextY_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (nextY_ + height > size_)
        return std::nullopt;
    const AtlasRegion slot{nextX_, nextY_, width, height};
    nextX_ += width;
    rowHeight_ = std::max(rowHeight_, height);
    return slot;
}

std::optional<AtlasRegion> GlyphAtlas::ensureRegion(std::int64_t width, std::int64_t height) {
    didReset_ = false;
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // One border pixel on each side: a 10 x 20 glyph takes a 12 x 22 slot, and the caller gets the
    // part starting at (1, 1) inside it.
    const std::int64_t pw = width + 2;
    const std::int64_t ph = height + 2;
    const auto inner = [&](const AtlasRegion &slot) {
        return AtlasRegion{slot.x + 1, slot.y + 1, width, height};
    };
    if (const auto slot = reserve(pw, ph))
        return inner(*slot);
    // Tested before growing and wiping, so regions handed out earlier stay valid while the atlas
    // is frozen.
    if (frozen_) {
        if (!loggedFrozenMiss_) {
            loggedFrozenMiss_ = true;
            logAtlas(named(format_) + " frozen and full; glyphs will be skipped this frame");
        }
        return std::nullopt;
    }
    // Could not fit even in an empty atlas of the largest size, so the other glyphs are not wiped
    // for it.
    if (maxSize_ < pw || maxSize_ < ph)
        return std::nullopt;

    // Doubles until the slot fits below the shelves in use. With side 512, nextY_ 500 and a slot
    // height of 22, 522 rows are needed, so the target is 1024. A maximum that is not a doubling
    // of the side, such as 3000, is reached through the clamp after the loop.
    std::int64_t target = size_;
    while (target < maxSize_) {
        if (target >= std::max(pw, ph) && target >= nextY_ + ph)
            break;
        target *= 2;
    }
    target = std::min(target, maxSize_);
    if (target > size_) {
        grow(target);
        if (const auto slot = reserve(pw, ph))
            return inner(*slot);
    }

    if (!loggedResetOverflow_) {
        loggedResetOverflow_ = true;
        logAtlas(named(format_) + " reset at size " + std::to_string(size_) +
                 ": glyph working set exceeds capacity");
    }
    // Reached at the maximum side or when growth failed. The retry below can still fail if growth
    // failed and the slot is larger than the present side; didReset_ is true even then.
    reset();
    didReset_ = true;
    if (const auto slot = reserve(pw, ph))
        return inner(*slot);
    return std::nullopt;
}

void GlyphAtlas::grow(std::int64_t newSize) {
    if (size_ >= newSize)
        return;
    // Nothing of the atlas's own state has changed yet, so a failure leaves size_ and data_
    // matching each other.
    if (!texture_->allocate(newSize)) {
        logAtlas(named(format_) + " grow to " + std::to_string(newSize) +
                 " failed: texture allocation");
        return;
    }
    logAtlas(named(format_) + " grow: " + std::to_string(size_) + " -> " + std::to_string(newSize));
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(newSize * newSize * bytesPerPixel_),
                                    0);
    // Rows are copied one by one because the stride changes: in grayscale, going from 512 to 1024
    // moves row 3 from byte 1536 to byte 3072. Each pixel keeps its x and y.
    const std::size_t oldStride = static_cast<std::size_t>(size_ * bytesPerPixel_);
    const std::size_t newStride = static_cast<std::size_t>(newSize * bytesPerPixel_);
    for (std::int64_t row = 0; row < size_; ++row)
        std::memcpy(grown.data() + row * newStride, data_.data() + row * oldStride, oldStride);
    size_ = newSize;
    data_.swap(grown);
    // Each message is logged once per atlas size, so a larger atlas may log them again.
    loggedFrozenMiss_ = false;
    loggedResetOverflow_ = false;
    uploadAll();
}

void GlyphAtlas::reset() {
    nextX_ = nextY_ = rowHeight_ = 0;
    std::fill(data_.begin(), data_.end(), std::uint8_t(0));
    uploadAll();
}

void GlyphAtlas::uploadAll() {
    texture_->upload(0, 0, size_, size_, data_.data(), size_ * bytesPerPixel_);
}

void GlyphAtlas::write(const AtlasRegion &region, const std::vector<std::uint8_t> &pixels,
                       std::int64_t width, std::int64_t height) {
    if (region.width != width || region.height != height || width <= 0 || height <= 0)
        return;
    // The source has four bytes per pixel for both formats, whatever the atlas itself stores.
    if (static_cast<std::int64_t>(pixels.size()) < width * height * 4)
        return;
    // A region the atlas never handed out (or one from before a growth) must not write outside.
    if (region.x < 0 || region.y < 0 || region.x + width > size_ || region.y + height > size_)
        return;

    const std::int64_t bpp = bytesPerPixel_;
    const std::int64_t stride = size_ * bpp;
    const auto at = [&](std::int64_t x, std::int64_t y) {
        return data_.data() + y * stride + x * bpp;
    };

    for (std::int64_t i = 0; i < height; ++i) {
        // Flips the rows: with a height of 3, target row 0 reads source row 2.
        const std::uint8_t *source = pixels.data() + (height - 1 - i) * width * 4;
        std::uint8_t *target = at(region.x, region.y + i);
        if (format_ == GlyphAtlasFormat::bgra) {
            std::memcpy(target, source, static_cast<std::size_t>(width * 4));
        } else {
            // Grayscale keeps only the alpha byte, the fourth of each pixel.
            for (std::int64_t x = 0; x < width; ++x)
                target[x] = source[x * 4 + 3];
        }
    }

    // The padded rectangle, with exclusive ends: a region at x 1 with width 10 gives x0 = 0 and x1
    // = 12. The clamps keep it inside the atlas.
    const std::int64_t x0 = std::max<std::int64_t>(region.x - 1, 0);
    const std::int64_t x1 = std::min(region.x + width + 1, size_);
    const std::int64_t y0 = std::max<std::int64_t>(region.y - 1, 0);
    const std::int64_t y1 = std::min(region.y + height + 1, size_);
    const std::size_t rowBytes = static_cast<std::size_t>(width * bpp);
    for (std::int64_t y = y0; y < region.y; ++y)
        std::memcpy(at(region.x, y), at(region.x, region.y), rowBytes);
    for (std::int64_t y = region.y + height; y < y1; ++y)
        std::memcpy(at(region.x, y), at(region.x, region.y + height - 1), rowBytes);
    // Runs after the rows above and below are filled and covers them too, which is how the corners
    // get the glyph's corner pixels.
    for (std::int64_t y = y0; y < y1; ++y) {
        for (std::int64_t x = x0; x < region.x; ++x)
            std::memcpy(at(x, y), at(region.x, y), static_cast<std::size_t>(bpp));
        for (std::int64_t x = region.x + width; x < x1; ++x)
            std::memcpy(at(x, y), at(region.x + width - 1, y), static_cast<std::size_t>(bpp));
    }
    // Passes the start of the whole copy with the atlas stride, not the start of the rectangle.
    texture_->upload(x0, y0, x1, y1, data_.data(), stride);
}

// Text that is not a number falls back to the format's default. A setting of 100 becomes 256, and
// 100000 on a device limited to 16384 becomes 16384. The device limit is itself taken as at least
// 256, so the result is never below that.
std::int64_t GlyphAtlas::recommendedMaxSize(GlyphAtlasFormat format,
                                            std::int64_t deviceMaxTextureSize) {
    const char *raw = std::getenv("ANSIWORK_ATLAS_MAX");
    const std::optional<std::int64_t> value =
        raw ? parseDecimal(std::string_view(raw)) : std::nullopt;
    const std::int64_t wanted = value ? std::max(*value, minimumSide)
                                      : (format == GlyphAtlasFormat::grayscale ? 8192 : 4096);
    return std::min(wanted, std::max(deviceMaxTextureSize, minimumSide));
}

} // namespace pictavo::term
