#pragma once

#include "document/presets/FramingPreset.h"

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;

// The card-and-background look of a canvas as a framing preset, and a preset put back onto the
// canvas with every annotation kept where it is on the canvas. Applying records no undo and
// leaves the editor's current-preset bookkeeping alone: its callers do both.
class FramingApply {
public:
    struct Hooks {
        // Whether the editor edits a video: the canvas then keeps its alignment, ratio, pan and
        // offsets.
        std::function<bool()> isVideoMode;
        // The framing inspector shows the canvas's values again (empty until it exists).
        std::function<void()> refreshFramingControls;
    };

    explicit FramingApply(CanvasView &canvas, Hooks hooks = {})
        : canvas_(canvas), hooks_(std::move(hooks)) {}

    // The canvas's framing as a preset named `name`. Reads only.
    FramingPreset currentFraming(const QString &name) const;
    // Puts `preset` onto the canvas: the values brought into range, the crop kept, the second
    // outline reset, rotation and tilt applied with the annotations anchored. A number that is
    // not finite leaves its field as it was.
    void applyFraming(const FramingPreset &preset);

    // The control server's "savePreset": the current framing appended to the custom presets
    // (a name may be stored twice).
    nlohmann::json debugSavePreset(const QString &name);
    // "applyPreset": a custom or built-in preset by name; an unknown name changes nothing.
    nlohmann::json debugApplyPreset(const QString &name);
    // "moveCard": the card to an alignment, then by an offset. With a selection the annotations
    // travel with the card; without one they stay where they are on the canvas. A number that is
    // not finite leaves its field as it was.
    nlohmann::json debugMoveCard(double alignX, double alignY, double offsetX, double offsetY);

private:
    bool videoMode() const { return hooks_.isVideoMode && hooks_.isVideoMode(); }
    void refreshControls() const;

    CanvasView &canvas_;
    Hooks hooks_;
};

} // namespace pictavo
