#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

class CanvasView;
class ObjectIds;
struct Color;

// What the control server lists about the annotations of a canvas: one dictionary per
// annotation with its index, object id, tool, text (at most twelve characters), colours, widths,
// counter label, animation and media timing and its bounds in document points.
namespace AnnotationSummary {

// Every annotation in index order when `only` is none; the one at `only` when valid; an empty
// array for an index outside the list.
nlohmann::json debugAnnotationSummary(CanvasView &view, ObjectIds &ids,
                                      std::optional<std::int64_t> only);

// "#RRGGBB@A.AA": each channel × 255 truncated (limited to 0...255), then the alpha with two
// decimals; opaque red is "#FF0000@1.00".
std::string colorText(const Color &color);

} // namespace AnnotationSummary
} // namespace pictavo
