#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

namespace pictavo::Portal {

// Where each output lies in the one picture the Screenshot portal hands out. The compositor
// lays outputs out in logical pixels and renders the picture at the largest output scale (what
// wlroots' grim and the other portals do), so a point of the layout is `pixelsPerPoint` picture
// pixels everywhere; an output of a smaller scale is brought back to its own device pixels when
// its display is captured (the capture engine scales to the display's pixel ratio).
struct Output {
    QString name;  // QScreen::name(): the Wayland output's name
    QRect logical; // the compositor's layout, logical pixels
    double scale = 1;
    bool primary = false;
};

struct DesktopLayout {
    std::vector<Output> outputs;
    QRect logicalBounds; // the union of the outputs
    double pixelsPerPoint = 1;
    // The output in picture coordinates: its logical rectangle times pixelsPerPoint (the
    // coordinates the capture layer calls root pixels on every session).
    QRect pixelBounds(const Output &output) const;
    // The whole picture in the same coordinates.
    QRect pictureBounds() const;
};

DesktopLayout layoutOf(std::vector<Output> outputs);

// The outputs of this process's Wayland connection, from Qt's screens.
std::vector<Output> currentOutputs();

// `rect` (picture coordinates) cut from a desktop picture: the picture is first brought to the
// layout's size if the portal rendered it at another (a desktop that renders at physical pixels
// of other scales); what lies outside it is black. RGB32.
QImage cut(const QImage &desktop, const DesktopLayout &layout, const QRect &rect,
           std::string *error);

} // namespace pictavo::Portal
