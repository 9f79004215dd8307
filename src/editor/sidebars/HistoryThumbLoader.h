#pragma once

#include "editor/sidebars/HistoryThumbnail.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <vector>

namespace pictavo {

// Decodes the thumbnails of library files off the main thread and brings them back to it. A
// file whose key the shared cache holds is not decoded again. Each result lands in the shared
// cache (a failed one caches nothing) and is reported, but only while the load is the loader's
// current one: a newer load makes the older one's results void.
class HistoryThumbLoader : public QObject {
public:
    struct Result {
        std::filesystem::path file;
        QString key;
        std::optional<HistoryThumbnail> thumbnail;
    };

    explicit HistoryThumbLoader(QObject *parent = nullptr) : QObject(parent) {}

    // Starts a load; `done` runs on the main thread with every file's result, in file order.
    void load(const std::vector<std::filesystem::path> &files, int maxPixel,
              std::function<void(const std::vector<Result> &)> done);
    std::uint64_t generation() const { return generation_; }

private:
    std::uint64_t generation_ = 0;
};

} // namespace pictavo
