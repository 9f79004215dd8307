#pragma once

#include "document/presets/PresetRef.h"

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace pictavo {

// A row of style presets kept in the standard user defaults: fixed built-ins followed by the
// user's own styles. Deleting a saved style removes it; deleting a built-in hides it for good.
// Nothing is cached: every operation reads the store afresh and every change is written at once.
// Main thread. `ShapeStyleStore` and `LineStyleStore` are the two rows.
// How many saved lists (of either row) this thread has written so far: checks that a change
// writes its row once, whatever number it was given, read it before and after.
std::uint64_t styleListSavesOnThisThread();

template <class Style> class StyleStore {
public:
    using Ref = PresetRef;
    using Entry = PresetEntry<Style>;

    // The key of the saved list (JSON text) and of the hidden built-in indices.
    static std::string_view customKey();
    static std::string_view hiddenKey();

    // The constant built-ins, built anew on each call.
    static std::vector<Style> builtins();
    // Indices of hidden built-ins; none when any stored element is no integer.
    static std::set<std::int64_t> hiddenBuiltins();
    // The saved styles, oldest first. An element that does not read is skipped (and kept aside
    // by the next save, see StoredList).
    static std::vector<Style> custom();
    // Replaces the saved list (an empty list is stored as []). False, with nothing stored, when
    // a style holds a non-finite number.
    static bool saveCustom(const std::vector<Style> &list);
    // Visible built-ins in order, then every saved style.
    static std::vector<Entry> visible();
    // The styles of `visible()`, same positions.
    static std::vector<Style> all();
    // Deletes a saved style by its index in the saved list; nothing for an index outside it.
    static void removeCustom(std::int64_t at);
    // Adds a built-in index to the hidden set (no range check).
    static void hideBuiltin(std::int64_t index);
    // Deletes the preset at a position of `visible()`; nothing for a position outside it.
    static void removeVisible(std::int64_t position);
};

} // namespace pictavo
