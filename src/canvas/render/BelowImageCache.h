#pragma once

#include "canvas/painters/ShadowCache.h"
#include "document/payload/CanvasFraming.h"

#include <QImage>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pictavo {

// The images of what lies below blur boxes and magnifiers, kept between draws so that a redraw
// with nothing changed renders none of them again. Every entry was made under one stamp (the
// document's edit revision and everything else the pictures below are drawn from); a request
// under another stamp drops them all. Within the stamp an entry is found by what was rendered:
// the annotation range, the region, the pixel density and the filter. Least recently used
// entries leave first once the pixels held pass the budget. One per canvas, main thread only.
class BelowImageCache {
public:
    // 48 megapixels (192 MiB): a dozen blur boxes and magnifiers over a large 2x capture.
    static constexpr std::int64_t pixelBudget = 48'000'000;
    // An image above a quarter of the budget is used once and not kept: keeping it would push
    // out most other entries on every draw.
    static constexpr std::int64_t maxEntryPixels = pixelBudget / 4;

    struct Stamp {
        const void *document = nullptr;
        std::int64_t revision = 0;
        CanvasFraming framing;
        std::optional<QRectF> balanced; // the auto-balance crop the layout uses
        std::optional<double> videoTime;
        std::optional<std::int64_t> liveEditAnim;
        qint64 base = 0;                                     // the base picture's cache key
        std::vector<std::pair<std::int64_t, qint64>> frames; // video object frames by index
        std::set<std::int64_t> gpuClips;
        std::optional<std::int64_t> suppressed;
        std::optional<std::set<std::int64_t>> exportOnly;
        bool exporting = false;
        bool operator==(const Stamp &) const = default;
    };

    struct Key {
        char kind = 'm'; // m: below a blur box, g: a magnifier's source, b: the base alone
        std::int64_t lower = 0, upper = 0;
        bool nested = false; // rendered inside another below-image: no readers of pixels below
        QRectF region;
        double ppp = 1;
        std::string filter;
        std::string text() const;
    };

    // Drops every entry when `stamp` is not the one they were made under.
    void validate(const Stamp &stamp);
    std::optional<QImage> find(const Key &key);
    void insert(const Key &key, const QImage &image);
    void clear();

    // Offscreen renders of pictures below since construction (cache misses): lets tests and
    // benchmarks see whether a redraw reused the cache.
    std::int64_t renders() const { return images_.renders(); }
    void noteRender() { images_.noteRender(); }
    std::size_t count() const { return images_.count(); }
    std::int64_t pixels() const { return images_.totalCost() / 4; }

private:
    ShadowCache images_{pixelBudget * 4};
    std::optional<Stamp> stamp_;
};

} // namespace pictavo
