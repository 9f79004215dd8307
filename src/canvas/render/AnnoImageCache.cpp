/*
 * Turns encoded picture bytes into premultiplied bitmaps and keeps them in a list ordered by use,
 * with a hash index of list iterators. image() answers from the index, joins a decode that another
 * thread has registered as pending, or decodes the bytes itself outside the mutex and then
 * publishes the result. Both maps are keyed by views that own no bytes, so whatever a view points
 * at has to outlive its map entry.
 */
#include "canvas/render/AnnoImageCache.h"

#include "platform/PngPlainDecode.h"

#include <QBuffer>
#include <QImageReader>

namespace pictavo {

namespace {

QImage decode(const QByteArray &bytes) {
    constexpr auto limit = std::uint64_t(AnnoImageCache::maxPixels);
    if (std::optional<QImage> plain = PngPlainDecode::decode(
            std::string_view(bytes.constData(), std::size_t(bytes.size())), limit, limit))
        return plain->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Multiplied in 64 bits, so that large sides cannot overflow the check.
    if (!size.isValid() || qint64(size.width()) * size.height() > AnnoImageCache::maxPixels)
        return {};
    // The limit is in megabytes: 160,000,000 bytes divide to 152, and the added one covers the
    // remainder cut off.
    reader.setAllocationLimit(int(AnnoImageCache::maxPixels * 4 / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage AnnoImageCache::image(const QByteArray &encoded) {
    std::promise<QImage> promise;
    std::shared_future<QImage> decodingElsewhere;
    {
        const std::lock_guard lock(mutex_);
        if (const auto it = index_.find(view(encoded)); it != index_.end()) {
            // Splicing moves the node without copying it, so the iterator held by the index stays
            // valid.
            entries_.splice(entries_.begin(), entries_, it->second);
            return it->second->image;
        }
        if (const auto it = pending_.find(view(encoded)); it != pending_.end()) {
            decodingElsewhere = it->second;
        } else {
            pending_.emplace(view(encoded), promise.get_future().share());
            ++decodes_;
        }
    }
    if (decodingElsewhere.valid())
        return decodingElsewhere.get();
    // Decoded unlocked: the bands of a repaint that need other pictures go on meanwhile.
    QImage decoded;
    try {
        decoded = decode(encoded);
    } catch (...) {
        {
            // The pending view is removed while the caller's bytes still exist. Waiters then get a
            // null image, while the exception goes on to this caller.
            const std::lock_guard lock(mutex_);
            pending_.erase(view(encoded));
        }
        promise.set_value(QImage());
        throw;
    }
    {
        const std::lock_guard lock(mutex_);
        pending_.erase(view(encoded));
        if (!decoded.isNull())
            insert(encoded, decoded);
    }
    promise.set_value(decoded);
    return decoded;
}

void AnnoImageCache::insert(const QByteArray &encoded, const QImage &decoded) {
    const std::int64_t cost = decoded.sizeInBytes();
    entries_.push_front(Entry{encoded, decoded, cost});
    // The view is taken from the stored key, not from the argument, whose bytes may go once the
    // caller returns.
    index_.emplace(view(entries_.front().key), entries_.begin());
    total_ += cost;
    // The newest picture stays even when it alone passes the limit. At the default limit, three
    // pictures of 160,000,000 bytes fit and a fourth drops the oldest.
    while (total_ > limit_ && entries_.size() > 1) {
        const Entry &last = entries_.back();
        total_ -= last.cost;
        index_.erase(view(last.key));
        entries_.pop_back();
    }
}

void AnnoImageCache::adopt(const QByteArray &encoded, const QImage &decoded) {
    if (decoded.isNull() || qint64(decoded.width()) * decoded.height() > maxPixels)
        return;
    // Drawn as a decoded picture would be.
    const QImage picture = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const std::lock_guard lock(mutex_);
    if (index_.count(view(encoded)) == 0)
        insert(encoded, picture);
}

bool AnnoImageCache::contains(const QByteArray &encoded) const {
    const std::lock_guard lock(mutex_);
    return index_.count(view(encoded)) != 0;
}

std::int64_t AnnoImageCache::totalCost() const {
    const std::lock_guard lock(mutex_);
    return total_;
}

std::size_t AnnoImageCache::decodes() const {
    const std::lock_guard lock(mutex_);
    return decodes_;
}

std::size_t AnnoImageCache::count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

void AnnoImageCache::remove(const QByteArray &encoded) {
    const std::lock_guard lock(mutex_);
    const auto it = index_.find(view(encoded));
    if (it == index_.end())
        return;
    const List::iterator entry = it->second;
    total_ -= entry->cost;
    // The index goes first, since its key views bytes held by the list entry.
    index_.erase(it);
    entries_.erase(entry);
}

} // namespace pictavo
