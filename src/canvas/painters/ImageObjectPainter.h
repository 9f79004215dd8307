#pragma once

#include "canvas/painters/ObjectSilhouette.h"

#include <QRect>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;

// The distance fields of outlined image objects, by object and silhouette: drawing an object
// again reuses its field, so a canvas with many outlined objects (or a slider moving the outline
// of several) does not work them out on every paint. A field does not depend on the outline
// widths: it is worked out on a silhouette padded for the widest ring it can serve, and each
// width only thresholds it. Emptied when it would pass its budget.
// Locked: the bands of one repaint share it. A field is handed out shared, so one band may
// drop the fields while another still draws with one.
struct OutlineDistCache {
    static constexpr std::size_t budgetBytes = 64 << 20;
    struct Field {
        // Squared distances in pixels to the nearest opaque pixel, row by row.
        std::vector<float> squared;
        // The opaque pixels' bounds; empty when there are none.
        QRect opaque;
    };
    // By a key that holds the object, its index and the silhouette's size and scale.
    std::unordered_map<std::string, std::shared_ptr<const Field>> fields; // under mutex
    std::size_t bytes = 0;                                               // under mutex
    std::int64_t computed = 0; // fields computed, for tests; under mutex
    std::mutex mutex;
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

// The silhouette pad that serves rings reaching `reach` points (both widths together): 26
// points, doubled until it passes the reach by 6, so a width that moves within it keeps the
// silhouette, and with it the field.
double outlinePad(double reach);

// True when no file exists at `path`. Answers are remembered for 3 seconds, so a file that
// disappears or comes back is noticed on a redraw at most that much later.
bool fileMissing(const QString &path);
inline constexpr double fileAnswerSeconds = 3.0;

// The dark veil, warning icon, title and file name over `box`; nothing for boxes 8 points or
// less in either direction.
void drawMissingLinkBadge(QPainter &p, const QRectF &box, const QString &path);

} // namespace ImageObjectPainter
} // namespace pictavo
