#pragma once

#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasDocument;
struct Annotation;

// Alignment and distribution of the selection. Members of one group move as one unit; locked
// annotations stay where they are. A text without a box lines up by its ink.
namespace Alignment {

enum class Mode { left, centerX, right, top, centerY, bottom, distributeH, distributeV };

// The bounds alignment uses: the glyph outline of an unboxed, non-empty text, else the frame.
QRectF visualBounds(const Annotation &a);
// Aligns the selection's units to `reference`, or to their own extent. The number of annotations
// moved; 0 (and no undo step) when fewer than two units (three to distribute) or none moves.
int align(CanvasDocument &doc, Mode mode, std::optional<QRectF> reference = std::nullopt);
// The mode of a control-server name ("left", "center", "middle", "distributeH", ...).
std::optional<Mode> modeFromString(const QString &name);
// The control server's alignment: `indices` (when not empty) become the selection; "canvas"
// aligns to the base image. "baseline" lines up text baselines to the largest text's. -1 for an
// unknown mode or fewer than two texts to line up, else the number moved.
int debugAlign(CanvasDocument &doc, const QString &mode, const std::vector<std::int64_t> &indices,
               const QString &relativeTo);

} // namespace Alignment
} // namespace pictavo
