#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace pictavo::term {

// Where one glyph is drawn in its slot of cells: offset from the slot's left edge, offset added
// to the baseline, and a uniform scale (0.1…1).
struct GlyphSlotFit {
    double dx = 0;
    double dy = 0;
    double scale = 1;

    bool operator==(const GlyphSlotFit &) const = default;
};

// A glyph's horizontal advance and its bounding box, with y growing upwards from the baseline.
struct GlyphGeometry {
    double advance = 0;
    QRectF bounds;
};

// A font by value (its description, so that equal fonts share entries), a glyph and the number
// of cells the glyph occupies.
struct GlyphFitKey {
    QString font;
    std::uint16_t glyph = 0;
    std::int64_t columnWidth = 1;

    bool operator==(const GlyphFitKey &) const = default;
};

struct GlyphFitKeyHash {
    std::size_t operator()(const GlyphFitKey &key) const noexcept;
};

// Fits glyphs that do not fit their cells: centres them and scales them down until they do.
// The cache is emptied when a store finds it above `cacheLimit` entries.
// Asked for every drawn glyph, so the common case (a primary face in one cell) is answered
// without measuring, and fitted glyphs are cached up to a bound.
class GlyphSlotFitter {
public:
    static constexpr std::size_t cacheLimit = 4096;
    static constexpr double minimumScale = 0.1;

    using Measure = std::function<GlyphGeometry()>;

    // The cell size (absent before the first measurement) and the regular face's descent +
    // leading, which places the baseline above the cell's bottom. Empties the cache.
    void setCell(std::optional<QSizeF> cellSize, double baselineDrop);
    void reset();

    // `primaryFace`: the key's font is one of the view's four faces. `measure` is asked only
    // on a cache miss.
    GlyphSlotFit fit(const GlyphFitKey &key, bool primaryFace, const Measure &measure);

    std::size_t cachedCount() const;

private:
    void store(const GlyphFitKey &key, const GlyphSlotFit &fit);

    mutable std::recursive_mutex lock_;
    std::optional<QSizeF> cell_;
    double baselineDrop_ = 0;
    std::unordered_map<GlyphFitKey, GlyphSlotFit, GlyphFitKeyHash> cache_;
};

} // namespace pictavo::term
