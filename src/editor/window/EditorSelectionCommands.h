#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;

// The control server's selection commands on an editor's canvas: "selectAll", "selectCard" and
// the simulated arrow key "arrow".
class EditorSelectionCommands {
public:
    explicit EditorSelectionCommands(CanvasView &canvas) : canvas_(canvas) {}

    // The framing controls show the card's values again (empty until the inspector exists).
    std::function<void()> syncBackgroundControls;

    nlohmann::json debugSelectAll();
    nlohmann::json debugSelectCard();
    // Moves the card when it is selected, else the selection, one step (10 with shift) for the
    // key codes 123...126 and (0, 0) for any other; the reply has the image origin and the first
    // annotation's start on the canvas afterwards ("ann0World" empty without annotations).
    nlohmann::json debugArrow(std::int64_t code, bool shift);

private:
    CanvasView &canvas_;
};

} // namespace pictavo
