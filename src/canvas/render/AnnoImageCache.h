#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <future>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace pictavo {

// Decoded image-object pictures, keyed by their encoded bytes, least recently used dropped
// first. The cost of an entry is the decoded bitmap's pixel bytes, so the limit bounds the
// memory the pictures really take whatever their point size. Locked: the bands of one repaint
// share it (an export makes its own).
class AnnoImageCache {
public:
    static constexpr std::int64_t defaultCostLimit = 536'870'912;
    // Larger pictures are refused before they are decoded.
    static constexpr std::int64_t maxPixels = 40'000'000;

    explicit AnnoImageCache(std::int64_t costLimit = defaultCostLimit) : limit_(costLimit) {}

    // The decoded picture, or a null image when the bytes do not decode within the limits.
    QImage image(const QByteArray &encoded);
    bool contains(const QByteArray &encoded) const;
    // Keeps `decoded` as the picture of `encoded` when the caller has just made the bytes from
    // it: the next drawing finds it without decoding them again. A picture kept already stays.
    void adopt(const QByteArray &encoded, const QImage &decoded);
    // Forgets the picture of `encoded` (a linked object's picture was replaced).
    void remove(const QByteArray &encoded);
    std::int64_t totalCost() const;
    std::size_t count() const;
    // How many times bytes were decoded (a picture asked for by several bands at once is
    // decoded once).
    std::size_t decodes() const;

private:
    struct Entry {
        QByteArray key;
        QImage image;
        std::int64_t cost;
    };
    using List = std::list<Entry>;
    // Keeps a decoded picture, dropping the least recently used past the limit. Locked by the
    // caller.
    void insert(const QByteArray &encoded, const QImage &decoded);
    static std::string_view view(const QByteArray &b) {
        return {b.constData(), std::size_t(b.size())};
    }

    std::int64_t limit_;
    std::int64_t total_ = 0;
    List entries_; // most recent first
    std::unordered_map<std::string_view, List::iterator> index_;
    // Pictures being decoded, keyed on the decoding caller's bytes (alive until it is done);
    // a second caller waits for that result instead of decoding the same bytes again.
    std::unordered_map<std::string_view, std::shared_future<QImage>> pending_;
    std::size_t decodes_ = 0;
    mutable std::mutex mutex_;
};

} // namespace pictavo
