/*
 * Works out crops from a handle drag, for the card in view coordinates and for an image object in
 * document coordinates. The press rebuilds the full, uncropped frame from the visible box and the
 * current crop, and keeps both in the returned drag state. Each step then computes the crop afresh
 * from that state and the pointer, so rounding doesn't build up and dragging back restores what
 * was hidden. Only the edges that belong to the grabbed handle move.
 */
#include "canvas/interaction/CropDrag.h"

#include "canvas/interaction/PointerController.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/state/CanvasDocument.h"
#include "document/transform/HandleGeometry.h"

#include <algorithm>
#include <cmath>

namespace pictavo::CropDrag {

namespace {

constexpr double minKept = 0.05; // of the full frame, between opposite edges
constexpr double maxMargin = 0.9;
constexpr double handleReach = 12; // screen points

// A missing or non-finite entry gives the fallback, so a short start vector is read as uncropped
// on the edges it lacks.
double startAt(const std::vector<double> &v, std::size_t i, double fallback) {
    return i < v.size() && std::isfinite(v[i]) ? v[i] : fallback;
}

} // namespace

void setBgCrop(CanvasDocument &doc, double top, double bottom, double left, double right) {
    // All four values are checked before anything is written, so a refused call leaves the framing
    // untouched, the canvas size included.
    for (double v : {top, bottom, left, right})
        if (!std::isfinite(v))
            return;
    CanvasFraming &f = doc.framing;
    // Taken from the layout before the new margins are stored below, so it is the size the canvas
    // had before this crop.
    if (!f.bgCanvasSize)
        f.bgCanvasSize = doc.layout().canvas;
    f.bgCropTop = std::clamp(top, 0.0, maxMargin);
    f.bgCropBottom = std::clamp(bottom, 0.0, maxMargin);
    f.bgCropLeft = std::clamp(left, 0.0, maxMargin);
    f.bgCropRight = std::clamp(right, 0.0, maxMargin);
}

std::array<double, 4> cardMargins(const std::vector<double> &start, int handle, const QRectF &full,
                                  QPointF p) {
    double top = startAt(start, 0, 0), bottom = startAt(start, 1, 0), left = startAt(start, 2, 0),
           right = startAt(start, 3, 0);
    const double w = std::max(full.width(), 0.01), h = std::max(full.height(), 0.01);
    // Limits a margin so that 0.05 of the frame stays visible: with 0.3 cropped on the opposite
    // side, a pointer asking for 0.8 gets 0.65.
    const auto edge = [](double v, double opposite) {
        return std::max(0.0, std::min(v, 1 - opposite - minKept));
    };
    const HandleGeometry::CropEdges e = HandleGeometry::cropEdges(handle);
    if (e.l)
        left = edge((p.x() - full.left()) / w, right);
    if (e.r)
        right = edge((full.right() - p.x()) / w, left);
    if (e.t)
        top = edge((p.y() - full.top()) / h, bottom);
    if (e.b)
        bottom = edge((full.bottom() - p.y()) / h, top);
    return {top, bottom, left, right};
}

std::array<double, 4> objectPart(const std::vector<double> &start, int handle, const QRectF &full,
                                 QPointF p) {
    double left = startAt(start, 0, 0), top = startAt(start, 1, 0);
    // Sizes are turned into edges so that each can move alone, and back into sizes at the end.
    // With a start of x 0.2 and width 0.5 the right edge is 0.7, so a left edge dragged to 0.9
    // stops at 0.65 and the width becomes 0.05.
    double right = left + startAt(start, 2, 1), bottom = top + startAt(start, 3, 1);
    const double u = (p.x() - full.left()) / std::max(full.width(), 0.01);
    const double v = (p.y() - full.top()) / std::max(full.height(), 0.01);
    const HandleGeometry::CropEdges e = HandleGeometry::cropEdges(handle);
    if (e.l)
        left = std::min(std::max(u, 0.0), right - minKept);
    if (e.r)
        right = std::min(std::max(u, left + minKept), 1.0);
    if (e.t)
        top = std::min(std::max(v, 0.0), bottom - minKept);
    if (e.b)
        bottom = std::min(std::max(v, top + minKept), 1.0);
    return {left, top, right - left, bottom - top};
}

std::optional<drag::Crop> press(CanvasDocument &doc, const CropTarget &target,
                                const PointerEvent &e, double magnification) {
    const double m = std::max(magnification, 0.05);
    drag::Crop crop;
    if (target.kind == CropTarget::Kind::card) {
        const QRectF c = doc.layout().card;
        const auto hit = HandleGeometry::cropHandleHit(e.view, c, handleReach / m);
        if (!hit)
            return std::nullopt;
        const CanvasFraming &f = doc.framing;
        // The visible card is what the margins leave of the full one: 300 wide with 0.2 cropped on
        // each side means a full width of 300 / 0.6 = 500, starting 100 left of the card. The
        // floor of 0.01 avoids division by zero.
        const double w = c.width() / std::max(1 - f.bgCropLeft - f.bgCropRight, 0.01);
        const double h = c.height() / std::max(1 - f.bgCropTop - f.bgCropBottom, 0.01);
        crop.handle = *hit;
        crop.full = QRectF(c.left() - f.bgCropLeft * w, c.top() - f.bgCropTop * h, w, h);
        crop.startCrop = {f.bgCropTop, f.bgCropBottom, f.bgCropLeft, f.bgCropRight};
    } else {
        if (target.index < 0 || std::size_t(target.index) >= doc.annotations().size())
            return std::nullopt;
        const Annotation &a = doc.annotations()[std::size_t(target.index)];
        const QRectF b = QRectF(a.start, a.end).normalized();
        const double c = std::max(doc.layout().contentScale, 0.01);
        // The box is in document points, so the reach is divided by the content scale too: at
        // magnification 2 and scale 0.5 it is 12 document points.
        const auto hit = HandleGeometry::cropHandleHit(e.doc, b, handleReach / (m * c));
        if (!hit)
            return std::nullopt;
        // A crop that is absent or doesn't have exactly four values counts as the whole image.
        const std::vector<double> part = a.imageBalanceCrop && a.imageBalanceCrop->size() == 4
                                             ? *a.imageBalanceCrop
                                             : std::vector<double>{0, 0, 1, 1};
        const double w = b.width() / std::max(part[2], 0.01);
        const double h = b.height() / std::max(part[3], 0.01);
        crop.handle = *hit;
        crop.full = QRectF(b.left() - w * part[0], b.top() - h * part[1], w, h);
        crop.startCrop = part;
    }
    // Recorded only once a handle is hit, so a missed press adds no undo step. The drag steps
    // record none, which makes the whole drag one undo.
    doc.recordUndo();
    return crop;
}

void step(CanvasDocument &doc, const CropTarget &target, const drag::Crop &m,
          const PointerEvent &e) {
    if (target.kind == CropTarget::Kind::card) {
        auto [top, bottom, left, right] = cardMargins(m.startCrop, m.handle, m.full, e.view);
        // The card is aligned for the margins it will show, which setBgCrop keeps within 0.9.
        for (double *v : {&top, &bottom, &left, &right})
            *v = std::min(*v, maxMargin);
        setBgCrop(doc, top, bottom, left, right);
        CanvasFraming &f = doc.framing;
        // Read after `setBgCrop`, which has fixed the canvas size by then unless it refused the
        // margins.
        const QSizeF canvas = f.bgCanvasSize.value_or(doc.layout().canvas);
        const double spareX = canvas.width() - (1 - left - right) * m.full.width();
        const double spareY = canvas.height() - (1 - top - bottom) * m.full.height();
        // Alignment is the visible card's left edge as a share of the free width. On a canvas of
        // 1000, a full card of 500 at x 100 with 0.2 cropped on each side shows 300 from x 200,
        // giving 200 / 700, about 0.29. The offset is zeroed because the alignment now holds the
        // whole position. With half a unit or less to spare the division would be meaningless, so
        // the card is centred.
        if (spareX > 0.5) {
            f.bgAlignX = std::clamp((m.full.left() + left * m.full.width()) / spareX, 0.0, 1.0);
            f.bgOffsetX = 0;
        } else {
            f.bgAlignX = 0.5;
        }
        if (spareY > 0.5) {
            f.bgAlignY = std::clamp((m.full.top() + top * m.full.height()) / spareY, 0.0, 1.0);
            f.bgOffsetY = 0;
        } else {
            f.bgAlignY = 0.5;
        }
        return;
    }
    // The index is checked again on each step, because the list may have changed since the press.
    if (target.index < 0 || std::size_t(target.index) >= doc.annotations().size())
        return;
    const auto [x, y, w, h] = objectPart(m.startCrop, m.handle, m.full, e.doc);
    Annotation a = doc.annotations()[std::size_t(target.index)];
    a.imageBalanceCrop = std::vector<double>{x, y, w, h};
    // The box is the kept part mapped onto the fixed full frame: with the frame at x 100 and 400
    // wide, a part at 0.25 of width 0.5 runs from 200 to 400. Crop and box must change together or
    // the image would shift or stretch.
    a.start = QPointF(m.full.left() + x * m.full.width(), m.full.top() + y * m.full.height());
    a.end =
        QPointF(m.full.left() + (x + w) * m.full.width(), m.full.top() + (y + h) * m.full.height());
    doc.replaceAnnotation(std::size_t(target.index), std::move(a));
    if (doc.onSelectionChanged)
        doc.onSelectionChanged();
}

} // namespace pictavo::CropDrag
