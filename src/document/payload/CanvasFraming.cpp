#include "document/payload/CanvasFraming.h"

#include "document/CodingSupport.h"
#include "document/payload/FramingBounds.h"
#include "document/payload/FramingState.h"

#include <algorithm>

namespace pictavo {

namespace {

static_assert(framingbounds::kLimit == coding::kCoordinateLimit);
using framingbounds::bounded;

std::vector<double> components(const std::optional<Color> &c) {
    return c ? c->rgbaComponents() : std::vector<double>{};
}

std::optional<Color> outlineColor(const std::vector<double> &rgba) {
    if (rgba.size() != 4)
        return std::nullopt;
    return Color::fromRGBA(rgba);
}

} // namespace

ShadowSpec CanvasFraming::initialShadow() {
    ShadowSpec s;
    s.color = {0, 0, 0};
    s.opacity = 0.75;
    s.offsetX = 0;
    s.offsetY = 8.3;
    s.blur = 26;
    return s;
}

ShadowSpec CanvasFraming::legacyShadow(double shadow, double shadowOpacity) {
    const double o = std::clamp(shadowOpacity, 0.0, 1.0);
    ShadowSpec s;
    s.color = {0, 0, 0};
    s.opacity = 1 - (1 - o) * (1 - o);
    s.offsetX = 0;
    s.offsetY = 2 + 14 * shadow;
    s.blur = 8 + 40 * shadow;
    s.spread = 0;
    s.contour = ShadowSpec::Contour::gaussian;
    s.useGlobalLight = false;
    return s;
}

FramingState CanvasFraming::currentFramingState() const {
    FramingState s;
    s.kind = BGKindInfo::rawValue(bgKind);
    s.gradient = bgGradient;
    s.color = bgColor.rgbaComponents();
    s.padding = bgPadding;
    s.inset = bgInset;
    s.corner = bgCorner;
    s.shadow = bgShadow;
    s.alignX = bgAlignX;
    s.alignY = bgAlignY;
    s.ratio = bgRatio;
    s.edgeMargin = bgEdgeMargin;
    s.wallpaper = bgWallpaper;
    s.autoBalance = bgAutoBalance;
    s.frame = FrameStyleInfo::rawValue(bgFrame);
    s.blur = bgBlur;
    s.panX = bgPanX;
    s.panY = bgPanY;
    s.scale = bgScale;
    s.canvasW = bgCanvasSize ? bgCanvasSize->width() : 0;
    s.canvasH = bgCanvasSize ? bgCanvasSize->height() : 0;
    s.cropT = bgCropTop;
    s.cropB = bgCropBottom;
    s.cropL = bgCropLeft;
    s.cropR = bgCropRight;
    s.insetColor = components(bgInsetColor);
    s.brightness = bgBrightness;
    s.rotation = bgRotation;
    s.yaw = bgYaw;
    s.pitch = bgPitch;
    s.depth = bgDepth;
    s.shadowOpacity = bgShadowOpacity;
    s.opacity = bgOpacity;
    s.cardLayerIndex = cardLayerIndex;
    s.meshSpec = bgMeshSpec;
    s.sizeMode = bgSizeMode;
    s.linGrad = bgLinearGradient;
    s.linStops = bgLinearStops;
    s.linAngle = bgLinearAngle;
    s.insGrad = bgInsetGradient;
    s.insStops = bgInsetStops;
    s.insAngle = bgInsetAngle;
    s.insKind = InsetKindInfo::rawValue(bgInsetKind);
    s.insMesh = bgInsetMesh;
    s.insImage = bgInsetImage;
    s.insBright = bgInsetBrightness;
    s.insBlur = bgInsetBlur;
    s.insMeshSpec = bgInsetMeshSpec;
    s.insOpacity = bgInsetOpacity;
    s.ipadLandscape = bgIpadLandscape;
    s.globalLight = globalLight;
    s.cornerRadii = bgCornerRadii;
    s.shadowSpecs = bgShadowSpecs;
    s.ins2W = bgInset2;
    s.ins2Kind = InsetKindInfo::rawValue(bgInset2Kind);
    s.ins2Color = components(bgInset2Color);
    s.ins2Grad = bgInset2Gradient;
    s.ins2Stops = bgInset2Stops;
    s.ins2Angle = bgInset2Angle;
    s.ins2Mesh = bgInset2Mesh;
    s.ins2MeshSpec = bgInset2MeshSpec;
    s.ins2Image = bgInset2Image;
    s.ins2Bright = bgInset2Brightness;
    s.ins2Blur = bgInset2Blur;
    s.ins2Opacity = bgInset2Opacity;
    if (!imageColor.isNeutral())
        s.imageColor = imageColor;
    s.halftone = bgHalftone;
    s.shadowsOn = bgShadowsOn;
    s.cornerStyle = bgCornerStyle;
    s.frameColor = bgFrameColor;
    s.offsetX = bgOffsetX;
    s.offsetY = bgOffsetY;
    return s;
}

void CanvasFraming::applyFramingState(const FramingState &s) {
    bgKind = BGKindInfo::fromRaw(s.kind).value_or(BGKind::none);
    bgGradient = s.gradient;
    bgColor = Color::fromRGBA(s.color); // system red for another length than four
    bgPadding = bounded(s.padding, 64);
    bgInset = bounded(s.inset, 0);
    bgCorner = bounded(s.corner, 12);
    bgAlignX = bounded(s.alignX, 0.5);
    bgAlignY = bounded(s.alignY, 0.5);
    bgRatio = bounded(s.ratio, 0);
    bgEdgeMargin = bounded(s.edgeMargin, 0);
    bgWallpaper = s.wallpaper;
    bgAutoBalance = s.autoBalance;
    bgFrame = FrameStyleInfo::fromRaw(s.frame).value_or(FrameStyle::none);
    bgBlur = s.blur;
    bgPanX = s.panX;
    bgPanY = s.panY;
    bgScale = std::max(bounded(s.scale, 1), 0.1);
    if (bounded(s.canvasW, 0) > 0.5 && bounded(s.canvasH, 0) > 0.5)
        bgCanvasSize = QSizeF(bounded(s.canvasW, 0), bounded(s.canvasH, 0));
    else
        bgCanvasSize.reset();
    bgCropTop = std::clamp(bounded(s.cropT, 0), 0.0, 0.9);
    bgCropBottom = std::clamp(bounded(s.cropB, 0), 0.0, 0.9);
    bgCropLeft = std::clamp(bounded(s.cropL, 0), 0.0, 0.9);
    bgCropRight = std::clamp(bounded(s.cropR, 0), 0.0, 0.9);
    bgInsetColor = outlineColor(s.insetColor);
    bgBrightness = std::clamp(s.brightness, -1.0, 1.0);
    bgRotation = bounded(s.rotation, 0);
    bgYaw = bounded(s.yaw, 0);
    bgPitch = bounded(s.pitch, 0);
    bgDepth = bounded(s.depth, 0);
    bgOpacity = s.opacity;
    cardLayerIndex = s.cardLayerIndex;
    bgMeshSpec = s.meshSpec;
    bgSizeMode = s.sizeMode;
    bgLinearGradient = s.linGrad;
    bgLinearStops = s.linStops;
    bgLinearAngle = s.linAngle;
    bgInsetGradient = s.insGrad;
    bgInsetStops = s.insStops;
    bgInsetAngle = s.insAngle;
    bgInsetKind = InsetKindInfo::appliedFromRaw(s.insKind);
    bgInsetMesh = s.insMesh;
    bgInsetImage = s.insImage;
    bgInsetBrightness = s.insBright;
    bgInsetBlur = s.insBlur;
    bgInsetMeshSpec = s.insMeshSpec;
    bgInsetOpacity = s.insOpacity;
    bgIpadLandscape = s.ipadLandscape;
    globalLight = s.globalLight;
    bgCornerRadii = s.cornerRadii && s.cornerRadii->size() == 4 ? s.cornerRadii : std::nullopt;
    if (bgCornerRadii)
        for (double &r : *bgCornerRadii)
            r = bounded(r, 0);

    // Shadows: the legacy strength stands for one drop layer unless explicit layers are given.
    // The layer's opacity follows the state's own shadow opacity, so applying a state gives the
    // same card whatever the canvas showed before (undo and redo depend on that).
    bgShadow = s.shadow;
    bgShadowSpecs.clear();
    if (s.shadow > 0.01)
        bgShadowSpecs.push_back(legacyShadow(s.shadow, s.shadowOpacity));
    bgShadowOpacity = s.shadowOpacity;
    if (s.shadowSpecs)
        bgShadowSpecs = *s.shadowSpecs;

    bgInset2 = std::max(bounded(s.ins2W, 0), 0.0);
    bgInset2Kind = InsetKindInfo::appliedFromRaw(s.ins2Kind);
    bgInset2Color = outlineColor(s.ins2Color);
    bgInset2Gradient = s.ins2Grad;
    bgInset2Stops = s.ins2Stops;
    bgInset2Angle = s.ins2Angle;
    bgInset2Mesh = s.ins2Mesh;
    bgInset2MeshSpec = s.ins2MeshSpec;
    bgInset2Image = s.ins2Image;
    bgInset2Brightness = std::clamp(s.ins2Bright, -1.0, 1.0);
    bgInset2Blur = std::max(s.ins2Blur, 0.0);
    bgInset2Opacity = std::clamp(s.ins2Opacity, 0.0, 1.0);

    imageColor = s.imageColor.value_or(ColorAdjustment{});
    bgHalftone = s.halftone.value_or(HalftoneSpec{});
    bgShadowsOn = s.shadowsOn;
    bgCornerStyle = std::clamp<std::int64_t>(s.cornerStyle, 1, 3);
    bgFrameColor = std::max<std::int64_t>(s.frameColor, 0);
    bgOffsetX = bounded(s.offsetX, 0);
    bgOffsetY = bounded(s.offsetY, 0);
}

} // namespace pictavo
