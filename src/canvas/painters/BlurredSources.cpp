/*
 * Supplies the pictures that image paints draw from, blurred on request, and keeps finished blurs
 * for reuse. A request picks the capture or looks up a background, returns it untouched for a
 * small blur, and otherwise tries the cache before blurring. Separately, a per-thread pointer
 * tells painters which source serves them; scope objects set it when built and put the previous
 * one back when destroyed.
 */
#include "canvas/painters/BlurredSources.h"

#include "canvas/state/CanvasDocument.h"
#include "document/library/FrameSourceProvider.h"
#include "imaging/GaussianBlur.h"

#include <climits>
#include <cmath>
#include <string>

namespace pictavo {

namespace {

thread_local BelowSource *currentSource = nullptr;

} // namespace

BlurredSources::BlurredSources()
    : sources_([](std::int64_t index) -> std::optional<QImage> {
          if (index < 0 || index > INT_MAX)
              return std::nullopt;
          return FrameSourceProvider::shared().fullImage(int(index));
      }) {}

std::optional<QImage> BlurredSources::blurredSource(const CanvasDocument &document,
                                                    std::int64_t index, double blur) {
    std::optional<QImage> source;
    if (index == -1)
        source = document.image().cgImage;
    else if (sources_)
        source = sources_(index);
    if (!source || source->isNull())
        return std::nullopt;
    if (!(blur > 0.5))
        return source;
    // The capture belongs to the document; a canvas that is handed another capture must not
    // see the old one's blur.
    const double radius = std::min(blur, GaussianBlur::maxSigma);
    // The first radius blurred settles the picture for its whole number: after 12.2, a request for
    // 12.7 also looks up 12 and gets the 12.2 blur.
    const std::string key = "blur@" + std::to_string(index) + "@" +
                            std::to_string(std::int64_t(radius)) + "@" +
                            std::to_string(index == -1 ? source->cacheKey() : 0);
    if (const ShadowCache::Entry *hit = blurred_.find(key))
        return hit->images.front();
    const QImage pixels = source->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out = GaussianBlur::apply(pixels, radius, EdgeMode::extend);
    // A failed blur falls back to the sharp source and is not stored, so the next request tries
    // again.
    if (out.isNull())
        return source;
    blurred_.noteRender();
    blurred_.insert(key, ShadowCache::Entry{{out}, QSizeF(out.size())});
    return out;
}

ImagePaintScope::ImagePaintScope(BelowSource *source) : previous_(currentSource) {
    currentSource = source;
}

ImagePaintScope::~ImagePaintScope() {
    currentSource = previous_;
}

BelowSource *ImagePaintScope::current() {
    return currentSource;
}

} // namespace pictavo
