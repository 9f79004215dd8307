#pragma once

#include "document/Annotation.h"
#include "document/Color.h"

#include <QRectF>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo {

// A group of native annotations written as one standalone HTML fragment: absolutely placed
// boxes and text blocks with inline CSS, and CSS keyframes for the members that loop. While the
// group is unchanged since it was converted from HTML, the HTML it came from is handed back
// ("patched"); otherwise new HTML is made ("regenerated") and what HTML cannot express is named
// in "unsupported". Reads the annotations only.
namespace NativeToHTML {

// {"ok", "html", "mode", "lossy", "groupID", and when regenerated "bboxX", "bboxY", "bboxW",
// "bboxH", "unsupported", "warnings"}, or {"ok": false, "error": "no members" | "empty group
// bounds"}. Indices outside `annotations` are left out.
nlohmann::json nativeToHTML(const std::vector<Annotation> &annotations,
                            const std::vector<std::int64_t> &members, std::int64_t groupID);
// The group of the annotation at `index` (all annotations sharing its group id, or it alone);
// {"ok": false, "error": "bad index"} outside the list.
nlohmann::json debugNativeToHTML(const std::vector<Annotation> &annotations, std::int64_t index);

// A rectangle annotation's box grown by its line width on each drawn stroke edge: the CSS
// border box around the native rectangle. Other annotations keep `rect`.
QRectF strokeOutset(const QRectF &rect, const Annotation &a);
// The CSS colour: "#RRGGBB" when opaque (alpha 0.999 and above), else "rgba(r,g,b,a)".
std::string hex(const Color &colour);

} // namespace NativeToHTML
} // namespace pictavo
