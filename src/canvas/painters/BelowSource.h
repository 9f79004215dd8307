#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QPainter;

namespace pictavo {

// What the painters that show the canvas's own pixels (blur boxes, magnifiers, image paints)
// ask of the renderer that runs them: the pixels below an annotation, rendered offscreen and
// kept until the document changes, and the image paint sources. Main thread only.
class BelowSource {
public:
    // Turns an image of what lies below into what a painter shows. `origin` is where the
    // drawing rectangle's top-left corner lies in the image's pixels, so that mosaic cells stay
    // fixed to the document whichever part of it was rendered.
    using Filter = std::function<QImage(const QImage &image, QPointF origin)>;

    virtual ~BelowSource() = default;

    // The base picture: the video frame shown in place of the capture while a video time is
    // set and a frame exists, else the capture's bitmap; it covers the capture's point size.
    virtual QImage baseImage() const = 0;

    // What lies below a blur box at `upTo` (the annotation count for one not in the document),
    // over `region` (document points, a whole-point part of `bounds`, the drawing rectangle) at
    // one pixel per point: the background when one is drawn, the base picture over `bounds`,
    // and the annotations from the card layer up to `upTo` other than blur boxes. `filter`,
    // named by `filterKey` (empty: none), is applied before the result is kept. Nothing when
    // `bounds` would need more than 80,000,000 pixels at that density, or is empty.
    virtual std::optional<QImage> mosaicBelowImage(std::int64_t upTo, const QRectF &bounds,
                                                   const QRectF &region,
                                                   const std::string &filterKey = {},
                                                   const Filter &filter = {}) = 0;

    // The base picture alone over `region`, placed over `bounds`, filtered the same way: what
    // a blur box shows when there is no image below.
    virtual std::optional<QImage> baseRegionImage(const QRectF &bounds, const QRectF &region,
                                                  const std::string &filterKey,
                                                  const Filter &filter) = 0;

    // The content a magnifier at `upTo` enlarges: `region` at `ppp` pixels per point, with the
    // background, the base picture, the annotations from the card layer up to `upTo` other
    // than magnifiers, and every blur box above. Nothing above 80,000,000 pixels.
    virtual std::optional<QImage> magnifierSourceImage(std::int64_t upTo, const QRectF &region,
                                                       double ppp) = 0;

    // What a smart-invert annotation at `index` reads its colours from: `region` at `ppp` pixels
    // per point with the background, the base picture and the annotations from the card layer
    // up to `index` other than blur boxes and magnifiers, seen through `turn` undone (a turned
    // annotation reads the backdrop under its turned self).
    virtual std::optional<QImage> smartInvertBackdrop(std::int64_t index, const QRectF &region,
                                                      double ppp, const QTransform &turn) = 0;

    // The framed backdrop without annotations: the background and the card holding the
    // capture, over the whole canvas in canvas points, by the exporting rules. What
    // auto-contrast text measures on a framed canvas.
    virtual void drawFramedBackdrop(QPainter &p) = 0;

    // The image of paint source `index` (-1: the capture; otherwise a framing background
    // source), Gaussian-blurred with radius `blur` (in the source's pixels) when above 0.5.
    virtual std::optional<QImage> blurredSource(std::int64_t index, double blur) = 0;
};

} // namespace pictavo
