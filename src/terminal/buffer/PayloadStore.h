#pragma once

#include "terminal/buffer/CharData.h"

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace pictavo::term {

// The payload codes still referenced by cells, gathered before a collection.
using PayloadLiveSet = std::bitset<0x10000>;

// Payloads (hyperlink texts) kept beside the cells under 16-bit codes, so that a cell stays a
// fixed-size record of plain words. No lock: the emulator's store is used under the host lock.
//
// Codes run 1...65534 and are handed out in a cycle: after the last code the search continues
// from 1, passing over codes still in use. A code therefore comes back only after a collection
// freed it, and a terminal that has shown any number of links over its life keeps getting codes
// as long as fewer than 65,534 are alive at once.
class PayloadStore {
public:
    static constexpr std::int64_t maxCode = 0xFFFE;

    std::unordered_map<std::uint16_t, std::string> map;
    // The last code handed out; 0 before the first.
    std::int64_t lastUsed = 0;
    // `lastUsed` as it stood at the last collection; equal to it when nothing was handed out since.
    std::int64_t lastCollected = 0;
    // Lookups, whether they found a free code or not, since the last collection.
    std::int64_t lookupsSinceCollection = 0;

    // How many lookups must pass between two collections made because the store was full. A
    // store held full by live links would otherwise be swept at every new link; this way a sweep
    // costs each link a small share of it.
    static constexpr std::int64_t collectionInterval = 1024;

    // Stores the value under a free code (never searching for an equal value); nothing when all
    // 65,534 codes are in use.
    std::optional<TinyAtom> lookup(std::string value);
    void release(std::uint16_t code);
    std::optional<std::string> target(TinyAtom atom) const;

    // Whether codes were handed out since the last collection.
    bool needsCollection() const { return lastUsed != lastCollected; }
    // Whether a full store is worth a collection now: codes were handed out since the last one,
    // and enough lookups came since to pay for the sweep.
    bool collectionDue() const {
        return needsCollection() && lookupsSinceCollection >= collectionInterval;
    }
    // Removes every entry whose code is not in `live`; returns how many were removed.
    std::size_t collect(const PayloadLiveSet &live);
};

} // namespace pictavo::term
