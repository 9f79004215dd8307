#pragma once

#include "document/Color.h"
#include "document/ColorAdjustment.h"
#include "document/GlobalLight.h"
#include "document/GradientStop.h"
#include "document/HalftoneSpec.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"
#include "document/payload/BGKind.h"
#include "document/payload/DeviceFrameColor.h"
#include "document/payload/FrameStyle.h"
#include "document/payload/InsetKind.h"

#include <QSizeF>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

struct FramingState;

// The framing fields a canvas stores for its screenshot card, typed as the drawing reads them,
// with the values a new canvas starts with. Unlike a FramingState, every value here is in range:
// applying a state clamps and converts it.
struct CanvasFraming {
    BGKind bgKind = BGKind::none;
    std::int64_t bgGradient = 0;
    Color bgColor = Color::rgba(0.96, 0.96, 0.96, 1);
    double bgPadding = 64;
    double bgInset = 0;
    double bgCorner = 12;
    double bgShadow = 0.45;
    double bgAlignX = 0.5;
    double bgAlignY = 0.5;
    double bgRatio = 0;
    double bgEdgeMargin = 0;
    std::int64_t bgWallpaper = 0;
    bool bgAutoBalance = false;
    FrameStyle bgFrame = FrameStyle::none;
    double bgBlur = 0;
    double bgPanX = 0.5;
    double bgPanY = 0.5;
    double bgScale = 1;
    std::optional<QSizeF> bgCanvasSize;
    double bgCropTop = 0;
    double bgCropBottom = 0;
    double bgCropLeft = 0;
    double bgCropRight = 0;
    std::optional<Color> bgInsetColor;
    double bgBrightness = 0;
    double bgRotation = 0;
    double bgYaw = 0;
    double bgPitch = 0;
    double bgDepth = 0;
    double bgShadowOpacity = 0.5;
    double bgOpacity = 1;
    std::int64_t cardLayerIndex = 0;
    std::optional<MeshSpec> bgMeshSpec;
    bool bgSizeMode = false;
    std::int64_t bgLinearGradient = 0;
    std::vector<GradientStop> bgLinearStops;
    double bgLinearAngle = 0;
    std::int64_t bgInsetGradient = -1;
    std::vector<GradientStop> bgInsetStops;
    double bgInsetAngle = 0;
    InsetKind bgInsetKind = InsetKind::auto_;
    std::int64_t bgInsetMesh = 0;
    std::int64_t bgInsetImage = 0;
    double bgInsetBrightness = 0;
    double bgInsetBlur = 0;
    std::optional<MeshSpec> bgInsetMeshSpec;
    double bgInsetOpacity = 1;
    bool bgIpadLandscape = false;
    GlobalLight globalLight;
    std::optional<std::vector<double>> bgCornerRadii;
    std::vector<ShadowSpec> bgShadowSpecs{initialShadow()};
    double bgInset2 = 0;
    InsetKind bgInset2Kind = InsetKind::auto_;
    std::optional<Color> bgInset2Color;
    std::int64_t bgInset2Gradient = -1;
    std::vector<GradientStop> bgInset2Stops;
    double bgInset2Angle = 0;
    std::int64_t bgInset2Mesh = 0;
    std::optional<MeshSpec> bgInset2MeshSpec;
    std::int64_t bgInset2Image = 0;
    double bgInset2Brightness = 0;
    double bgInset2Blur = 0;
    double bgInset2Opacity = 1;
    ColorAdjustment imageColor;
    HalftoneSpec bgHalftone;
    bool bgShadowsOn = true;
    std::int64_t bgCornerStyle = 1;
    std::int64_t bgFrameColor = 0;
    double bgOffsetX = 0;
    double bgOffsetY = 0;
    std::optional<DeviceFrameColor> frameColorOverride;

    bool operator==(const CanvasFraming &) const = default;

    // The one soft drop shadow a new canvas starts with.
    static ShadowSpec initialShadow();
    // The layer a legacy card shadow of strength `shadow` (> 0.01) stands for.
    static ShadowSpec legacyShadow(double shadow, double shadowOpacity);

    // These fields as a framing state: no outline colour becomes [], no fixed size 0 x 0, a
    // neutral colour adjustment absent; colours become their four sRGB components.
    FramingState currentFramingState() const;
    // Sets every framing field from `state`, bringing each value into range: unknown background
    // kinds and frames become none, outline kinds 5 or more auto, colour lists of another length
    // than four system red (background) or no colour (outlines), and the numeric limits of the
    // card (crops 0...0.9, scale at least 0.1, brightness -1...1, corner style 1...3, ...).
    // Placement, size, tilt, radius, blur and inset numbers that are not finite take their
    // initial value, and finite ones stay within framingbounds::kLimit (a document may hold any
    // finite number there: it is read as it is and brought into range here). `frameColorOverride`
    // is left alone. The caller drops its render caches and lays out.
    void applyFramingState(const FramingState &state);
};

} // namespace pictavo
