#pragma once

#include "canvas/layout/CardPlacement.h"
#include "document/Color.h"
#include "document/payload/BGKind.h"

#include <QSizeF>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

struct CanvasFraming;

// The whole framing in one call, as the control server's framing command sets it.
struct BackgroundSettings {
    BGKind kind = BGKind::none;
    std::int64_t gradient = 0;
    Color color;
    double padding = 0;
    double inset = 0;
    double corner = 0;
    double shadow = 0; // the legacy strength; above 0.01 it stands for one drop shadow
    double alignX = 0.5;
    double alignY = 0.5;
    double ratio = 0;
    std::int64_t wallpaper = 0;
    bool autoBalance = false;
    std::int64_t frame = 0; // a FrameStyle code; an unknown one is no frame
    double edgeMargin = 0;
    double blur = 0;
    double panX = 0.5;
    double panY = 0.5;
    double scale = 1;
    std::optional<QSizeF> canvasSize;
    double cropTop = 0;
    double cropBottom = 0;
    double cropLeft = 0;
    double cropRight = 0;
    std::optional<Color> insetColor;
    double brightness = 0;
    std::optional<std::vector<double>> cornerRadii; // four, else none
    std::int64_t frameColor = 0;
    double offsetX = 0;
    double offsetY = 0;
};

// Writes `s` into the framing: crops within 0...0.9, scale at least 0.1, brightness within
// -1...1, four corner radii or none, frame colour at least 0, outline 1 solid with a colour and
// automatic without; outline 2 is reset and the shadow list follows the legacy strength at the
// current legacy opacity. Every other framing field (size mode, meshes, gradients, tilt,
// halftone) stays. Padding that is not a number gives 0; any other non-finite number, and a fixed
// size that is not a positive finite size, leaves its field as it was. The canvas drops its
// balance caches and lays out.
CardRefresh applyBackgroundSettings(CanvasFraming &f, const BackgroundSettings &s);

} // namespace pictavo
