#pragma once

#include <QPainterPath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;

// Clip masks: an annotation clipped to another's outline, which may be clipped in turn.
namespace ClipMaskChain {

// At most this many outlines are followed, so a cycle of masks ends.
inline constexpr int maxDepth = 64;

// The mask's outline in document coordinates, or nothing when it has none (too small a box, an
// empty text or shape outline). Text masks use their glyph outlines; shape tools their shape;
// every other tool its box.
std::optional<QPainterPath> worldPath(const Annotation &mask);

// The masks of one list by their maskUID, found in one walk over it: a pass that draws many
// clipped annotations looks each mask up rather than scanning the list for it every time. It
// refers to `list`, which must outlive it unchanged. Mask outlines are worked out once each.
class MaskIndex {
public:
    explicit MaskIndex(const std::vector<Annotation> &list);

    // The first annotation in list order whose maskUID is `uid`, or null.
    const Annotation *mask(std::int64_t uid) const;
    // Whether some annotation of the list is clipped by the mask `uid` (its clipMaskUID).
    bool clipsAny(std::int64_t uid) const { return uid != 0 && clipping_.count(uid) != 0; }
    // worldPath of the mask `uid` (an empty path for a mask without an outline), worked out on
    // first use.
    const QPainterPath &outline(std::int64_t uid) const;
    // Mask look-ups answered so far (each step of a chain is one).
    std::size_t lookups() const { return lookups_; }
    // The list entries the indexes made on this thread have walked so far: checks that a pass
    // indexes its list once rather than once per clipped annotation, read it before and after.
    static std::uint64_t entriesIndexedOnThisThread();

private:
    const std::vector<Annotation> &list_;
    std::unordered_map<std::int64_t, std::size_t> first_; // maskUID -> first index
    std::unordered_set<std::int64_t> clipping_;           // clipMaskUIDs in use
    mutable std::unordered_map<std::int64_t, QPainterPath> outlines_;
    mutable std::size_t lookups_ = 0;
};

// The outlines clipping `a`: its own mask first, then that mask's mask, and so on, the first
// annotation in list order with the wanted maskUID each time. An empty path in the list stands
// for a mask without an outline and clips everything away.
std::vector<QPainterPath> chainPaths(const Annotation &a, const MaskIndex &masks);
// The same for one annotation alone; a pass over many builds one MaskIndex instead.
std::vector<QPainterPath> chainPaths(const Annotation &a, const std::vector<Annotation> &list);

// Intersects the painter's clip with every path in order; an empty path clips to nothing.
void apply(QPainter &p, const std::vector<QPainterPath> &paths);

} // namespace ClipMaskChain
} // namespace pictavo
