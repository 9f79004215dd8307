#pragma once

#include "canvas/painters/ShadowCache.h"

#include <QImage>
#include <cstdint>
#include <functional>
#include <optional>

namespace pictavo {

class BelowSource;
class CanvasDocument;

// The image paint sources: the capture (index -1) or a framing background source, blurred or
// not. Blurred versions are kept by source and whole radius (12.2 and 12.7 share one), within a
// byte budget; the document's edits never stale them. One per canvas, main thread only.
class BlurredSources {
public:
    // The framing background source `index` (0 and above); the application's list of
    // background pictures unless a canvas installs another.
    using SourceLookup = std::function<std::optional<QImage>(std::int64_t index)>;

    static constexpr std::int64_t byteBudget = 201'326'592; // 192 MiB

    BlurredSources();

    // Radius 0.5 or less returns the source as it is. A blurred source extends its edges
    // first, so its borders do not darken. Nothing when the source has no image.
    std::optional<QImage> blurredSource(const CanvasDocument &document, std::int64_t index,
                                        double blur);

    void setSources(SourceLookup sources) { sources_ = std::move(sources); }
    // For when the background pictures change (a new wallpaper, an added picture).
    void clear() { blurred_.clear(); }

    std::int64_t blurs() const { return blurred_.renders(); }

private:
    SourceLookup sources_;
    ShadowCache blurred_{byteBudget, 64};
};

// While a renderer paints an annotation's body, the paint step of every painter finds the
// canvas's image paint sources here (painters that paint an image get them without each
// call passing them down). Scopes nest; outside any scope an image paint has no source and
// paints nothing. Per thread.
class ImagePaintScope {
public:
    explicit ImagePaintScope(BelowSource *source);
    ~ImagePaintScope();
    ImagePaintScope(const ImagePaintScope &) = delete;
    ImagePaintScope &operator=(const ImagePaintScope &) = delete;

    static BelowSource *current();

private:
    BelowSource *previous_;
};

} // namespace pictavo
