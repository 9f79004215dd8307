#pragma once

#include "document/presets/FramingPreset.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// The framing presets in the standard user defaults: fixed built-ins and the user's own presets,
// the names of hidden built-ins, the arranged order, the default preset and the framing of the
// capture last left. Two independent scopes: screenshots, and blank canvases while `blankScope`
// is on (every key then ends in "Blank" and the blank-canvas built-ins replace the normal ones).
// Names compare by canonical equivalence. Nothing is cached; main thread only.
class PresetStore {
public:
    // The scope of every window at once: the editor sets it for the capture it shows.
    static inline bool blankScope = false;

    // `name` with the scope's suffix.
    static std::string key(std::string_view name);

    // The user's presets in stored order. A preset that does not read is skipped (and kept aside
    // by the next save, see StoredList).
    static std::vector<FramingPreset> custom();
    // Replaces the user's presets. False, with nothing stored, when a preset cannot be encoded.
    static bool saveCustom(const std::vector<FramingPreset> &list);

    // Names of hidden built-ins, each once.
    static std::vector<QString> hidden();
    static void hide(const QString &name);

    // The names in the order the user arranged; [] when none.
    static std::vector<QString> order();
    static void setOrder(const std::vector<QString> &names);

    static std::optional<QString> defaultName();
    // Stores the default name, or removes it for nothing.
    static void setDefaultName(const std::optional<QString> &name);

    // A built-in of the current scope, hidden or not, has that name.
    static bool isBuiltin(const QString &name);
    // The first user preset of that name, else the built-in of that name (hidden ones too).
    static std::optional<FramingPreset> find(const QString &name);
    // Replaces the first user preset of the same name, or appends the preset; then saves.
    static bool update(const FramingPreset &preset);
    // Removes every user preset of that name (never a built-in) and clears the default when it
    // names it.
    static void remove(const QString &name);

    // The presets as shown: visible built-ins (each replaced by the first user preset of its
    // name), then the other user presets, then sorted stably by the arranged order.
    static std::vector<FramingPreset> all();

    // The framing of the capture last left.
    static std::optional<FramingPreset> last();
    static bool setLast(const FramingPreset &preset);

    static std::vector<FramingPreset> normalBuiltins();
    static std::vector<FramingPreset> blankBuiltins();
    // The built-ins of the current scope.
    static std::vector<FramingPreset> builtins();
};

} // namespace pictavo
