#pragma once

#include "canvas/layout/ContentDetect.h"
#include "canvas/layout/FrameHelpers.h"
#include "canvas/painters/ShadowCache.h"
#include "document/ColorAdjustment.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

class CanvasDocument;
class FrameSourceProvider;
struct HalftoneSpec;
struct CanvasViewState;

// The screenshot's border sampled in thin strips, and the colour plane fitted to them.
struct EdgeStrips {
    int w = 0, h = 0;
    std::vector<FrameHelpers::Pixel> left, right, top, bottom;
    FrameHelpers::Pixel cTL{}, cTR{}, cBL{}, cBR{};
    std::array<double, 3> pr{}, pg{}, pb{};
};

// The pictures the card shows, each cached: the effective image (the balanced or cropped part of
// the capture, the area beyond it filled from the estimated background, colour-graded), the
// backdrop (a wallpaper or the screenshot, blurred and brightened), the edge strips and the inset
// matte that continues the screenshot's background into the first ring, and the screenshot's
// edge colour. One per canvas; not locked.
class CardImages {
public:
    // Background sources by index (FrameSourceProvider's in the application): the picture
    // reduced for blurring (setting `scale` to the reduction), and the full picture.
    using SourceLookup = std::function<std::optional<QImage>(std::int64_t index, double &scale)>;
    using FullSourceLookup = std::function<std::optional<QImage>(std::int64_t index)>;
    struct Sources {
        SourceLookup backdrop;
        FullSourceLookup full;
    };
    // The shared background source list. With `onArrived` (a widget's card), a user picture not
    // read yet, or the desktop wallpaper not found yet, gives nothing at once: its read or search
    // starts off the calling thread and `onArrived` runs on the main thread once it is there.
    // Without it (an export), a user picture is read before it is given, and the wallpaper is
    // what was found so far.
    static Sources providerSources(std::function<void()> onArrived = {});
    static Sources providerSources(FrameSourceProvider &provider, std::function<void()> onArrived);

    // Background variants and blurred paint sources kept (least recently used dropped): one
    // full image per slider step would otherwise pile up without bound.
    static constexpr std::size_t backdropCacheLimit = 4;
    static constexpr std::int64_t blurredSourceBytes = 201'326'592; // 192 MiB

    CardImages() : sources(providerSources()) {}

    // Where background sources by index come from (asked by the drawing threads); tests put
    // pictures of their own here.
    Sources sources;

    // Balance detection results the base image fills with.
    std::optional<std::array<int, 3>> balancedBG;
    std::optional<ContentDetect::BGPlane> balancedPlane;

    QImage effectiveImageBase(const CanvasDocument &doc, const CanvasViewState &view);
    QImage effectiveImage(const CanvasDocument &doc, const CanvasViewState &view);
    // Pixels `effectiveImage` has screened with the picture's halftone on this thread so far
    // (the picture's own, once per setting: later draws take the kept one): checks that a
    // halftone's work follows the picture and not its dot size, apart from how busy the machine
    // is; read it before and after.
    static std::uint64_t halftonePixelsOnThisThread();
    std::optional<QImage> backgroundImage(const CanvasDocument &doc, const SourceLookup &sources);
    std::optional<QImage> backgroundImage(const CanvasDocument &doc) {
        return backgroundImage(doc, sources.backdrop);
    }
    // An image paint source: the capture (index -1) or a background source, blurred by `blur`
    // pixels when that exceeds 0.5 (radii with the same integer part share one cached picture;
    // the edges are extended first, so borders do not darken); nothing when the source has no
    // picture. Kept within blurredSourceBytes, apart from the few backdrops.
    std::optional<QImage> blurredSource(const CanvasDocument &doc, std::int64_t index, double blur);
    std::optional<EdgeStrips> edgeStrips(const CanvasDocument &doc);
    std::optional<QImage> insetMatteImage(const CanvasDocument &doc, const CanvasViewState &view);
    QColor screenshotEdgeColor(const CanvasDocument &doc);

    // Writes a stage of the pipeline as PNG into `folder`, which must lie inside `debugRoot`: 0
    // the base, 1 the base screened by the card's halftone, 2 the same taking the base's alpha,
    // anything else the effective image. False when the path leaves the folder, the screen gives
    // nothing or the write fails.
    bool debugHalftoneDump(const CanvasDocument &doc, const CanvasViewState &view,
                           const QString &debugRoot, const QString &path, int stage);
    // The picture of that stage; null when the screen gives nothing.
    QImage debugHalftoneStage(const CanvasDocument &doc, const CanvasViewState &view, int stage);

    // Cache drops, for the operations that change what they were made from.
    void dropBalance(); // auto balance toggled, framing applied or restored
    void dropCrop();    // the card crop changed
    void dropColor() { colorCache_.reset(); }

    // The key of the card's halftone image: every setting and the content rectangle.
    static std::string halftoneKey(const HalftoneSpec &h, const QRectF &content);

    std::size_t backdropCount() const { return backdrops_.size(); }
    int backdropRenders() const { return backdropRenders_; }
    std::int64_t blurredSourceRenders() const { return blurred_.renders(); }
    // For when the background pictures change (a new wallpaper, an added picture).
    void dropBlurredSources() { blurred_.clear(); }
    // The backdrops too: a picture changed under the same index is read again on the next draw.
    void dropBackgroundPictures() {
        backdrops_.clear();
        blurred_.clear();
    }
    int baseBuilds() const { return baseBuilds_; }

private:
    // The least-recently-used list of backdrops and blurred sources.
    std::optional<QImage> cached(const std::string &key);
    void store(const std::string &key, const QImage &image);

    std::optional<QImage> baseCache_;
    std::optional<QRectF> baseRect_;
    std::optional<std::pair<QRectF, QImage>> colorCache_;
    std::optional<std::pair<std::string, QImage>> halftoneCache_;
    // The colour adjustment each cached picture was made with: a slider moving the adjustment
    // must not find the picture of its previous value.
    ColorAdjustment colorCacheAdjustment_;
    ColorAdjustment halftoneCacheAdjustment_;
    std::list<std::pair<std::string, QImage>> backdrops_; // most recent first
    std::optional<EdgeStrips> strips_;
    std::optional<QImage> matte_;
    int matteInsetPx_ = 0;
    std::optional<bool> matteAB_;
    std::optional<QColor> edgeColor_;
    ShadowCache blurred_{blurredSourceBytes, 64};
    int backdropRenders_ = 0;
    int baseBuilds_ = 0;
};

// The screenshot's edge colour is sampled from the picture scaled to at most 240 pixels on the
// long side (at least 8 on each), along the outermost line of each edge and the line this many
// pixels inside it.
QSize edgeSampleSize(QSize pixels);
int edgeSampleInset(QSize sample);

// The median of 0-255 values (the upper middle one for an even count), divided by 255.
double edgeMedian(std::vector<int> values);

} // namespace pictavo
