#pragma once

#include <functional>

namespace pictavo {

// What the editor's canvas wiring hands to parts of the editor that other folders build (the
// framing preset bar, the history sidebar). Each may be empty: the reply then does nothing, and a
// reply with an answer answers false.
struct EditorWiringHooks {
    // Digits 1-9 on the canvas: the framing preset at that zero-based position of the stored
    // list; a position outside the list does nothing.
    std::function<void(int index)> applyPresetDigit;
    // Up (-1) and Down (+1) on the canvas; true stops the canvas moving the selection.
    std::function<bool(int step)> historyNav;
    // Ctrl+A on the canvas; true replaces the canvas's own select-all.
    std::function<bool()> selectAllOverride;
    // The preset bar shows the current preset and whether it was modified.
    std::function<void()> updatePresetBar;
    // The frame grids of the framing inspector follow the restored framing.
    std::function<void()> rebuildFrameGrids;
    // The history row of the open document shows its unsaved badge.
    std::function<void(bool unsaved)> showUnsavedBadge;
    // A smart object's double click or menu command (its annotation index).
    std::function<void(int index)> editSmartObject;
    // The history sidebar's list takes the keyboard focus; false when it is gone.
    std::function<bool()> focusHistory;
};

} // namespace pictavo
