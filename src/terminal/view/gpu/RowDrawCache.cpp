#include "terminal/view/gpu/RowDrawCache.h"

namespace pictavo::term {

bool RowDrawCache::setSignature(const RowCacheSignature &signature) {
    if (signature_ && *signature_ == signature)
        return false;
    rows_.clear();
    signature_ = signature;
    return true;
}

void RowDrawCache::dropFrom(std::int64_t rows) {
    rows_.erase(rows_.lower_bound(std::max<std::int64_t>(rows, 0)), rows_.end());
    rows_.erase(rows_.begin(), rows_.lower_bound(0));
}

const RowDrawData *RowDrawCache::find(std::int64_t viewportRow, const RenderRowKey &key) const {
    const auto it = rows_.find(viewportRow);
    return it != rows_.end() && it->second.key == key ? &it->second.data : nullptr;
}

void RowDrawCache::store(std::int64_t viewportRow, const RenderRowKey &key, RowDrawData data) {
    rows_[viewportRow] = Entry{key, std::move(data)};
}

} // namespace pictavo::term
