/*
 * Works out a glyph's offsets and scale within its slot, and remembers the answer per font, glyph
 * and column count. Answers depend on the cell metrics, so setCell drops them all. One lock covers
 * lookup, measuring and storing.
 */
#include "terminal/view/GlyphSlotFitter.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace pictavo::term {

std::size_t GlyphFitKeyHash::operator()(const GlyphFitKey &key) const noexcept {
    std::size_t h = qHash(key.font);
    h = h * 31 + key.glyph;
    return h * 31 + static_cast<std::size_t>(key.columnWidth);
}

void GlyphSlotFitter::setCell(std::optional<QSizeF> cellSize, double baselineDrop) {
    std::lock_guard guard(lock_);
    cell_ = cellSize;
    baselineDrop_ = std::ceil(baselineDrop);
    cache_.clear();
}

void GlyphSlotFitter::reset() {
    std::lock_guard guard(lock_);
    cache_.clear();
}

std::size_t GlyphSlotFitter::cachedCount() const {
    std::lock_guard guard(lock_);
    return cache_.size();
}

void GlyphSlotFitter::store(const GlyphFitKey &key, const GlyphSlotFit &fit) {
    // Tested before inserting, so the map can reach 4097 entries; the next store then empties it.
    if (cache_.size() > cacheLimit)
        cache_.clear();
    cache_[key] = fit;
}

GlyphSlotFit GlyphSlotFitter::fit(const GlyphFitKey &key, bool primaryFace,
                                  const Measure &measure) {
    std::lock_guard guard(lock_);
    if (!cell_ || (key.columnWidth <= 1 && primaryFace))
        return GlyphSlotFit{};
    if (const auto hit = cache_.find(key); hit != cache_.end())
        return hit->second;

    const double slotWidth = cell_->width() * double(key.columnWidth);
    const double slotHeight = cell_->height();
    const GlyphGeometry glyph = measure();
    const double a = glyph.advance;
    GlyphSlotFit result;
    // Nothing to centre without an advance; the neutral fit is cached too, which spares another
    // measurement.
    if (a <= 0) {
        store(key, result);
        return result;
    }
    const QRectF &b = glyph.bounds;
    const double glyphWidth = std::max(b.width(), a);
    if ((slotWidth >= glyphWidth && slotHeight >= b.height()) || b.width() <= 0 ||
        b.height() <= 0) {
        result.dx = (slotWidth - a) * 0.5;
    } else {
        // A 10 × 20 cell and a glyph with advance 16, height 20 and bottom -4 give scale 10/16 =
        // 0.625 and dx 0. With a drop of 4, dy = 10 - 4 - 0.625 × 6 = 2.25, which centres the box
        // vertically.
        result.scale = std::max(std::min({slotHeight / b.height(), slotWidth / glyphWidth, 1.0}),
                                minimumScale);
        result.dx = (slotWidth - result.scale * a) * 0.5;
        if (result.scale < 1)
            result.dy =
                slotHeight * 0.5 - baselineDrop_ - result.scale * (b.y() + b.height() * 0.5);
    }
    store(key, result);
    return result;
}

} // namespace pictavo::term
