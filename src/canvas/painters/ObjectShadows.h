#pragma once

#include "canvas/painters/ObjectSilhouette.h"
#include "document/ShadowSpec.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace pictavo {

struct Annotation;
class ShadowCache;

// Shadows drawn before the body (every kind but inner) and after it (inner).
enum class ShadowPhase { outer = 0, inner = 1 };

// The shadow layers of annotations: which ones an annotation has, each kind rendered from the
// body's alpha silhouette, and their compositing through a cache keyed by document revision.
namespace ObjectShadows {

// The annotation's shadow layers: its list, else one legacy drop shadow from its strength;
// empty for tools without shadows or with shadows off.
std::vector<ShadowSpec> resolved(const Annotation &a);

// The margin (points) the silhouette needs around the bounds for these specs (at most 1200).
double pad(const Annotation &a, const std::vector<ShadowSpec> &specs);

std::string specKey(const ShadowSpec &spec);
std::string cacheKey(const Annotation &a, std::int64_t revision,
                     const std::vector<ShadowSpec> &specs, ShadowPhase phase, const QRectF &area,
                     double scale);

// One shadow from silhouette M (premultiplied, `rs` pixels per point): an image of M's size, or
// a null image. objHeightPx is the annotation's height and padPx the silhouette's pad, in
// pixels. M is clear outside `drawn` when that is not null: a long shadow then reads only that
// part of it, and writes only the part of its result it reaches.
QImage build(const QImage &M, double rs, const ShadowSpec &spec, double objHeightPx, double padPx,
             const QRect &drawn = {});

// Draws `specs` (last first, so the first ends on top) into the painter in document coordinates.
// A video object (non-empty videoObjectPath) is rendered every time, never cached. The shadows
// are built at the painter's pixels per point, or at `buildScale` when given: pictures drawn
// below a lens pass the canvas pass's scale, so they find the shadows that pass already built.
void draw(QPainter &p, const Annotation &a, std::optional<std::int64_t> index,
          const std::vector<ShadowSpec> &specs, ShadowPhase phase, ShadowCache &cache,
          std::int64_t revision, const BodyDrawer &drawBody,
          std::optional<double> buildScale = std::nullopt);

} // namespace ObjectShadows
} // namespace pictavo
