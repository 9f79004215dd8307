#pragma once

#include "document/payload/SharedAnnotations.h"

#include <QRectF>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace pictavo {

// PaintReach::of per shared annotation entry, worked out once per entry: an entry is never
// written (a written annotation gets a new one), so its reach holds as long as it lives. The
// cache holds the entries it answered for, so an address is never reused while it is a key.
// Locked: the bands of one repaint share it (an entry once answered stays where it is until
// keepOnly, which runs between paints).
class PaintReachCache {
public:
    const std::optional<QRectF> &of(const SharedAnnotations::Entry &entry);
    // Forgets the entries that are in neither list once there are many more of them than the
    // lists hold (a long drag writes new entries on every step).
    void keepOnly(const SharedAnnotations &shown, const SharedAnnotations &current);
    std::size_t size() const;
    std::int64_t computed() const; // reaches worked out, for tests

private:
    struct Known {
        SharedAnnotations::Entry entry;
        std::optional<QRectF> reach;
    };
    std::unordered_map<const Annotation *, Known> reaches_;
    std::int64_t computed_ = 0;
    mutable std::mutex mutex_;
};

} // namespace pictavo
