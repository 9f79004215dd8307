/*
 * Keeps the data behind the history window and derives from it which page and texts to show. A
 * load is bracketed by beginLoad() and finishLoad(); nothing here repaints, so the view renders
 * after each change.
 */
#include "cloud/history/CloudHistoryState.h"

#include "foundation/Localization.h"

#include <algorithm>

namespace pictavo {

CloudHistoryState::Content CloudHistoryState::content() const {
    if (loading_)
        return Content::loading;
    if (error_)
        return Content::error;
    // Reached only with no load under way and no error, so "empty" means that no files are known.
    return files_.empty() ? Content::empty : Content::list;
}

QString CloudHistoryState::usageText() const {
    if (limit_ < 1)
        return {};
    return LE(QStringLiteral("使用量: %@ / %@"), CloudFiles::fmtBytes(used_),
              CloudFiles::fmtBytes(limit_));
}

void CloudHistoryState::beginLoad() {
    loading_ = true;
    // The old error is dropped here, when a load starts; finishLoad() does not clear it.
    error_.reset();
}

void CloudHistoryState::finishLoad(const CloudFiles::Result<CloudFiles::Listing> &result) {
    if (const auto *listing = std::get_if<CloudFiles::Listing>(&result)) {
        files_ = listing->files;
        used_ = listing->used;
        limit_ = listing->limit;
    } else {
        error_ = std::get<CloudFiles::UploadError>(result).localizedDescription();
    }
    loading_ = false;
}

void CloudHistoryState::copyExpired(const std::string &id) {
    if (copiedID_ == id)
        copiedID_.reset();
}

void CloudHistoryState::removed(const CloudFile &file) {
    std::erase_if(files_, [&](const CloudFile &f) { return f.id == file.id; });
    // A negative size counts as 0 and cannot raise the usage. With 100 used, a size of 300 gives 0
    // and a size of -5 leaves 100.
    used_ = std::max<std::int64_t>(0, used_ - std::max<std::int64_t>(0, file.size));
}

} // namespace pictavo
