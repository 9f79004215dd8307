#pragma once

#include "document/payload/SharedAnnotations.h"

#include <QImage>
#include <QRect>
#include <QTransform>
#include <cstdint>
#include <mutex>
#include <vector>

namespace pictavo {

// The composed layers of knockout groups (a base with the knockouts that erase it) a slider
// drag draws again on every step because they lie over the annotations it writes, while
// nothing in them changed. A layer is kept by the group's shared entries (an entry is never
// written: a written annotation gets a new one), the mapping to device pixels, the painter's
// hints and the device pixels it covers; a pass that does not use a layer drops it. Only a
// group asked for by the pass before as well is worth a whole layer: one the drag writes
// changes on every step, and is composed where the step repaints it alone. What else
// a group's pixels depend on (the view, the framing) is the owner's to watch: it clears the
// cache when that changes. Locked: the bands of one repaint share it; the owner ends the pass
// once all of them are done.
class KnockoutLayerCache {
public:
    struct Key {
        std::vector<SharedAnnotations::Entry> members; // the base first
        QTransform toDevice;
        QRect area; // device pixels
        int hints = 0;
        bool operator==(const Key &other) const;
    };

    // All the layers kept hold at most this many pixels (96 MB): past it a group is composed
    // for its pass alone, as without the cache.
    static constexpr long long maxPixels = 24'000'000;

    // The layer kept for `key`, marked as used by this pass; a null image when none is. The
    // key counts as asked for by this pass either way.
    QImage find(const Key &key);
    // Whether the pass before this one asked for `key` too: the group stayed as it was.
    bool askedLastPass(const Key &key) const;
    // Keeps `layer` for `key` unless it would take the layers kept past maxPixels, or one is
    // kept for `key` already (another band made it meanwhile).
    bool keep(Key key, QImage layer);
    // Ends a pass: the layers it did not use are dropped.
    void endPass();
    void clear();
    std::size_t size() const;
    // Layers made to be kept since the canvas was made, for tests.
    std::int64_t made() const;

private:
    struct Kept {
        Key key;
        QImage layer;
        bool used = true;
    };
    std::vector<Kept> kept_;
    std::vector<Key> asked_, askedBefore_; // by this pass, by the one before it
    long long pixels_ = 0;
    std::int64_t made_ = 0;
    mutable std::mutex mutex_;
};

} // namespace pictavo
