/*
 * Produces the pictures that blur boxes, magnifiers and inverted texts need of the content beneath
 * them. Each public request describes its picture as a Content, and cached() looks it up under the
 * current stamp or has render() draw it, filters it and stores the result. render() calls back
 * into the renderer's passes, which may ask for another picture on the same thread; that is why
 * the lock is recursive and why a depth count is kept. The lock stays held through the whole
 * render, so a second band asking for the same picture waits and can then find it in the cache.
 */
#include "canvas/render/BelowImages.h"

#include "canvas/card/CardImages.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/painters/OffscreenImage.h"
#include "canvas/render/PaintReach.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pictavo {

namespace {

bool readsBelow(Tool t) {
    return t == Tool::blur || t == Tool::magnifier;
}

// Counts one render for as long as it lives, so the depth also drops back when a pass throws. A
// depth left raised would strip blur boxes and magnifiers from later pictures.
struct DepthGuard {
    int &depth;
    explicit DepthGuard(int &d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
};

} // namespace

BelowImages::BelowImages(const CanvasDocument &document, const CanvasViewState &view,
                         BelowImageCache &cache, CardImages &sources, std::recursive_mutex &lock,
                         Passes passes)
    : doc_(document), view_(view), cache_(cache), sources_(sources), lock_(lock),
      passes_(std::move(passes)) {}

QImage BelowImages::baseImage() const {
    const std::lock_guard lock(lock_);
    if (doc_.videoTime && view_.videoFrameOverride)
        return *view_.videoFrameOverride;
    return doc_.image().cgImage;
}

// Clamps the request to the annotations above the card. With five annotations and a card layer of
// 2, asking up to 4 gives 2 to 4, up to 9 gives 2 to 5, and up to 1 gives the empty range 2 to 2.
std::pair<std::size_t, std::size_t> BelowImages::range(std::int64_t upTo) const {
    const std::int64_t n = std::int64_t(doc_.annotations().size());
    const std::int64_t lower = std::clamp<std::int64_t>(doc_.framing.cardLayerIndex, 0, n);
    const std::int64_t upper = std::min(n, std::max(upTo, lower));
    return {std::size_t(lower), std::size_t(upper)};
}

BelowImageCache::Stamp BelowImages::stamp() const {
    BelowImageCache::Stamp s;
    s.document = &doc_;
    s.revision = doc_.editRevision();
    s.framing = doc_.framing;
    s.balanced = doc_.cachedBalancedRect;
    s.videoTime = doc_.videoTime;
    s.liveEditAnim = doc_.liveEditAnim;
    // Images enter the stamp by their cache keys, so comparing two stamps never compares pixels.
    s.base = baseImage().cacheKey();
    for (const auto &[index, frame] : view_.videoObjectFrames)
        s.frames.emplace_back(index, frame.cacheKey());
    s.gpuClips = view_.gpuClipIndices;
    s.suppressed = view_.editingSuppressedIndex;
    s.exportOnly = view_.exportOnlyIndices;
    s.exporting = passes_.exporting && passes_.exporting();
    return s;
}

std::optional<QImage> BelowImages::render(const Content &c, const QRectF &region, double ppp) {
    return OffscreenImage::render(region.size(), region.topLeft(), ppp, [&](QPainter &p) {
        cache_.noteRender();
        const DepthGuard depth(depth_);
        if (!c.turn.isIdentity())
            p.setWorldTransform(c.turn.inverted(), true);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const CanvasFraming &f = doc_.framing;
        if (!c.baseOnly && passes_.background &&
            (f.bgKind != BGKind::none || doc_.hasFraming() || doc_.image().isBlankCanvas)) {
            // The whole canvas, mapped back into document points.
            const BGLayout L = doc_.layout();
            const QRectF C = doc_.effectiveContentRect();
            const double k = L.contentScale > 0 ? L.contentScale : 1;
            p.save();
            // With a content scale of 2, the image at (100, 50), the content at the origin and a
            // canvas 1000 wide, the rectangle starts at (-50, -25) and is 500 wide.
            passes_.background(p, QRectF(C.x() - L.image.x() / k, C.y() - L.image.y() / k,
                                         L.canvas.width() / k, L.canvas.height() / k));
            p.restore();
        }
        const QImage base = baseImage();
        if (!base.isNull())
            p.drawImage(c.baseRect, base);
        if (c.baseOnly || !passes_.annotation)
            return;
        const auto &list = doc_.annotations();
        // An annotation that cannot reach the picture is not drawn at all: under a lens,
        // drawing every shape would rebuild each one's shadows at the lens's scale.
        const QTransform toDevice = p.combinedTransform();
        // In device pixels, the space that the reaches are mapped into below.
        const QRectF picture(0, 0, p.device()->width(), p.device()->height());
        const auto reaches = [&](const Annotation &a) {
            if (doc_.videoTime)
                return true; // drawn where its keyframes put it, not where it rests
            // An annotation without a known reach is drawn, since nothing shows that it stays
            // outside.
            const std::optional<QRectF> reach = PaintReach::of(a);
            return !reach || toDevice.mapRect(*reach).intersects(picture);
        };
        const auto shown = [&](std::size_t i) {
            const Tool t = list[i].tool;
            return t != Tool::select && t != c.leaveOut && !(c.noReaders && readsBelow(t)) &&
                   reaches(list[i]);
        };
        for (std::size_t i = c.lower; i < c.upper; ++i)
            if (shown(i)) {
                p.save();
                passes_.annotation(p, i);
                p.restore();
            }
        // Blur boxes above the requester are added last and without the reach test, so that a lens
        // does not show pixels the canvas hides.
        if (c.blursAbove && !c.noReaders)
            for (std::size_t i = c.upper; i < list.size(); ++i)
                if (list[i].tool == Tool::blur) {
                    p.save();
                    passes_.annotation(p, i);
                    p.restore();
                }
    });
}

std::optional<QImage> BelowImages::cached(char kind, const Content &content, const QRectF &region,
                                          double ppp, const std::string &filterKey,
                                          const Filter &filter, QPointF origin) {
    // Written as negated comparisons so that a NaN side is turned away as well.
    if (!(region.width() > 0) || !(region.height() > 0))
        return std::nullopt;
    cache_.validate(stamp());
    // The kind stands for the settings that are fixed per request, such as the tool left out. The
    // filter function itself cannot be compared, so the filter key has to differ whenever its
    // effect does. The nested flag keeps a picture without blur boxes and magnifiers from being
    // served to an outer request.
    const BelowImageCache::Key key{kind,
                                   std::int64_t(content.lower),
                                   std::int64_t(content.upper),
                                   content.noReaders,
                                   region,
                                   ppp,
                                   filterKey};
    if (auto hit = cache_.find(key))
        return hit;
    std::optional<QImage> image = render(content, region, ppp);
    if (!image)
        return std::nullopt;
    // Only the filtered image is stored, so a hit skips the filter too. A failed render or filter
    // stores nothing, and the next request tries again.
    if (filter) {
        QImage filtered = filter(*image, origin);
        if (filtered.isNull())
            return std::nullopt;
        image = std::move(filtered);
    }
    cache_.insert(key, *image);
    return image;
}

std::optional<QImage> BelowImages::mosaicBelowImage(std::int64_t upTo, const QRectF &bounds,
                                                    const QRectF &region,
                                                    const std::string &filterKey,
                                                    const Filter &filter) {
    const std::lock_guard lock(lock_);
    const double W = std::max(std::round(bounds.width()), 1.0);
    const double H = std::max(std::round(bounds.height()), 1.0);
    // The area is multiplied as doubles, which cannot wrap around for huge bounds. It is the
    // bounds that are limited here, not the region.
    if (!(bounds.width() > 0) || !(bounds.height() > 0) ||
        W * H > double(OffscreenImage::maxPixels))
        return std::nullopt;
    Content c;
    std::tie(c.lower, c.upper) = range(upTo);
    c.baseRect = bounds;
    c.leaveOut = Tool::blur;
    c.noReaders = depth_ > 0;
    // The last argument is where the corner of the bounds lies within the region: bounds at (10,
    // 10) and a region at (30, 10) give (-20, 0). At one pixel per point this is a pixel offset as
    // well.
    return cached('m', c, region, 1, filterKey, filter, bounds.topLeft() - region.topLeft());
}

std::optional<QImage> BelowImages::baseRegionImage(const QRectF &bounds, const QRectF &region,
                                                   const std::string &filterKey,
                                                   const Filter &filter) {
    const std::lock_guard lock(lock_);
    Content c;
    c.baseRect = bounds;
    c.baseOnly = true;
    // The range stays 0 to 0, so annotations above do not split the entries; an edit still drops
    // them through the stamp.
    return cached('b', c, region, 1, filterKey, filter, bounds.topLeft() - region.topLeft());
}

std::optional<QImage> BelowImages::magnifierSourceImage(std::int64_t upTo, const QRectF &region,
                                                        double ppp) {
    const std::lock_guard lock(lock_);
    Content c;
    std::tie(c.lower, c.upper) = range(upTo);
    c.baseRect = QRectF(QPointF(0, 0), doc_.image().pointSize);
    c.leaveOut = Tool::magnifier;
    c.blursAbove = true;
    // Above zero when the request comes from an annotation drawn inside another picture, which
    // ends the nesting there.
    c.noReaders = depth_ > 0;
    return cached('g', c, region, ppp, {}, {}, {});
}

std::optional<QImage> BelowImages::smartInvertBackdrop(std::int64_t index, const QRectF &region,
                                                       double ppp, const QTransform &turn) {
    const std::lock_guard lock(lock_);
    Content c;
    std::tie(c.lower, c.upper) = range(index);
    c.baseRect = QRectF(QPointF(0, 0), doc_.image().pointSize);
    // Set at any depth, unlike in the other requests, so this backdrop does not start further
    // pictures for blur boxes or magnifiers.
    c.noReaders = true;
    c.turn = turn;
    char key[160];
    // Seventeen significant digits tell any two different doubles apart, so each turn gets its own
    // entry. A number takes at most 24 characters, so six of them with the word and the spaces
    // come to 154 and fit the buffer.
    std::snprintf(key, sizeof key, "turn %.17g %.17g %.17g %.17g %.17g %.17g", turn.m11(),
                  turn.m12(), turn.m21(), turn.m22(), turn.dx(), turn.dy());
    return cached('i', c, region, ppp, key, {}, {});
}

void BelowImages::drawFramedBackdrop(QPainter &p) {
    const std::lock_guard lock(lock_);
    if (passes_.framedBackdrop)
        passes_.framedBackdrop(p);
}

std::optional<QImage> BelowImages::blurredSource(std::int64_t index, double blur) {
    // The sources are shared between bands, so they are read under the same lock as the cache.
    const std::lock_guard lock(lock_);
    return sources_.blurredSource(doc_, index, blur);
}

} // namespace pictavo
