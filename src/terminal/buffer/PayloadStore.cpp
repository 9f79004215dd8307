/*
 * Hands out cyclic codes for payload texts and frees them singly or by a sweep against a live set.
 */
#include "terminal/buffer/PayloadStore.h"

namespace pictavo::term {

std::optional<TinyAtom> PayloadStore::lookup(std::string value) {
    ++lookupsSinceCollection;
    // This check also guarantees that the search below ends, since at least one code is free.
    if (map.size() >= static_cast<std::size_t>(maxCode))
        return std::nullopt;
    std::int64_t next = lastUsed;
    do {
        // Wraps to 1, so 0 stays reserved for "no payload", as target() expects.
        next = next >= maxCode ? 1 : next + 1;
    } while (map.count(static_cast<std::uint16_t>(next)) != 0);
    map.emplace(static_cast<std::uint16_t>(next), std::move(value));
    lastUsed = next;
    return TinyAtom{static_cast<std::uint16_t>(next)};
}

void PayloadStore::release(std::uint16_t code) {
    map.erase(code);
}

std::optional<std::string> PayloadStore::target(TinyAtom atom) const {
    if (atom.code == 0)
        return std::nullopt;
    const auto it = map.find(atom.code);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

std::size_t PayloadStore::collect(const PayloadLiveSet &live) {
    std::size_t removed = 0;
    for (auto it = map.begin(); it != map.end();) {
        if (!live.test(it->first)) {
            it = map.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    // Resetting both marks makes needsCollection() false until another code is handed out.
    lastCollected = lastUsed;
    lookupsSinceCollection = 0;
    return removed;
}

} // namespace pictavo::term
