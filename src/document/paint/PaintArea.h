#pragma once

// Internal to the paint sources: the part of the painter's coordinate plane that can show
// anything, so that patterns and tiles are laid only where they are seen.

#include <QRectF>

class QPainter;

namespace pictavo::paintArea {

// The device's rectangle, intersected with the clip's bounds when there is a clip, in the
// painter's current logical coordinates (the bounding box when the transform turns). Empty when
// the painter is not active or the transform cannot be inverted.
QRectF visible(const QPainter &painter);

} // namespace pictavo::paintArea
