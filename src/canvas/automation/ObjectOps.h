#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pictavo {

class CanvasView;

// Direct operations on single annotations by index for the control server: clip masks, the
// mask shape and silhouette of image objects, a few per-annotation flags and colours, centring,
// and the anchor editing of vector shapes. A bad index (negative or not below the count)
// changes nothing and gives false or the operation's empty answer. Only the silhouette records
// an undo step.
namespace ObjectOps {

// Clips `index` to `maskIndex`, giving the mask a mask number when it has none, and selects the
// clipped annotation. False for equal or bad indices, and for a clip that would lead back to
// itself through a chain of masks.
bool debugClipToObject(CanvasView &view, std::int64_t index, std::int64_t maskIndex);
// False when the annotation is not clipped.
bool debugReleaseClip(CanvasView &view, std::int64_t index);
// Mask outline code 0 none, 1 rectangle (which rounds a corner radius under 8 to 0.12 of the
// shorter side), 2 ellipse, 3 triangle, 4 star, 5 polygon, 6 heart.
bool debugSetMaskShape(CanvasView &view, std::int64_t index, std::int64_t shape);
// The silhouette of an image object from "source", "color", "gradient", "gradientAngle" and
// "enabled" (absent: on); false, recording nothing, unless the annotation is an image object
// holding an image.
bool debugSetSilhouette(CanvasView &view, std::int64_t index, const nlohmann::json &opts);
// {"ok", "linkedSourceURL", "hasSmartPayload", "videoPath", "imageBytes"}; {"ok": false} for a
// bad index.
nlohmann::json debugLinkInfo(CanvasView &view, std::int64_t index);
bool debugSetAutoContrast(CanvasView &view, std::int64_t index, bool on);
bool debugSetKnockout(CanvasView &view, std::int64_t index, bool on);
// "#rrggbb", "white", "red" (the system red), "orange"; anything else black.
bool debugSetColor(CanvasView &view, std::int64_t index, const std::string &color);
// Smart invert's mode, sensitivity and style; a non-empty fixed colour name sets the fixed
// colour: "black", "white", anything else the system red.
bool debugSetSmartInvert(CanvasView &view, std::int64_t index, std::int64_t mode,
                         double sensitivity, std::int64_t invertStyle, const std::string &fixed);
// Moves the annotation so that its bounds' centre lies at the given coordinates (an absent one
// keeps that axis), keyframe centres included.
void debugCenterAnno(CanvasView &view, std::int64_t index, std::optional<double> cx,
                     std::optional<double> cy);

// Anchor shapes (rect, ellipse, triangle, star, polygon, heart with custom anchors).
bool debugConvertAnchors(CanvasView &view, std::int64_t index);
bool debugMoveAnchor(CanvasView &view, std::int64_t index, std::int64_t k, double dx, double dy);
// Straightens every tangent when any is curved, else gives each anchor a smooth tangent.
bool debugCurveShape(CanvasView &view, std::int64_t index);
// {"err": "range"} for a bad index, else the tool, whether it is custom, and its first anchors,
// tangents and subpaths.
nlohmann::json debugAnchorsDump(CanvasView &view, std::int64_t index);
bool debugSelectAnchor(CanvasView &view, std::int64_t index, std::int64_t k);
bool debugToggleAnchorCurve(CanvasView &view, std::int64_t index, std::int64_t k);

} // namespace ObjectOps
} // namespace pictavo
