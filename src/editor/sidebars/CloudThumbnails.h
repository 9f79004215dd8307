#pragma once

#include "cloud/CloudFile.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pictavo {

class CloudFileRowView;

// The cloud rows' thumbnails, shared by every editor window: a cache of downscaled images
// (within 112 × 84) bounded by their pixel bytes, the least recently used leaving first, and the
// loads that fill it — at most four at a time, rows in view first, each file fetched once however
// many rows wait for it. A row that went away meanwhile is skipped. Main thread only.
class CloudThumbnails {
public:
    static constexpr std::size_t byteBudget = 64u << 20;
    static constexpr int concurrentLoads = 4;
    static constexpr int maxWidth = 112;
    static constexpr int maxHeight = 84;

    struct Hooks {
        // Fetches the bytes a thumbnail is made from: the service's thumbnail of a movie, the
        // whole file of an image. `done` runs on the main thread (none on any failure).
        // Empty: the cloud file API.
        std::function<void(const CloudFile &, std::function<void(std::optional<std::string>)>)>
            fetch;
        // Decodes and downscales; empty: on a worker thread.
        std::function<void(std::string bytes, std::function<void(QImage)> done)> decode;
    };
    static Hooks &hooks();
    static CloudThumbnails &shared();

    // The cache.
    std::optional<QImage> find(const std::string &id);
    void insert(const std::string &id, QImage image);
    void remove(const std::string &id);
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return entries_.size(); }

    // Puts the file's thumbnail on the row: at once from the cache, else after a load. Files that
    // are neither images nor movies keep their placeholder and start nothing.
    void request(const CloudFile &file, CloudFileRowView *row);
    // Loads running and waiting; loads started since the process began.
    int running() const { return running_; }
    std::size_t waiting() const { return queue_.size(); }
    int started() const { return started_; }

    // The image's thumbnail: scaled by min(112 / w, 84 / h, 1), each side at least 1.
    static QImage downscale(const QImage &image);
    static bool wantsThumbnail(const CloudFile &file);

private:
    struct Waiting {
        CloudFile file;
        std::vector<QPointer<CloudFileRowView>> rows;
    };
    void pump();
    void finished(const std::string &id, QImage image);
    using Queue = std::list<Waiting>;
    Queue::iterator pick();

    using Order = std::list<std::string>;
    struct Entry {
        QImage image;
        Order::iterator place;
    };
    Order order_; // most recent first
    std::unordered_map<std::string, Entry> entries_;
    std::size_t bytes_ = 0;

    // Waiting loads in the order asked, and each by its file id (a rebuild of a thousand rows
    // asks again for every one still waiting).
    Queue queue_;
    std::unordered_map<std::string, Queue::iterator> queued_;
    std::map<std::string, std::vector<QPointer<CloudFileRowView>>> inFlight_;
    int running_ = 0;
    int started_ = 0;
    bool pumpScheduled_ = false;
};

} // namespace pictavo
