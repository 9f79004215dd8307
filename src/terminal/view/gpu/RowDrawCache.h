#pragma once

#include "terminal/core/RenderSnapshot.h"
#include "terminal/view/SelectionSnapshot.h"
#include "terminal/view/gpu/FrameDamage.h"
#include "terminal/view/gpu/RowDrawData.h"

#include <QColor>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace pictavo::term {

// Everything every cached row depends on at once: a change to any field makes all rows stale.
// Graphics images are folded in through their counts and next ids, which every transmission,
// placement or deletion moves.
struct RowCacheSignature {
    double scale = 1;
    double cellWidth = 0, cellHeight = 0;
    double viewWidth = 0, viewHeight = 0;
    int drawableHeight = 0;
    std::int64_t yDisp = 0, rows = 0, cols = 0;
    QString fontKey;
    bool alternate = false;
    QColor nativeForeground, nativeBackground;
    std::int64_t kittyImages = 0, kittyPlacements = 0;
    std::uint32_t kittyNextImageId = 0, kittyNextPlacementId = 0;
    // Selecting changes no row's key.
    std::optional<SelectionSnapshot> selection;

    bool operator==(const RowCacheSignature &) const = default;
};

// One row's draw data, the key it was built from, a serial that no other data built by the
// same cache shares, and the pixel rows it draws on.
struct CachedRow {
    RenderRowKey key;
    RowDrawData data;
    std::uint64_t serial = 0;
    PixelSpan span;
};

// The draw data of the rows on screen by viewport row (0 at the top), each valid for the row key
// it was built from: an unchanged row costs one key comparison. The generation moves whenever
// every row is dropped at once (a new signature, or `clear`).
class RowDrawCache {
public:
    // Empties the cache when the signature differs from the last one; true when it did.
    bool setSignature(const RowCacheSignature &signature);
    // Drops the rows at `rows` and below (the screen got shorter).
    void dropFrom(std::int64_t rows);
    // The data of `viewportRow` when it was built from `key`.
    const CachedRow *find(std::int64_t viewportRow, const RenderRowKey &key) const;
    const CachedRow &store(std::int64_t viewportRow, const RenderRowKey &key, RowDrawData data);
    void clear();
    std::uint64_t generation() const { return generation_; }
    bool empty() const { return rows_.empty(); }
    std::size_t size() const { return rows_.size(); }

private:
    std::map<std::int64_t, CachedRow> rows_;
    std::optional<RowCacheSignature> signature_;
    std::uint64_t generation_ = 1;
    std::uint64_t lastSerial_ = 0;
};

} // namespace pictavo::term
