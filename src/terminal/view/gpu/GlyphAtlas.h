#pragma once

#include "terminal/view/gpu/AtlasTexture.h"
#include "terminal/view/gpu/GlyphAtlasFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo::term {

// A rectangle of atlas pixels; (x, y) is its first pixel in the texture's row order.
struct AtlasRegion {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool operator==(const AtlasRegion &) const = default;
};

// Glyph bitmaps packed row by row (shelves) into one square texture, with a CPU copy of every
// pixel so that growth and wipes never read back from the GPU. Each slot is the glyph plus a
// 1-pixel border that repeats the glyph's edge, so linear sampling at the edge stays inside.
// The atlas doubles up to its maximum side; when even that cannot hold the working set it wipes
// itself and says so through `didReset`, and the caller drops its glyph entries and retries. A
// frozen atlas (the caller's last retry) neither grows nor wipes. One thread at a time.
class GlyphAtlas {
public:
    // side = max(256, min(size, maxSize)); the maximum is raised to the side when below it.
    // Nothing when the texture cannot be made.
    static std::unique_ptr<GlyphAtlas> create(std::unique_ptr<AtlasTexture> texture,
                                              std::int64_t size, std::int64_t maxSize,
                                              GlyphAtlasFormat format);

    // A region of exactly width × height inside a padded slot, growing or wiping when needed.
    std::optional<AtlasRegion> ensureRegion(std::int64_t width, std::int64_t height);

    // Copies premultiplied B, G, R, A pixels (rows top to bottom) into `region` with the glyph's
    // bottom row first, fills the border and uploads the padded rectangle. Ignored when the size
    // does not match the region or `pixels` is too short.
    void write(const AtlasRegion &region, const std::vector<std::uint8_t> &pixels,
               std::int64_t width, std::int64_t height);

    // The largest side for an atlas of `format` where textures may be `deviceMaxTextureSize`
    // wide: "ANSIWORK_ATLAS_MAX" (a decimal integer, at least 256) when set, else 8192 for
    // grayscale and 4096 for colour; never above the device's limit.
    static std::int64_t recommendedMaxSize(GlyphAtlasFormat format,
                                           std::int64_t deviceMaxTextureSize);

    GlyphAtlasFormat format() const { return format_; }
    std::int64_t size() const { return size_; }
    std::int64_t maxSize() const { return maxSize_; }
    const std::vector<std::uint8_t> &data() const { return data_; }
    AtlasTexture &texture() const { return *texture_; }
    bool didReset() const { return didReset_; }
    bool frozen() const { return frozen_; }
    void setFrozen(bool frozen) { frozen_ = frozen; }

private:
    GlyphAtlas(std::unique_ptr<AtlasTexture> texture, std::int64_t size, std::int64_t maxSize,
               GlyphAtlasFormat format);

    std::optional<AtlasRegion> reserve(std::int64_t width, std::int64_t height);
    void grow(std::int64_t newSize);
    void reset();
    void uploadAll();

    std::unique_ptr<AtlasTexture> texture_;
    GlyphAtlasFormat format_;
    std::int64_t bytesPerPixel_;
    std::int64_t maxSize_;
    std::int64_t size_;
    std::vector<std::uint8_t> data_;
    std::int64_t nextX_ = 0;
    std::int64_t nextY_ = 0;
    std::int64_t rowHeight_ = 0;
    bool didReset_ = false;
    bool frozen_ = false;
    bool loggedFrozenMiss_ = false;
    bool loggedResetOverflow_ = false;
};

} // namespace pictavo::term
