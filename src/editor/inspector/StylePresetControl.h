#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;
class StylePresetGrids;

// The control server's style preset operations ("saveStyle", "applyStylePreset", "popStyle")
// on one canvas. The representative annotation (the one selected, or the inspector's override)
// decides the kind: shape styles, line styles or the annotation presets of its tool. The preset
// areas, when there are any, are rebuilt after a change of their store.
class StylePresetControl {
public:
    StylePresetControl(CanvasView &canvas, StylePresetGrids *grids,
                       std::function<void()> syncObjectControls = {});

    // Appends the representative's style to its kind's saved list; always {"ok": true}.
    nlohmann::json debugSaveStylePreset();
    // The visible preset at `index` of the representative's kind onto the selection.
    nlohmann::json debugApplyStylePreset(std::int64_t index);
    // Removes the newest `shape` saved shape styles and the newest `line` saved line styles;
    // built-ins stay. Always {"ok": true}.
    nlohmann::json debugPopCustomStyles(double shape, double line);

    // How many of `available` saved styles a request removes: the request truncated and held
    // to 0...available; a negative or non-finite request removes none.
    static std::int64_t popCount(double requested, std::int64_t available);

private:
    CanvasView &canvas_;
    StylePresetGrids *grids_;
    std::function<void()> syncObjectControls_;
};

} // namespace pictavo
