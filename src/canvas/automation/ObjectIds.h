#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pictavo {

class CanvasDocument;

// Stable object ids of a canvas's annotations, through which control clients address an
// annotation across insertions and deletions. An id is given out on first request from this
// canvas's counter and lives in the annotation's identity box, so it survives moves in the list
// and undo; a copy that still shares its box with an earlier annotation gets a box of its own
// first, so two annotations never answer to one id.
class ObjectIds {
public:
    explicit ObjectIds(CanvasDocument &document) : doc_(document) {}

    // The id of the annotation at `index`, assigning one when it has none; 0 outside the list.
    std::int64_t debugUID(std::int64_t index);
    // The index of the first annotation holding `uid`; none for ids below 1 or unknown ones.
    std::optional<std::int64_t> debugIndex(std::int64_t uid) const;

    // Gives annotation `index` an identity box of its own when it shares one with an earlier
    // annotation (or has none); the earlier holder keeps the box. `index` must be in the list.
    static void ensureOwnIdentity(CanvasDocument &document, std::size_t index);

private:
    CanvasDocument &doc_;
    std::int64_t nextMCPUID_ = 1;
};

} // namespace pictavo
