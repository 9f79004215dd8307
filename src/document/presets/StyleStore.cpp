/*
 * Carries out the operations of both style rows by forwarding each to a PresetRow made for that
 * call. The row receives the record's keys, built-ins and JSON coding, so the shape and line
 * stores differ only in their specialisations and record types.
 */
#include "document/presets/StyleStore.h"

#include "document/presets/LineStyleStore.h"
#include "document/presets/PresetRow.h"
#include "document/presets/ShapeStyleStore.h"
#include "platform/Defaults.h"

namespace pictavo {

namespace {
// One counter per thread, shared by both rows and raised only in saveCustom.
thread_local std::uint64_t savesHere = 0;

// Nothing is held between calls, so no row object can go stale when the defaults change elsewhere.
template <class Style> PresetRow<Style> row() {
    return PresetRow<Style>(
        Defaults::standard(), std::string(StyleStore<Style>::customKey()),
        std::string(StyleStore<Style>::hiddenKey()), StyleStore<Style>::builtins(),
        [](const nlohmann::json &v) { return Style::fromJson(v); },
        [](const Style &s) { return s.toJson(); });
}
} // namespace

template <class Style> std::set<std::int64_t> StyleStore<Style>::hiddenBuiltins() {
    return row<Style>().hiddenBuiltins();
}

template <class Style> std::vector<Style> StyleStore<Style>::custom() {
    return row<Style>().custom();
}

std::uint64_t styleListSavesOnThisThread() {
    return savesHere;
}

template <class Style> bool StyleStore<Style>::saveCustom(const std::vector<Style> &list) {
    ++savesHere;
    return row<Style>().saveCustom(list);
}

template <class Style> std::vector<PresetEntry<Style>> StyleStore<Style>::visible() {
    return row<Style>().visible();
}

template <class Style> std::vector<Style> StyleStore<Style>::all() {
    // The entries belong to a temporary list, so their styles can be moved out.
    std::vector<Style> out;
    for (auto &entry : visible())
        out.push_back(std::move(entry.style));
    return out;
}

template <class Style> void StyleStore<Style>::removeCustom(std::int64_t at) {
    row<Style>().removeCustom(at);
}

template <class Style> void StyleStore<Style>::hideBuiltin(std::int64_t index) {
    row<Style>().hideBuiltin(index);
}

template <class Style> void StyleStore<Style>::removeVisible(std::int64_t position) {
    row<Style>().removeVisible(position);
}

// The member templates are defined in this source file, so a further style record needs its own
// instantiation line here to link.
template class StyleStore<ShapeStyle>;
template class StyleStore<LineStyle>;

} // namespace pictavo
