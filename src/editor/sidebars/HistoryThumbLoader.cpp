/*
 * Takes a list through three stages: cache lookups on the main thread, decoding behind it, then a
 * queued call back that fills the cache and reports. The shared result vector passes from stage to
 * stage and is never touched by two at once.
 */
#include "editor/sidebars/HistoryThumbLoader.h"

#include "editor/sidebars/HistoryThumbCache.h"
#include "platform/NiceThreads.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

namespace pictavo {

void HistoryThumbLoader::load(const std::vector<std::filesystem::path> &files, int maxPixel,
                              std::function<void(const std::vector<Result> &)> done) {
    const std::uint64_t generation = ++generation_;
    // The keys and the cached thumbnails are read now, on the main thread.
    auto work = std::make_shared<std::vector<Result>>();
    for (const auto &file : files) {
        // An unreadable modification time leaves the key empty. Such a file is neither decoded nor
        // cached, yet stays in the list without a thumbnail.
        Result r{file, HistoryThumbCache::key(file).value_or(QString()), std::nullopt};
        if (const HistoryThumbnail *cached = HistoryThumbCache::shared().find(r.key))
            r.thumbnail = *cached;
        work->push_back(std::move(r));
    }
    QPointer<HistoryThumbLoader> self(this);
    // Decoding runs below the main thread, as the sidebar's own listing does.
    NiceThreads::behindMain([self, work, maxPixel, generation, done] {
        for (Result &r : *work)
            if (!r.thumbnail && !r.key.isEmpty())
                r.thumbnail = HistoryThumbnails::decodeHistoryThumbnail(r.file, maxPixel);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, work, generation, done] {
                // Checked on the main thread, where the counter changes, so a superseded load
                // neither caches nor calls done.
                if (!self || self->generation_ != generation)
                    return;
                for (const Result &r : *work)
                    if (r.thumbnail && !r.key.isEmpty())
                        HistoryThumbCache::shared().insert(r.key, *r.thumbnail);
                if (done)
                    done(*work);
            },
            Qt::QueuedConnection);
    });
}

} // namespace pictavo
