#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace pictavo {

class CanvasView;

// What the control server reads back about single annotations.
namespace Probes {

// {"ok": true, "x", "y", "w", "h" (the annotation's bounds, document points), "tool", "inkX",
// "inkY", "inkW", "inkH" (what is drawn) and, for a text, "baseline"}; {"ok": false, "error":
// "bad index"} outside the list.
nlohmann::json debugAnnoRect(CanvasView &view, std::int64_t index);

} // namespace Probes
} // namespace pictavo
