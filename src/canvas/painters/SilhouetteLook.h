#pragma once

#include "canvas/painters/ShadowCache.h"

#include <QImage>
#include <cstdint>
#include <string>

class QByteArray;

namespace pictavo {

struct Annotation;

// The silhouette look of an image object: its subject or its alpha filled with a solid colour or
// a linear gradient. Cached in two stages, so that changing only the colour or the gradient does
// not cut the subject out again. One per canvas; its stages are locked caches, so the bands of
// one repaint may share it.
class SilhouetteLook {
public:
    // Each stage keeps at most this many pixel bytes, least recently used dropped first.
    static constexpr std::int64_t stageCostLimit = 268'435'456;

    // The look for annotation `a` whose decoded picture is `picture` and encoded bytes `png`;
    // a null image when there is none (the plain picture is drawn instead).
    QImage image(const Annotation &a, const QImage &picture, const QByteArray &png);

    std::int64_t maskRenders() const { return masks_.renders(); }
    std::int64_t tintRenders() const { return tints_.renders(); }

    // The parts of the tint key after the image hash and source.
    static std::string colourKey(const Annotation &a);
    static std::string gradientKey(const Annotation &a);

private:
    ShadowCache masks_{stageCostLimit};
    ShadowCache tints_{stageCostLimit};
};

} // namespace pictavo
