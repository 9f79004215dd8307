#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>
#include <limits>
#include <list>
#include <mutex>
#include <unordered_map>
#include <vector>

class QColor;
class QPainter;
class QPainterPath;
class QPen;

namespace pictavo {

// The pixels of single solid fills and strokes, kept so that an operation drawn again with the
// same path, paint and mapping (an annotation left as it was while another one changes) is
// shown from them instead of being stroked and rasterised again.
//
// Exact, not approximate: one antialiased solid fill with SourceOver onto premultiplied ARGB
// writes s + (1 - alpha(s)) x dest into each pixel it covers, s being the colour at its coverage
// and opacity. The same fill into a transparent image leaves s, and that image drawn 1:1 with
// SourceOver at a whole-pixel offset writes the same s + (1 - alpha(s)) x dest, byte for byte.
// The rasteriser's coverage does not change under a whole-pixel translation, so an entry is
// keyed on the mapping's linear part and the fraction of its translation only. It holds where
// every pixel gets its coverage from the operation alone: the painter's clip must be made of
// whole pixels (rects and regions, as the canvas's passes use), never an antialiased path. One
// picture per operation: several operations composed into one picture would round differently.
//
// Only for painters on a premultiplied ARGB image at one pixel per device pixel, antialiased,
// SourceOver, affine, solid colour; anything else, and operations reaching above or left of the
// image's origin (the rasteriser rounds negative half steps the other way) or wider than
// `maxSide`, is drawn directly. A picture is kept when its operation shows at two revisions of
// the drawing in a row (the annotation did not change with the last edit): one that changes
// with every edit (an annotation being edited) never pays for a picture, however many bands of
// a repaint draw it, nor does one that comes back to an earlier look (a slider dragged back).
// Least recently used pictures leave first beyond `maxBytes`. Locked: the bands of one repaint
// share it.
class FillRasterCache {
public:
    static constexpr std::int64_t maxBytes = std::int64_t(48) << 20;
    static constexpr int maxSide = 4096; // device pixels
    // How many operations without a picture are remembered before the list starts again.
    static constexpr std::size_t maxSightings = 8192;

    // Hashes an operation's key; the default mixes every word. A test may give one that
    // collides, so that only the full comparison of keys tells operations apart.
    using Hash = std::uint64_t (*)(const std::vector<double> &key);
    explicit FillRasterCache(Hash hash = nullptr);

    // The revision of what the operations from here on draw (the document's edit revision).
    void setRevision(std::int64_t revision);

    // As p.fillPath(path, colour) and p.strokePath(path, pen).
    void fillPath(QPainter &p, const QPainterPath &path, const QColor &colour);
    void strokePath(QPainter &p, const QPainterPath &path, const QPen &pen);

    void clear();
    std::size_t size() const;
    std::int64_t bytes() const;
    std::uint64_t hits() const; // operations shown from a kept picture
    std::uint64_t kept() const; // pictures made

private:
    struct Entry {
        std::vector<double> key;
        std::uint64_t hash = 0;
        QImage pixels;  // the operation alone over transparent; null when it drew nothing
        QPoint offset;  // of the pixels from the mapping's whole-pixel translation
        std::int64_t bytes = 0;
    };
    using Order = std::list<Entry>; // most recently used first

    // `pen` null: a fill with `colour`.
    void draw(QPainter &p, const QPainterPath &path, const QPen *pen, const QColor &colour);
    // The entry under `key`, moved to the front; null when there is none.
    const Entry *findLocked(const std::vector<double> &key, std::uint64_t hash);
    void keepLocked(Entry entry);

    Hash hash_;
    Order order_;
    std::unordered_multimap<std::uint64_t, Order::iterator> byHash_;
    // The last revision each operation without a picture was seen at, by the key's hash.
    std::unordered_map<std::uint64_t, std::int64_t> lastSeenAt_;
    std::int64_t revision_ = 0;
    std::int64_t previousRevision_ = std::numeric_limits<std::int64_t>::min();
    std::int64_t bytes_ = 0;
    std::uint64_t hits_ = 0;
    std::uint64_t kept_ = 0;
    mutable std::mutex mutex_;
};

// p.fillPath(path, colour) and p.strokePath(path, pen), through `cache` when there is one.
void fillPathKept(QPainter &p, const QPainterPath &path, const QColor &colour,
                  FillRasterCache *cache);
void strokePathKept(QPainter &p, const QPainterPath &path, const QPen &pen,
                    FillRasterCache *cache);

} // namespace pictavo
