#pragma once

#include "document/Annotation.h"
#include "document/Tool.h"
#include "document/presets/PresetRef.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pictavo {

// The style presets of each drawing tool: the tool's built-ins (AnnoPresetBuiltins) followed by
// the presets the user saved. A preset is a whole annotation whose `trackName` is its name. Per
// tool the store keeps, in the standard user defaults, the saved list ("PictavoAnnoPresets_" +
// tool code, JSON text) and the removed built-ins ("PictavoAnnoPresetsHidden_" + tool code,
// indices). Nothing is cached; main thread.
namespace AnnoPresetStore {

using Ref = PresetRef;
using Entry = PresetEntry<Annotation>;

std::string customKey(Tool t);
std::string hiddenKey(Tool t);

// The saved presets; an element that does not read is skipped (and kept aside by the next save).
std::vector<Annotation> custom(Tool t);
// Replaces the saved list. False, with nothing stored, when a preset cannot be encoded.
bool saveCustom(const std::vector<Annotation> &list, Tool t);
std::set<std::int64_t> hiddenBuiltins(Tool t);
void hideBuiltin(std::int64_t index, Tool t);

// Built-ins not hidden, in order, then every saved preset.
std::vector<Entry> visible(Tool t);

// The display name: the preset's `trackName`, else the localised "プリセット %d" with the saved
// index + 1 for a saved preset, or the localised "プリセット" for a built-in.
QString name(const Entry &entry);

// The visible preset whose display name (not localised) equals `named`, else the first whose
// display name starts with it; nothing for an empty name.
std::optional<Annotation> find(const QString &named, Tool t);

// Renames the preset at a visible position. A renamed built-in is hidden and its renamed copy
// appended to the saved list. Nothing for a position outside the row.
void rename(std::int64_t position, const QString &to, Tool t);
// Deletes a saved preset by its saved index; nothing when out of range.
void removeCustom(std::int64_t at, Tool t);
// Deletes a saved preset or hides a built-in, by visible position; nothing when out of range.
void removeVisible(std::int64_t position, Tool t);

} // namespace AnnoPresetStore

} // namespace pictavo
