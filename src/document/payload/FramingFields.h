#pragma once

// The field table of the card's framing: every framing field once, in the framing state's order,
// with its key and member in a FramingState, its key and member in an EditablePayload (which
// carries the framing flat under the canvas's names), its member in a CanvasFraming and how
// applying a state brings the value into the canvas's range. The state's coding, the payload's
// framing keys and both copies (payload <-> state, canvas <-> state) walk this one table; a
// framing preset names the state members it holds in its own table (FramingPresetFields.h).
// Internal to src/document.

#include "document/payload/CanvasFraming.h"
#include "document/payload/EditablePayload.h"
#include "document/payload/FramingState.h"

#include <limits>
#include <string_view>

namespace pictavo::framing_fields {

// How applying a state to a canvas treats the value (CanvasFraming::applyFramingState).
struct Applied {
    enum class How {
        asIs,    // taken as it is (codes and colours by their own conversion)
        bounded, // framingbounds::bounded against the canvas's initial value, then into lo...hi
        clamped, // into lo...hi
    };
    How how = How::asIs;
    double lo = -std::numeric_limits<double>::infinity();
    double hi = std::numeric_limits<double>::infinity();
};

// Fields that belong together where a whole part of the framing is replaced.
enum class Group {
    none,
    secondOutline, // ins2W ... ins2Opacity: reset when a framing preset is applied
};

// `C` is a CanvasFraming member pointer, or std::nullptr_t for the fields the canvas holds in
// another shape (the fixed size, the corner radii, the shadow layers): CanvasFraming converts
// those itself.
template <class S, class P, class C> struct Row {
    std::string_view stateKey;
    S FramingState::*state;
    std::string_view payloadKey;
    P EditablePayload::*payload;
    C canvas;
    Applied applied;
    Group group = Group::none;

    Row bounded(double lo = -std::numeric_limits<double>::infinity(),
                double hi = std::numeric_limits<double>::infinity()) const {
        auto r = *this;
        r.applied = {Applied::How::bounded, lo, hi};
        return r;
    }
    Row clamped(double lo, double hi = std::numeric_limits<double>::infinity()) const {
        auto r = *this;
        r.applied = {Applied::How::clamped, lo, hi};
        return r;
    }
    Row in(Group g) const {
        auto r = *this;
        r.group = g;
        return r;
    }
};

template <class S, class P, class C>
Row<S, P, C> row(std::string_view stateKey, S FramingState::*state, std::string_view payloadKey,
                 P EditablePayload::*payload, C canvas) {
    return Row<S, P, C>{stateKey, state, payloadKey, payload, canvas, {}, Group::none};
}

// Calls `visit(row)` for every framing field, in the framing state's order.
template <class V> void forEach(V &&visit) {
    using S = FramingState;
    using P = EditablePayload;
    using C = CanvasFraming;
    const Group second = Group::secondOutline;
    visit(row("kind", &S::kind, "bgKind", &P::bgKind, &C::bgKind));
    visit(row("gradient", &S::gradient, "bgGradient", &P::bgGradient, &C::bgGradient));
    visit(row("color", &S::color, "bgColor", &P::bgColor, &C::bgColor));
    visit(row("padding", &S::padding, "bgPadding", &P::bgPadding, &C::bgPadding).bounded());
    visit(row("inset", &S::inset, "bgInset", &P::bgInset, &C::bgInset).bounded());
    visit(row("corner", &S::corner, "bgCorner", &P::bgCorner, &C::bgCorner).bounded());
    visit(row("shadow", &S::shadow, "bgShadow", &P::bgShadow, &C::bgShadow));
    visit(row("alignX", &S::alignX, "bgAlignX", &P::bgAlignX, &C::bgAlignX).bounded());
    visit(row("alignY", &S::alignY, "bgAlignY", &P::bgAlignY, &C::bgAlignY).bounded());
    visit(row("ratio", &S::ratio, "bgRatio", &P::bgRatio, &C::bgRatio).bounded());
    visit(row("edgeMargin", &S::edgeMargin, "bgEdgeMargin", &P::bgEdgeMargin, &C::bgEdgeMargin)
              .bounded());
    visit(row("wallpaper", &S::wallpaper, "bgWallpaper", &P::bgWallpaper, &C::bgWallpaper));
    visit(
        row("autoBalance", &S::autoBalance, "bgAutoBalance", &P::bgAutoBalance, &C::bgAutoBalance));
    visit(row("frame", &S::frame, "bgFrame", &P::bgFrame, &C::bgFrame));
    visit(row("blur", &S::blur, "bgBlur", &P::bgBlur, &C::bgBlur).bounded());
    visit(row("panX", &S::panX, "bgPanX", &P::bgPanX, &C::bgPanX));
    visit(row("panY", &S::panY, "bgPanY", &P::bgPanY, &C::bgPanY));
    visit(row("scale", &S::scale, "bgScale", &P::bgScale, &C::bgScale).bounded(0.1));
    visit(row("canvasW", &S::canvasW, "bgCanvasW", &P::bgCanvasW, nullptr));
    visit(row("canvasH", &S::canvasH, "bgCanvasH", &P::bgCanvasH, nullptr));
    visit(row("cropT", &S::cropT, "bgCropT", &P::bgCropT, &C::bgCropTop).bounded(0, 0.9));
    visit(row("cropB", &S::cropB, "bgCropB", &P::bgCropB, &C::bgCropBottom).bounded(0, 0.9));
    visit(row("cropL", &S::cropL, "bgCropL", &P::bgCropL, &C::bgCropLeft).bounded(0, 0.9));
    visit(row("cropR", &S::cropR, "bgCropR", &P::bgCropR, &C::bgCropRight).bounded(0, 0.9));
    visit(row("insetColor", &S::insetColor, "bgInsetColor", &P::bgInsetColor, &C::bgInsetColor));
    visit(row("brightness", &S::brightness, "bgBrightness", &P::bgBrightness, &C::bgBrightness)
              .clamped(-1, 1));
    visit(row("rotation", &S::rotation, "bgRotation", &P::bgRotation, &C::bgRotation).bounded());
    visit(row("yaw", &S::yaw, "bgYaw", &P::bgYaw, &C::bgYaw).bounded());
    visit(row("pitch", &S::pitch, "bgPitch", &P::bgPitch, &C::bgPitch).bounded());
    visit(row("depth", &S::depth, "bgDepth", &P::bgDepth, &C::bgDepth).bounded());
    visit(row("shadowOpacity", &S::shadowOpacity, "bgShadowOpacity", &P::bgShadowOpacity,
              &C::bgShadowOpacity));
    visit(row("opacity", &S::opacity, "bgOpacity", &P::bgOpacity, &C::bgOpacity));
    visit(row("cardLayerIndex", &S::cardLayerIndex, "cardLayerIndex", &P::cardLayerIndex,
              &C::cardLayerIndex));
    visit(row("meshSpec", &S::meshSpec, "bgMeshSpec", &P::bgMeshSpec, &C::bgMeshSpec));
    visit(row("sizeMode", &S::sizeMode, "bgSizeMode", &P::bgSizeMode, &C::bgSizeMode));
    visit(row("linGrad", &S::linGrad, "bgLinearGradient", &P::bgLinearGradient,
              &C::bgLinearGradient));
    visit(row("linStops", &S::linStops, "bgLinearStops", &P::bgLinearStops, &C::bgLinearStops));
    visit(row("linAngle", &S::linAngle, "bgLinearAngle", &P::bgLinearAngle, &C::bgLinearAngle));
    visit(row("insGrad", &S::insGrad, "bgInsetGradient", &P::bgInsetGradient, &C::bgInsetGradient));
    visit(row("insStops", &S::insStops, "bgInsetStops", &P::bgInsetStops, &C::bgInsetStops));
    visit(row("insAngle", &S::insAngle, "bgInsetAngle", &P::bgInsetAngle, &C::bgInsetAngle));
    visit(row("insKind", &S::insKind, "bgInsetKind", &P::bgInsetKind, &C::bgInsetKind));
    visit(row("insMesh", &S::insMesh, "bgInsetMesh", &P::bgInsetMesh, &C::bgInsetMesh));
    visit(row("insImage", &S::insImage, "bgInsetImage", &P::bgInsetImage, &C::bgInsetImage));
    visit(row("insBright", &S::insBright, "bgInsetBrightness", &P::bgInsetBrightness,
              &C::bgInsetBrightness));
    visit(row("insBlur", &S::insBlur, "bgInsetBlur", &P::bgInsetBlur, &C::bgInsetBlur).bounded());
    visit(row("insMeshSpec", &S::insMeshSpec, "bgInsetMeshSpec", &P::bgInsetMeshSpec,
              &C::bgInsetMeshSpec));
    visit(row("insOpacity", &S::insOpacity, "bgInsetOpacity", &P::bgInsetOpacity,
              &C::bgInsetOpacity));
    visit(row("ipadLandscape", &S::ipadLandscape, "ipadLandscape", &P::ipadLandscape,
              &C::bgIpadLandscape));
    visit(row("globalLight", &S::globalLight, "globalLight", &P::globalLight, &C::globalLight));
    visit(row("cornerRadii", &S::cornerRadii, "bgCornerRadii", &P::bgCornerRadii, nullptr));
    visit(row("shadowSpecs", &S::shadowSpecs, "bgShadowSpecs", &P::bgShadowSpecs, nullptr));
    visit(row("ins2W", &S::ins2W, "bgInset2", &P::bgInset2, &C::bgInset2).bounded(0).in(second));
    visit(row("ins2Kind", &S::ins2Kind, "bgInset2Kind", &P::bgInset2Kind, &C::bgInset2Kind)
              .in(second));
    visit(row("ins2Color", &S::ins2Color, "bgInset2Color", &P::bgInset2Color, &C::bgInset2Color)
              .in(second));
    visit(row("ins2Grad", &S::ins2Grad, "bgInset2Gradient", &P::bgInset2Gradient,
              &C::bgInset2Gradient)
              .in(second));
    visit(row("ins2Stops", &S::ins2Stops, "bgInset2Stops", &P::bgInset2Stops, &C::bgInset2Stops)
              .in(second));
    visit(row("ins2Angle", &S::ins2Angle, "bgInset2Angle", &P::bgInset2Angle, &C::bgInset2Angle)
              .in(second));
    visit(row("ins2Mesh", &S::ins2Mesh, "bgInset2Mesh", &P::bgInset2Mesh, &C::bgInset2Mesh)
              .in(second));
    visit(row("ins2MeshSpec", &S::ins2MeshSpec, "bgInset2MeshSpec", &P::bgInset2MeshSpec,
              &C::bgInset2MeshSpec)
              .in(second));
    visit(row("ins2Image", &S::ins2Image, "bgInset2Image", &P::bgInset2Image, &C::bgInset2Image)
              .in(second));
    visit(row("ins2Bright", &S::ins2Bright, "bgInset2Brightness", &P::bgInset2Brightness,
              &C::bgInset2Brightness)
              .clamped(-1, 1)
              .in(second));
    visit(row("ins2Blur", &S::ins2Blur, "bgInset2Blur", &P::bgInset2Blur, &C::bgInset2Blur)
              .bounded(0)
              .in(second));
    visit(row("ins2Opacity", &S::ins2Opacity, "bgInset2Opacity", &P::bgInset2Opacity,
              &C::bgInset2Opacity)
              .clamped(0, 1)
              .in(second));
    visit(row("imageColor", &S::imageColor, "imageColor", &P::imageColor, &C::imageColor));
    visit(row("halftone", &S::halftone, "bgHalftone", &P::bgHalftone, &C::bgHalftone));
    visit(row("shadowsOn", &S::shadowsOn, "bgShadowsOn", &P::bgShadowsOn, &C::bgShadowsOn));
    visit(row("cornerStyle", &S::cornerStyle, "bgCornerStyle", &P::bgCornerStyle, &C::bgCornerStyle)
              .clamped(1, 3));
    visit(row("frameColor", &S::frameColor, "bgFrameColor", &P::bgFrameColor, &C::bgFrameColor)
              .clamped(0));
    visit(row("offsetX", &S::offsetX, "bgOffsetX", &P::bgOffsetX, &C::bgOffsetX).bounded());
    visit(row("offsetY", &S::offsetY, "bgOffsetY", &P::bgOffsetY, &C::bgOffsetY).bounded());
}

} // namespace pictavo::framing_fields
