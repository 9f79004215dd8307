#pragma once

#include <QString>
#include <nlohmann/json.hpp>

namespace pictavo {

class CommandEditor;

// A screenshot turned into a review sheet: the canvas widened by a panel to the right of the
// image (background, accent bar, title) and, per review item, a numbered counter on the image
// with a numbered heading and a wrapped body in the panel. Sizes scale with the panel width;
// each text is moved so that its drawn top lands where the layout wants it, and the canvas
// grows downwards when the notes run past the image.
namespace ReviewPanel {

// The panel built on the editor's canvas: {"ok": true, "panelX", "panelWidth", "canvasW",
// "canvasH", "items"}, or {"ok": false, "error": "no image"} without a base image.
nlohmann::json buildReviewPanel(CommandEditor &editor, const nlohmann::json &items,
                                const nlohmann::json &request);

// A colour argument: the request's array of numbers, else the default.
nlohmann::json col(const nlohmann::json &request, const char *key, nlohmann::json fallback);

// Line feeds inserted by estimated character widths (0.55 x fontSize for ASCII, 1.02 x for
// others) so that lines stay within `width`; a character that must not start a line stays on
// the line it overflows.
QString wrap(const QString &text, double width, double fontSize);

// The heading label of item `n` (from 1): "①".."⑮" and a space, then "16. " and so on.
QString headingLabel(int n);

} // namespace ReviewPanel
} // namespace pictavo
