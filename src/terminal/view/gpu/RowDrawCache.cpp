/*
 * Rows live in an ordered map by viewport row, so a shorter screen trims a range, while a changed
 * signature empties the map before `find` can serve data built under the old one.
 */
#include "terminal/view/gpu/RowDrawCache.h"

namespace pictavo::term {

bool RowDrawCache::setSignature(const RowCacheSignature &signature) {
    if (signature_ && *signature_ == signature)
        return false;
    clear();
    signature_ = signature;
    return true;
}

// With `rows` at 24 the keys 0 to 23 stay; zero or less leaves none.
void RowDrawCache::dropFrom(std::int64_t rows) {
    rows_.erase(rows_.lower_bound(std::max<std::int64_t>(rows, 0)), rows_.end());
    rows_.erase(rows_.begin(), rows_.lower_bound(0));
}

void RowDrawCache::clear() {
    rows_.clear();
    ++generation_;
}

const CachedRow *RowDrawCache::find(std::int64_t viewportRow, const RenderRowKey &key) const {
    const auto it = rows_.find(viewportRow);
    return it != rows_.end() && it->second.key == key ? &it->second : nullptr;
}

const CachedRow &RowDrawCache::store(std::int64_t viewportRow, const RenderRowKey &key,
                                     RowDrawData data) {
    CachedRow &row = rows_[viewportRow];
    row.key = key;
    // The span is taken before the move empties `data`.
    row.span = spanOf(data);
    row.data = std::move(data);
    // `clear` leaves this counter alone, so a serial is not reused after the cache is emptied.
    row.serial = ++lastSerial_;
    return row;
}

} // namespace pictavo::term
