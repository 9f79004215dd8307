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

    // One object with the 71 keys in declaration order; optionals only when present. Throws
    // EncodeError for a non-finite number.
    nlohmann::ordered_json toJson() const;
    // Every key optional (missing or null gives the default); a present key of the wrong type,
    // or a nested record its own reader refuses, throws DecodeError and nothing is returned.
    // Unknown keys are ignored.
    static FramingState fromJson(const nlohmann::json &value);

    // Calls `v(key, member)` or `v.length(key, member)` for every field, in written order.
    template <class Self, class V> static void visitFields(Self &s, V &&v);
};

template <class Self, class V> void FramingState::visitFields(Self &s, V &&v) {
    v("kind", s.kind);
    v("gradient", s.gradient);
    v("color", s.color);
    v.length("padding", s.padding);
    v.length("inset", s.inset);
    v.length("corner", s.corner);
    v("shadow", s.shadow);
    v("alignX", s.alignX);
    v("alignY", s.alignY);
    v.length("ratio", s.ratio);
    v.length("edgeMargin", s.edgeMargin);
    v("wallpaper", s.wallpaper);
    v("autoBalance", s.autoBalance);
    v("frame", s.frame);
    v.length("blur", s.blur);
    v("panX", s.panX);
    v("panY", s.panY);
    v.length("scale", s.scale);
    v.length("canvasW", s.canvasW);
    v.length("canvasH", s.canvasH);
    v("cropT", s.cropT);
    v("cropB", s.cropB);
    v("cropL", s.cropL);
    v("cropR", s.cropR);
    v("insetColor", s.insetColor);
    v("brightness", s.brightness);
    v("rotation", s.rotation);
    v("yaw", s.yaw);
    v("pitch", s.pitch);
    v.length("depth", s.depth);
    v("shadowOpacity", s.shadowOpacity);
    v("opacity", s.opacity);
    v("cardLayerIndex", s.cardLayerIndex);
    v("meshSpec", s.meshSpec);
    v("sizeMode", s.sizeMode);
    v("linGrad", s.linGrad);
    v("linStops", s.linStops);
    v("linAngle", s.linAngle);
    v("insGrad", s.insGrad);
    v("insStops", s.insStops);
    v("insAngle", s.insAngle);
    v("insKind", s.insKind);
    v("insMesh", s.insMesh);
    v("insImage", s.insImage);
    v("insBright", s.insBright);
    v.length("insBlur", s.insBlur);
    v("insMeshSpec", s.insMeshSpec);
    v("insOpacity", s.insOpacity);
    v("ipadLandscape", s.ipadLandscape);
    v("globalLight", s.globalLight);
    v("cornerRadii", s.cornerRadii);
    v("shadowSpecs", s.shadowSpecs);
    v.length("ins2W", s.ins2W);
    v("ins2Kind", s.ins2Kind);
    v("ins2Color", s.ins2Color);
    v("ins2Grad", s.ins2Grad);
    v("ins2Stops", s.ins2Stops);
    v("ins2Angle", s.ins2Angle);
    v("ins2Mesh", s.ins2Mesh);
    v("ins2MeshSpec", s.ins2MeshSpec);
    v("ins2Image", s.ins2Image);
    v("ins2Bright", s.ins2Bright);
    v.length("ins2Blur", s.ins2Blur);
    v("ins2Opacity", s.ins2Opacity);
    v("imageColor", s.imageColor);
    v("halftone", s.halftone);
    v("shadowsOn", s.shadowsOn);
    v("cornerStyle", s.cornerStyle);
    v("frameColor", s.frameColor);
    v.length("offsetX", s.offsetX);
    v.length("offsetY", s.offsetY);
}

} // namespace pictavo
