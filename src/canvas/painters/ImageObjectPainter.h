#pragma once

#include "canvas/painters/ObjectSilhouette.h"

#include <QRectF>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;

// The distance field of the last outlined image object: drawing the same object again reuses
// it; another object replaces it.
struct OutlineDistCache {
    std::string key;
    std::vector<float> field; // squared distances in pixels to the nearest opaque pixel
    int width = 0;
    int height = 0;
    std::int64_t computed = 0; // fields computed, for tests
};

// What image objects need beyond drawing their bitmap: outline rings that follow their opaque
// pixels, and the badge over an object whose linked file is gone.
namespace ImageObjectPainter {

// Up to two solid rings grown from the object's opaque pixels, outer first.
void drawOutline(QPainter &p, const Annotation &a, std::optional<std::int64_t> index,
                 OutlineDistCache &cache, const BodyDrawer &drawBody);

// Ring coverage (0 … 255) at squared distance d for a ring of radius P pixels: full inside
// P − 0.75, none beyond P + 0.75, linear between.
int ringCoverage(float d, double P);

// True when no file exists at `path`. Answers are remembered for 3 seconds, so a file that
// disappears or comes back is noticed on a redraw at most that much later.
bool fileMissing(const QString &path);
inline constexpr double fileAnswerSeconds = 3.0;

// The dark veil, warning icon, title and file name over `box`; nothing for boxes 8 points or
// less in either direction.
void drawMissingLinkBadge(QPainter &p, const QRectF &box, const QString &path);

} // namespace ImageObjectPainter
} // namespace pictavo
