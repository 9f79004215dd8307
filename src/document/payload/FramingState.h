#pragma once

#include "document/ColorAdjustment.h"
#include "document/GlobalLight.h"
#include "document/GradientStop.h"
#include "document/HalftoneSpec.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace pictavo {

// The whole framing of the screenshot card as one value: background, padding, outline rings,
// corners, shadows, device frame, 3D tilt, crop, colour adjustment and halftone. Undo snapshots,
// framing presets and video projects hold it; the canvas takes it from its fields and applies it
// back (CanvasFraming). Values are kept exactly as given: codes out of range, colours of the
// wrong length and out-of-range numbers are corrected only when applied to a canvas.
//
// Colours are [r, g, b, a] sRGB lists; any other length means "no colour". Lengths are points,
// `rotation`, `yaw` and `pitch` radians. The member initialisers are the defaults of keys that
// are missing on reading.
struct FramingState {
    std::int64_t kind = 0;     // BGKind code
    std::int64_t gradient = 0; // mesh gradient list index (kind gradient, no meshSpec)
    std::vector<double> color{0.96, 0.96, 0.96, 1};
    double padding = 0;
    double inset = 0; // width of the first outline ring
    double corner = 12;
    double shadow = 0; // legacy single card shadow strength, 0...1
    double alignX = 0.5;
    double alignY = 0.5;
    double ratio = 0; // forced canvas width/height; 0 follows the card
    double edgeMargin = 0;
    std::int64_t wallpaper = 0; // image source index; -1 the screenshot itself
    bool autoBalance = false;
    std::int64_t frame = 0; // FrameStyle code
    double blur = 0;
    double panX = 0.5;
    double panY = 0.5;
    double scale = 1;
    double canvasW = 0; // fixed canvas size, in force only when both sides exceed 0.5
    double canvasH = 0;
    double cropT = 0; // fractions cut away, applied clamped to 0...0.9
    double cropB = 0;
    double cropL = 0;
    double cropR = 0;
    std::vector<double> insetColor; // [] none
    double brightness = 0;
    double rotation = 0;
    double yaw = 0;
    double pitch = 0;
    double depth = 0;
    double shadowOpacity = 0.5;
    double opacity = 1;
    std::int64_t cardLayerIndex = 0; // annotations drawn behind the card
    std::optional<MeshSpec> meshSpec;
    bool sizeMode = false;
    std::int64_t linGrad = 0;
    std::vector<GradientStop> linStops;
    double linAngle = 0;
    std::int64_t insGrad = -1;
    std::vector<GradientStop> insStops;
    double insAngle = 0;
    std::int64_t insKind = 0; // InsetKind code
    std::int64_t insMesh = 0;
    std::int64_t insImage = 0;
    double insBright = 0;
    double insBlur = 0;
    std::optional<MeshSpec> insMeshSpec;
    double insOpacity = 1;
    bool ipadLandscape = false;
    GlobalLight globalLight;
    std::optional<std::vector<double>> cornerRadii;
    std::optional<std::vector<ShadowSpec>> shadowSpecs;
    double ins2W = 0;
    std::int64_t ins2Kind = 0;
    std::vector<double> ins2Color;
    std::int64_t ins2Grad = -1;
    std::vector<GradientStop> ins2Stops;
    double ins2Angle = 0;
    std::int64_t ins2Mesh = 0;
    std::optional<MeshSpec> ins2MeshSpec;
    std::int64_t ins2Image = 0;
    double ins2Bright = 0;
    double ins2Blur = 0;
    double ins2Opacity = 1;
    std::optional<ColorAdjustment> imageColor;
    std::optional<HalftoneSpec> halftone;
    bool shadowsOn = true;
    std::int64_t cornerStyle = 1;
    std::int64_t frameColor = 0;
    double offsetX = 0;
    double offsetY = 0;

    bool operator==(const FramingState &) const = default;

    // One object with the 71 keys in declaration order (the framing field table,
    // FramingFields.h); optionals only when present. Throws
    // EncodeError for a non-finite number.
    nlohmann::ordered_json toJson() const;
    // Every key optional (missing or null gives the default); a present key of the wrong type,
    // or a nested record its own reader refuses, throws DecodeError and nothing is returned.
    // Unknown keys are ignored.
    static FramingState fromJson(const nlohmann::json &value);
};

} // namespace pictavo
