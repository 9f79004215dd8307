#pragma once

#include "editor/framing/FramingPresetState.h"

#include <QString>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasView;
class FramingInspector;
struct FramingPreset;

// The editor's framing preset commands over the preset store of the scope in force: apply,
// turn off, rename, reorder, update, discard, duplicate, set the default, delete and save new.
// They move the current preset (EditorState's currentPresetName and presetModified) through
// presetTransition, record undo steps on the canvas and show the toasts. Questions are asked by
// the caller (the card menu, the bar): the commands run once answered. Main thread only.
class FramingPresetCommands {
public:
    struct Hooks {
        // The preset list changed: the grid is rebuilt and the bar refreshed.
        std::function<void()> presetsChanged;
        // Only the current preset changed: the bar and the cards' marks follow.
        std::function<void()> selectionChanged;
        // Inline renames in progress are committed before a command runs.
        std::function<void()> endRenames;
        // Typing goes back to the canvas after an apply.
        std::function<void()> focusCanvas;
    };

    FramingPresetCommands(FramingInspector &inspector, Hooks hooks);

    PresetState state() const;

    // Applies the preset in one undo step (dropped when nothing changed) and makes it current;
    // on the current preset that is not modified it turns the preset off instead.
    void applyPresetByName(const QString &name);
    // The preset at that position of the list (a digit key); past the end nothing.
    void applyPresetByIndex(int index);
    // The plain framing; no preset is current.
    void deselectPreset();
    // Renames, keeping the default mark, the current name and the card's place.
    void renamePreset(const QString &from, const QString &to);
    // Moves the dragged preset to the target's place and saves the order.
    void reorderPreset(const QString &dragged, const QString &target);
    // Stores the current framing under `name` (the answer to the update question).
    void updatePreset(const QString &name);
    // Puts the current preset back in one undo step, dropped when nothing changed.
    void discardPresetChanges();
    // A copy under the next free name; none when the preset is gone.
    std::optional<QString> duplicatePreset(const QString &name);
    void toggleDefault(const QString &name);
    // Deletes (a built-in is hidden); the framing stays as it is.
    void deletePreset(const QString &name);

    // The name the new-preset sheet proposes.
    QString proposedNewName() const;
    // Saves the current framing under the typed name (trimmed; "プリセット" when empty, then made
    // unique), makes it current and, when asked, the default. Returns the name.
    QString saveNewPreset(const QString &typed, bool makeDefault);

    bool isDefault(const QString &name) const;
    // The plain framing a deselect applies (auto balance as the canvas has it now).
    static FramingPreset plainFraming(const CanvasView &canvas);

private:
    void setState(const PresetState &s);
    void toast(const QString &text);
    void markEdited();
    void presetsChanged();
    void selectionChanged();
    void endRenames();
    // An undo step around `change`, dropped when the framing did not change.
    bool applyInOneStep(const FramingPreset &preset);

    FramingInspector &inspector_;
    Hooks hooks_;
};

} // namespace pictavo
