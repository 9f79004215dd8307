#pragma once

#include "document/Annotation.h"
#include "document/Color.h"

#include <QPointF>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

class CanvasView;

// What a conversion of an HTML scene gave: the indices of the new annotations (a contiguous
// ascending range) and their group id (0 when not grouped), or the English reason it was
// refused, in which case the canvas is as it was.
struct SceneApplyResult {
    std::optional<std::string> error;
    std::vector<std::int64_t> indices;
    std::int64_t groupID = 0;

    bool applied() const { return !error; }
};

// A scene read off an HTML page (parts with their boxes, paint and text, and the animation
// samples of the page) turned into native annotations: each part's box a rectangle, each text
// block a text with style runs, moving parts keyframed and looped. The keyframed result is
// checked against the page's in-between samples before anything is inserted; every refusal
// comes before the document changes. Lengths in the scene are CSS pixels, mapped to canvas
// points as origin + scale x. Values are read tolerantly: a mistyped or non-finite value counts
// as missing.
namespace HTMLSceneApply {

// The scene's readers. A number is a JSON number or Boolean that is finite; a colour is an
// array whose numbers (other elements skipped) are at least three: sRGB red, green, blue and
// optionally alpha (1 otherwise).
std::optional<double> sceneNumber(const nlohmann::json *value);
std::optional<double> sceneNumber(const nlohmann::json &object, const char *key);
std::optional<Color> sceneColour(const nlohmann::json &object, const char *key);

// The rectangle of one part's box at (px, py, pw, ph) canvas points: background, gradient,
// border (the rectangle inset by the border on its drawn edges), corner radii and outer
// shadows. None when the part has nothing to paint.
std::optional<Annotation> makePlate(const nlohmann::json &part, double px, double py, double pw,
                                    double ph, double opacity, double scale);

// Whether any sample row moves part `index` away from the first row (position by more than
// 0.05, scale from 1 by more than 0.002, opacity by more than 0.004). Rows are the parts'
// (offset, x, y, scale, opacity) tuples, already checked.
bool partMoves(const std::vector<std::vector<std::vector<double>>> &rows, std::size_t index);

// The text annotation of a part's text block at the part's corner (px, py).
Annotation makeText(const nlohmann::json &text, double px, double py, double opacity, double scale);

// Converts `scene` and inserts the result into the view's document: in place of the annotation
// at `replacing` when that is a valid index, else below `insertBelow` when valid, else on top.
// With `grouped` the new annotations share a new group id; with `recordingUndo` one undo step
// brings back the state before. The first new annotation records `originHTML` and the scene
// hash of the new annotations as its provenance. The new annotations become the selection.
SceneApplyResult debugApplyHTMLScene(CanvasView &view, const nlohmann::json &scene,
                                     QPointF contentOrigin, double scaleFactor, double tIn,
                                     double tOut, std::optional<std::int64_t> replacing,
                                     const QString &originHTML, bool grouped, bool recordingUndo,
                                     std::optional<std::int64_t> insertBelow);

} // namespace HTMLSceneApply
} // namespace pictavo
