/*
 * Serves cloud rows their small images from a byte-bounded cache and runs the loads that fill it.
 * A request is answered from the cache, joins a load already running or waiting for the same file,
 * or queues a new one; pump() then starts loads while slots are free, and finished() frees the
 * slot, caches the image, hands it to the waiting rows and pumps again. A file id sits in the
 * queue or among the running loads, not in both.
 */
#include "editor/sidebars/CloudThumbnails.h"

#include "cloud/CloudFiles.h"
#include "kit/rows/CloudFileRowView.h"
#include "platform/Dispatch.h"

#include <QTimer>
#include <algorithm>

namespace pictavo {

namespace {
std::size_t pixelBytes(const QImage &image) {
    // The byte count is signed, so it is held at 0 or above before it becomes unsigned; a null
    // image counts as 0.
    return std::size_t(std::max<qsizetype>(image.sizeInBytes(), 0));
}
bool isMovie(const CloudFile &file) {
    return file.contentType.rfind("video", 0) == 0;
}
// A row that went away, or that its list keeps hidden (its file is not in the folder or the
// search shown), waits for nothing.
bool waits(const QPointer<CloudFileRowView> &row) {
    // A row just built and not yet shown is hidden too, but without the explicit flag, so it still
    // counts as waiting.
    return row && !(row->isHidden() && row->testAttribute(Qt::WA_WState_ExplicitShowHide));
}
// A row asking again (a rebuild reuses its rows) is listed once.
void addRow(std::vector<QPointer<CloudFileRowView>> &rows, CloudFileRowView *row) {
    if (std::find(rows.begin(), rows.end(), row) == rows.end())
        rows.push_back(row);
}
} // namespace

CloudThumbnails::Hooks &CloudThumbnails::hooks() {
    static Hooks h;
    return h;
}

CloudThumbnails &CloudThumbnails::shared() {
    static CloudThumbnails instance;
    return instance;
}

std::optional<QImage> CloudThumbnails::find(const std::string &id) {
    auto it = entries_.find(id);
    if (it == entries_.end())
        return std::nullopt;
    // Splicing moves the list node without invalidating its iterator, so the entry's stored place
    // stays right.
    order_.splice(order_.begin(), order_, it->second.place);
    return it->second.image;
}

void CloudThumbnails::insert(const std::string &id, QImage image) {
    // The old image goes first, so its bytes are not counted twice; it goes even when the new one
    // turns out too large to keep.
    remove(id);
    const std::size_t size = pixelBytes(image);
    // An image above the whole budget would push out all the others and then itself.
    if (size > byteBudget)
        return;
    order_.push_front(id);
    entries_.emplace(id, Entry{std::move(image), order_.begin()});
    bytes_ += size;
    // The new image is at the front and fits the budget alone, so eviction from the back ends
    // before reaching it.
    while (bytes_ > byteBudget && !order_.empty())
        remove(order_.back());
}

void CloudThumbnails::remove(const std::string &id) {
    auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    bytes_ -= pixelBytes(it->second.image);
    // The id may refer to the very list node erased here (eviction passes order_.back()), so it is
    // not read after this; the map entry goes by iterator.
    order_.erase(it->second.place);
    entries_.erase(it);
}

bool CloudThumbnails::wantsThumbnail(const CloudFile &file) {
    return file.contentType.rfind("image", 0) == 0 || isMovie(file);
}

QImage CloudThumbnails::downscale(const QImage &image) {
    if (image.isNull())
        return {};
    const double w = std::max(image.width(), 1), h = std::max(image.height(), 1);
    // 4000 × 3000 gives a scale of 0.028 and 112 × 84; 5000 × 10 gives 0.0224 and a height that
    // rounds to 0, raised to 1. The 1.0 keeps small images from growing.
    const double scale = std::min({maxWidth / w, maxHeight / h, 1.0});
    const int tw = std::max(1, int(std::lround(w * scale)));
    const int th = std::max(1, int(std::lround(h * scale)));
    return image.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CloudThumbnails::request(const CloudFile &file, CloudFileRowView *row) {
    if (auto cached = find(file.id)) {
        if (row)
            row->setThumbnail(*cached);
        return;
    }
    if (!wantsThumbnail(file))
        return;
    // The load is already running, so the row only joins those its result will reach.
    if (auto it = inFlight_.find(file.id); it != inFlight_.end()) {
        addRow(it->second, row);
        return;
    }
    if (auto queued = queued_.find(file.id); queued != queued_.end())
        addRow(queued->second->rows, row);
    else
        queued_.emplace(file.id, queue_.insert(queue_.end(), Waiting{file, {row}}));
    // The loads start on the next turn of the event loop: by then the whole rendering has asked
    // and is laid out, so the rows in view can go first.
    if (!pumpScheduled_) {
        // One pump is scheduled however many rows ask in this turn; the flag falls before pump()
        // runs, so later requests can schedule again.
        pumpScheduled_ = true;
        QTimer::singleShot(0, [this] {
            pumpScheduled_ = false;
            pump();
        });
    }
}

// Finds the oldest load with a row in view, else the oldest with a row still waiting, else the
// end.
CloudThumbnails::Queue::iterator CloudThumbnails::pick() {
    auto firstLive = queue_.end();
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        for (const auto &row : it->rows) {
            if (!waits(row))
                continue;
            // A row the user can see now goes first.
            if (row->isVisible() && !row->visibleRegion().isEmpty())
                return it;
            if (firstLive == queue_.end())
                firstLive = it;
        }
    }
    return firstLive;
}

void CloudThumbnails::pump() {
    // Rows that went away (or are kept hidden) take their waits with them.
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (std::none_of(it->rows.begin(), it->rows.end(), waits)) {
            queued_.erase(it->file.id);
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    // Both conditions are read afresh each round, because a hook that answers at once runs
    // finished(), and so pump(), inside this loop.
    while (running_ < concurrentLoads && !queue_.empty()) {
        const auto chosen = pick();
        if (chosen == queue_.end())
            break;
        Waiting next = std::move(*chosen);
        // The id is read from the moved-out copy, and the index entry goes before the queue node
        // it points to.
        queued_.erase(next.file.id);
        queue_.erase(chosen);
        ++running_;
        ++started_;
        const std::string id = next.file.id;
        inFlight_[id] = std::move(next.rows);
        auto decodeThen = [this, id](std::optional<std::string> bytes) {
            if (!bytes) {
                finished(id, {});
                return;
            }
            auto done = [this, id](QImage image) { finished(id, std::move(image)); };
            if (hooks().decode) {
                hooks().decode(std::move(*bytes), done);
                return;
            }
            // Decoding and scaling stay on the worker; the small image alone travels to the main
            // thread, where the cache and the rows may be touched.
            Dispatch::background([bytes = std::move(*bytes), done]() mutable {
                QImage image;
                image.loadFromData(reinterpret_cast<const uchar *>(bytes.data()),
                                   int(bytes.size()));
                QImage small = downscale(image);
                Dispatch::onMain([done, small = std::move(small)] { done(small); });
            });
        };
        if (hooks().fetch) {
            hooks().fetch(next.file, decodeThen);
            continue;
        }
        auto call = isMovie(next.file) ? CloudFiles::downloadThumb(next.file)
                                       : CloudFiles::download(next.file);
        CloudFiles::send<std::string>(std::move(call),
                                      [decodeThen](CloudFiles::Result<std::string> result) {
                                          if (auto *data = std::get_if<std::string>(&result))
                                              decodeThen(std::move(*data));
                                          else
                                              decodeThen(std::nullopt);
                                      });
    }
}

void CloudThumbnails::finished(const std::string &id, QImage image) {
    // A failed load arrives with a null image: its slot is freed but nothing is cached, so a later
    // request for the file loads it again.
    --running_;
    auto rows = std::move(inFlight_[id]);
    inFlight_.erase(id);
    if (!image.isNull()) {
        insert(id, image);
        for (const auto &row : rows)
            if (row)
                row->setThumbnail(image);
    }
    pump();
}

} // namespace pictavo
