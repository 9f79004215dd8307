#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>

#include <memory>
#include <vector>

namespace pictavo {

// A bounded offscreen layer: what a transparency layer or a clip to an image mask is on the
// canvas. The layer is an ARGB32_Premultiplied image covering `bounds` in device pixels
// (intersected with the target's device and clip, rounded outward). Drawing goes to painter(),
// which starts with the target's transform, render hints, pen, brush and font, at opacity 1 and
// source-over. end() applies the masks and composites the layer onto the target once, with the
// opacity and composition mode the target had when the layer began (so a group drawn at 50 %
// fades as one, and a multiply layer multiplies as one):
//
//   for each mask M over rect Rm:  layer = layer ∘ DestinationIn(M drawn into Rm), and the
//                                  layer is cleared outside Rm  (masks intersect)
//   target = target ∘ mode(layer · opacity)
//
// A layer whose area is empty paints nothing (painter() then draws into a scratch pixel).
// A layer above maxPixels is not made: painter() is the target itself, masks are ignored, and
// the refusal is logged (the content still appears, without group opacity or mask).
class OffscreenLayer {
public:
    static constexpr long long maxPixels = 80'000'000;

    OffscreenLayer(QPainter &target, const QRectF &bounds);
    ~OffscreenLayer();
    OffscreenLayer(const OffscreenLayer &) = delete;
    OffscreenLayer &operator=(const OffscreenLayer &) = delete;

    QPainter &painter();
    // Adds a mask: the layer keeps its pixels where `mask` (drawn into `rect`, in the layer's
    // starting logical coordinates) is opaque, in proportion to the mask's alpha.
    void clipToMask(const QImage &mask, const QRectF &rect);
    // Composites the layer onto the target; later calls do nothing. Called by the destructor.
    void end();

    // The layer's area in device pixels of the target (empty when none was made).
    QRect deviceRect() const { return deviceRect_; }
    bool isOffscreen() const { return layerPainter_ != nullptr; }

private:
    struct Mask {
        QImage image;
        QRectF rect;
    };
    QPainter &target_;
    QRect deviceRect_;
    QTransform startTransform_; // layer logical → layer pixels
    QTransform deviceScale_;    // target world → target device
    qreal opacity_ = 1.0;
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
    QImage image_;
    std::unique_ptr<QPainter> layerPainter_;
    QImage scratch_;
    std::unique_ptr<QPainter> scratchPainter_;
    std::vector<Mask> masks_;
    bool ended_ = false;
};

} // namespace pictavo
