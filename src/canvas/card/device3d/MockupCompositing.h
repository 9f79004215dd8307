#pragma once

#include "canvas/card/device3d/DeviceScene.h"
#include "document/payload/FrameStyle.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <set>
#include <string>

class QPainter;

namespace pictavo {

struct BGLayout;
struct CanvasFraming;
class CanvasDocument;

// The canvas side of the model-rendered device mock-ups: which model and settings each device
// frame uses, the render density for the zoom, the composite onto the canvas with the card's one
// shadow, and the display quad and outline hull recorded for card mapping and clicks. The last
// render is kept per canvas by a signature of everything it was made from, so a redraw with
// nothing changed renders nothing.
namespace MockupCompositing {

// Renders larger than this many pixels are scaled down to it.
constexpr double maxPixels = 80'000'000;

// The last render of a canvas and what it was made from; a failed render is remembered too, so
// it is not retried on every redraw.
struct Cache {
    std::string signature;
    std::optional<device3d::DeviceScene::DeviceRender> render;
    double scale = 1;
    std::set<std::string> missingModels; // resource lookups that found no file
};

struct Input {
    const CanvasDocument &doc;
    const BGLayout &layout;
    std::function<QImage()> screenshot; // the card's effective image
    std::optional<Cache> &cache;
    bool isExporting = false;
    double backingScale = 0;  // 0 without a window
    double magnification = 1; // 0 without a scroll view
};

// Pixels per canvas point of the render: the backing scale when exporting, else 1.7 times the
// on-screen density, at least 0.8 while 2.5 times the backing scale allows, at most that.
double renderScale(bool isExporting, double backingScale, double magnification);

// The render's pixel size for a canvas of `canvas` points at `scale` pixels per point: never
// below 8 a side, and scaled down to maxPixels when larger (`usedScale` then gives way).
QSize outputSize(QSizeF canvas, double scale, double *usedScale);

// The recolouring of the frame's finish (`bgFrameColor` past 0, clamped into the device's
// table); none for index 0 or below, frames without a table, or an empty table.
using Recolor = std::function<std::optional<QColor>(const std::string &, const QColor &)>;
Recolor frameRecolor(const CanvasFraming &f);

// The resource name of a device frame's model ("" for other frames).
QString resourceName(FrameStyle frame);

// The render request of the device frame (model, display node, fix-ups and switches) for an
// output of `pixels` and the card in a canvas of `canvas` points.
device3d::DeviceScene::Request request(const CanvasDocument &doc, const BGLayout &layout,
                                       const QString &modelPath, QSize pixels,
                                       const QImage &screenshot);

// Draws the device's mock-up, true when drawn; false (the fields and the canvas unchanged)
// when the layout is degenerate, the frame is no device or the render fails.
bool drawSceneKit(QPainter &p, const Input &in);

// The render drawn over the canvas rectangle centred on the card, under the card's one shadow.
void compositeSceneKit(QPainter &p, const QImage &image, const CanvasFraming &f, QSizeF canvas,
                       const QRectF &card, double scale);

} // namespace MockupCompositing
} // namespace pictavo
