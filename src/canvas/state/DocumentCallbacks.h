#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

namespace pictavo {

// What a canvas document tells its editor (installed by the editor; any may be empty).
struct DocumentCallbacks {
    std::function<void()> onEdited;
    // After a style change went through the selection (or the next annotation's style): the
    // inspector re-reads its controls. Called once per change, also when nothing changed.
    std::function<void()> onAnnotationEdited;
    std::function<void()> onSelectionChanged;
    std::function<void()> onChromeChanged;
    std::function<void()> onEditRestored;
    // An undo or redo past the canvas's own steps (the capture history's); true when taken.
    std::function<bool()> onUndoBeyondStack;
    std::function<bool()> onRedoBeyondStack;
    // The state held beside the canvas that every undo step carries.
    std::function<std::optional<QByteArray>()> captureExternalState;
    std::function<void(const QByteArray &)> applyExternalState;
};

} // namespace pictavo
