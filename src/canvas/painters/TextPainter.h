#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>

class QPainter;

namespace pictavo {

struct Annotation;
class BelowSource;
class CanvasDocument;
class TextRasterCache;
struct PaintCall;
struct TextMetrics;

// Text annotations: box, legacy shadow, outline rings, glyph fill (plain or per run colour),
// colour glyphs and underline, painted directly or blitted from the raster cache when nothing
// about the text depends on what lies below it.
namespace TextPainter {

// The body painter of the text family; uses the call's raster cache when it has one.
void drawText(const PaintCall &call);
// `below` is the running renderer's source of the backdrop that smart invert and auto-contrast
// text read; without one they paint as over an unknown backdrop (plain, black).
void drawText(QPainter &p, const Annotation &a, double alpha, std::optional<std::int64_t> index,
              const CanvasDocument *document, TextRasterCache *cache, BelowSource *below = nullptr);

// Whether a draw at `alpha` may come from the raster cache: opaque, no effect that reads the
// pixels below, straight and untilted, and the legacy seam switch off.
bool cacheable(const Annotation &a, double alpha);
// Paints from the cache, filling it on a miss; false when the cache cannot serve this draw
// (nothing was painted then).
bool drawTextFromCache(QPainter &p, const Annotation &a, std::optional<std::int64_t> index,
                       const CanvasDocument *document, TextRasterCache &cache,
                       BelowSource *below = nullptr);
void drawTextDirect(QPainter &p, const Annotation &a, double alpha,
                    std::optional<std::int64_t> index, const CanvasDocument *document,
                    BelowSource *below = nullptr);

// The annotation coded without its place, opacity and keyframes, then "|s" and the scale.
std::optional<QString> textCacheKey(const Annotation &a, double scale);
// Device pixels per point of a transform: the square root of its area scale, so rotated text
// is rasterised at its real resolution.
double deviceScale(const QTransform &t);
// The filled box behind laid-out text whose origin is already moved in by the padding.
QPainterPath textBoxOutline(const Annotation &a, const TextMetrics &m, QPointF origin);
// The area the text's ink and box cover, in canvas points.
QRectF textInkBounds(const Annotation &a);
// True when PICTAVO_TEXT_LEGACY_SEAM is set (read once per process).
bool legacySeam();

// The dashed rectangle and sample letters while a text box is dragged out; `k` is view pixels
// per point, `font` the next text's font (its size is replaced).
void drawTextCreationPreview(QPainter &p, const Annotation &a, double k, const QColor &ring,
                             QFont font);

} // namespace TextPainter
} // namespace pictavo
