#pragma once

#include "canvas/painters/BelowSource.h"
#include "canvas/render/BelowImageCache.h"
#include "document/Tool.h"

#include <QRectF>
#include <cstddef>
#include <functional>
#include <mutex>

class QPainter;

namespace pictavo {

class CardImages;
class CanvasDocument;
struct CanvasViewState;

// The renderer's side of BelowSource: renders what lies below through the renderer's own
// passes (background fill, the per-index annotation step) into offscreen images, and keeps
// them in the canvas's BelowImageCache.
//
// Pictures below nest one level only. A magnifier's source shows the blur boxes in it, and
// a blur box's picture shows the magnifiers under it; a picture asked for while another is
// being rendered leaves out every blur box and magnifier, so a blur above a magnifier does
// not recurse through the magnifier back into itself.
class BelowImages final : public BelowSource {
public:
    struct Passes {
        // The background fill over a rectangle in the painter's current coordinates.
        std::function<void(QPainter &, const QRectF &)> background;
        // The composite pass's step for one annotation index (visibility, clip masks, video
        // time, effects and body) in document coordinates.
        std::function<void(QPainter &, std::size_t)> annotation;
        // Whether the pass draws for an export (no editor-only marks).
        std::function<bool()> exporting;
        // The framed backdrop without annotations (see BelowSource::drawFramedBackdrop).
        std::function<void(QPainter &)> framedBackdrop;
    };

    // `lock` is held while a picture is asked for: the cache and the sources are shared by the
    // bands of one repaint, each drawn by a renderer of its own.
    BelowImages(const CanvasDocument &document, const CanvasViewState &view, BelowImageCache &cache,
                CardImages &sources, std::recursive_mutex &lock, Passes passes);

    QImage baseImage() const override;
    std::optional<QImage> mosaicBelowImage(std::int64_t upTo, const QRectF &bounds,
                                           const QRectF &region, const std::string &filterKey,
                                           const Filter &filter) override;
    std::optional<QImage> baseRegionImage(const QRectF &bounds, const QRectF &region,
                                          const std::string &filterKey,
                                          const Filter &filter) override;
    std::optional<QImage> magnifierSourceImage(std::int64_t upTo, const QRectF &region,
                                               double ppp) override;
    std::optional<QImage> smartInvertBackdrop(std::int64_t index, const QRectF &region, double ppp,
                                              const QTransform &turn) override;
    void drawFramedBackdrop(QPainter &p) override;
    std::optional<QImage> blurredSource(std::int64_t index, double blur) override;

    // Whether a picture below is being rendered right now (its annotations are being drawn).
    bool rendering() const { return depth_ > 0; }

private:
    struct Content {
        std::size_t lower = 0, upper = 0;
        QRectF baseRect;
        bool baseOnly = false;
        Tool leaveOut = Tool::select; // the requesting painter's own tool
        bool blursAbove = false;      // also the blur boxes from `upper` on
        bool noReaders = false;       // nested: no blur boxes or magnifiers at all
        QTransform turn;              // undone before drawing
    };
    std::optional<QImage> cached(char kind, const Content &content, const QRectF &region,
                                 double ppp, const std::string &filterKey, const Filter &filter,
                                 QPointF origin);
    std::optional<QImage> render(const Content &content, const QRectF &region, double ppp);
    std::pair<std::size_t, std::size_t> range(std::int64_t upTo) const;
    BelowImageCache::Stamp stamp() const;

    const CanvasDocument &doc_;
    const CanvasViewState &view_;
    BelowImageCache &cache_;
    CardImages &sources_; // the image paint sources, blurred and cached
    std::recursive_mutex &lock_;
    Passes passes_;
    int depth_ = 0; // pictures below being rendered right now
};

} // namespace pictavo
