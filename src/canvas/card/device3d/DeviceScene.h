#pragma once

#include "canvas/card/device3d/SceneGraph.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::device3d {

// The 3D device mock-up: a model copy with parts hidden, recoloured, glossed and blackened by
// name, the screenshot mapped onto its display, posed by the card's yaw, pitch and roll, framed
// and lit by a fixed studio rig and rendered offscreen with 4x multisampling. The display's
// corners and the model's box are projected with the render's own matrices, so the canvas can
// map and hit-test the device.
namespace DeviceScene {

struct DeviceRender {
    QImage image; // exactly the requested pixel size
    // Display corners in image pixels (origin top-left, y down): bottom start, bottom end, top
    // end, top start along the display's horizontal axis; empty when no screenshot was mapped.
    std::vector<QPointF> screenQuad;
    // The model box's eight corners in image pixels, in Box::corners() order.
    std::vector<QPointF> boxCorners;
};

struct Request {
    QString path;               // the model file
    std::string screenNodeName; // exact name of the display node
    QSize pointSize;            // output pixels; both sides must exceed 1
    double yaw = 0, pitch = 0, roll = 0;
    std::optional<QImage> screen; // none keeps the model's own display
    std::vector<std::string> hide;
    std::function<void(Node &root)> prepare; // model fix-ups; runs after hiding
    QVector3D preRotation;                   // Euler angles that stand the model up
    bool screenFrontOnly = false;
    bool drawNotch = false;
    double notchHeight = 0.13; // of the display texture's width
    bool flipU = false, flipV = false;
    bool fitToFrame = false;
    double lightScale = 1;
    std::optional<double> roughnessOverride;
    std::vector<std::string> glossyNodes;
    std::vector<std::string> blackNodes;
    // (material name, diffuse colour) -> replacement, or none to keep it.
    std::function<std::optional<QColor>(const std::string &, const QColor &)> recolor;
    double panX = 0.5, panY = 0.5;
    std::optional<double> fillFraction;
    QColor background = Qt::transparent;
};

// Why the last render failed, for the usage event and for tests.
enum class Failure { none, usdzLoadFailed, noBBox, noMetalDevice };
const char *reasonText(Failure f);

// Usage events go through this hook ("mockup.render" with its properties); empty until the
// application installs its reporter.
extern std::function<void(const std::string &name, const QVariantMap &properties)> usageHook;

// Renders one mock-up; none on failure (`failure` then says why).
std::optional<DeviceRender> renderModel(const Request &r, Failure *failure = nullptr);

// Renders performed in this process (successful or not past the loader), for tests that check
// that a redraw with nothing changed renders nothing.
long long renderCount();

// --- Steps of a render, exposed for their tests

// The display rectangle of the display node's vertices in `root`'s space: bottom start, bottom
// end, top end, top start; `alongZ` tells which horizontal axis it runs along. Also gives the
// per-vertex texture coordinates.
struct DisplayMapping {
    std::array<QVector3D, 4> quad;
    bool alongZ = false;
    double horizontalRange = 1, verticalRange = 1;
    std::vector<QVector2D> uvs;
};
DisplayMapping mapDisplay(const Node &display, const Node &root, bool flipU, bool flipV);

// The display texture: 2600 pixels high, the screenshot aspect-filled at the pan position, the
// optional notch pill; `hRange`/`vRange` give its width.
QImage displayTexture(const QImage &screen, double hRange, double vRange, double panX, double panY,
                      bool drawNotch, double notchHeight);

// Applies the hide, recolour, roughness and black steps to a model copy.
void applyMaterialEdits(Node &root, const Request &r);

// The display node: the last node in hierarchy order named `name` with a geometry.
Node *findDisplay(Node &root, const std::string &name);

} // namespace DeviceScene
} // namespace pictavo::device3d
