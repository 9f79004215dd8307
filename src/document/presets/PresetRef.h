#pragma once

#include <cstdint>

namespace pictavo {

// Where a preset of a row comes from: an index into the row's built-in list or into the user's
// saved list. Indices are positions in their own lists, never in the row shown to the user.
struct PresetRef {
    enum class Kind { builtin, custom };

    Kind kind = Kind::builtin;
    std::int64_t index = 0;

    static PresetRef builtin(std::int64_t i) { return {Kind::builtin, i}; }
    static PresetRef custom(std::int64_t i) { return {Kind::custom, i}; }
    bool isBuiltin() const { return kind == Kind::builtin; }

    bool operator==(const PresetRef &) const = default;
};

// One preset of a row as shown: the value and where it comes from.
template <class T> struct PresetEntry {
    T style;
    PresetRef ref;
};

} // namespace pictavo
