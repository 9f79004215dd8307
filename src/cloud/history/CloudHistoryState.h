#pragma once

#include "cloud/CloudFiles.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// What the cloud history window shows, without the window: the files of the last good listing in
// the service's order, the storage figures, whether a listing is under way, the last failure and
// which row's link was copied a moment ago. Main thread.
class CloudHistoryState {
public:
    // What the content area shows, in this order of precedence.
    enum class Content { loading, error, list, empty };

    const std::vector<CloudFile> &files() const { return files_; }
    std::int64_t used() const { return used_; }
    std::int64_t limit() const { return limit_; }
    bool loading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const std::optional<std::string> &copiedID() const { return copiedID_; }

    Content content() const;
    // "使用量: 1.0 MB / 1.00 GB" in the user's language; empty while the limit is below 1.
    QString usageText() const;

    void beginLoad();
    // A failed listing keeps the files and figures of the last good one.
    void finishLoad(const CloudFiles::Result<CloudFiles::Listing> &result);
    void copied(const std::string &id) { copiedID_ = id; }
    // The copy mark's time is up: cleared only when it still marks `id` (a later copy moved it).
    void copyExpired(const std::string &id);
    // The service deleted `file`: its rows go, and the usage drops by its size, never below 0.
    void removed(const CloudFile &file);
    void failed(const QString &description) { error_ = description; }

private:
    std::vector<CloudFile> files_;
    std::int64_t used_ = 0;
    std::int64_t limit_ = 0;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<std::string> copiedID_;
};

} // namespace pictavo
