#pragma once

// The JSON key table of Annotation: every key in the order the writer emits it, with its field,
// when it is written, the group it belongs to and the bounds its value must keep on reading.
// The writer, the reader, equality and the tests all walk this one table. Internal to
// src/document.

#include "document/Annotation.h"
#include "document/FieldLimit.h"

#include <optional>
#include <string_view>
#include <type_traits>

namespace pictavo::annotation_keys {

// When the writer emits a key.
enum class When {
    always,
    ifTrue,
    ifFalse,   // written as false
    ifPresent, // optionals
    ifNotEmpty,
    ifNot,  // only when the value differs from `unless`
    custom, // decided by `writeIf`
};

// Keys written only while their group's switch is on; while it is off the values are dropped and
// read back as their defaults.
enum class Group {
    none,
    magScope,  // magMonitorStart/End: only when magScope
    html,      // htmlScale ... htmlRenderH: only when htmlSource is not empty
    clipAudio, // clipAudioVolume ... clipAudioRowH: only when clipAudioOn
    videoSrc,  // videoSrcIn/Out together, only when videoSrcIn >= 0
};

using fieldcoding::kCountLimit;
using fieldcoding::Limit;

template <class T> struct Row {
    std::string_view key;
    T Annotation::*field = nullptr;
    When when = When::always;
    T unless{};
    Group group = Group::none;
    Limit limit = Limit::none;
    bool (*writeIf)(const Annotation &) = nullptr;
    T (*derive)(const Annotation &) = nullptr; // written in place of the field
    std::optional<T> missing;                  // read default when it differs from the field's

    Row in(Group g) const {
        auto r = *this;
        r.group = g;
        return r;
    }
    Row bounded(Limit l) const {
        auto r = *this;
        r.limit = l;
        return r;
    }
    Row whenMissing(T v) const {
        auto r = *this;
        r.missing = std::move(v);
        return r;
    }
    Row derivedBy(T (*f)(const Annotation &)) const {
        auto r = *this;
        r.derive = f;
        return r;
    }
};

template <class T> Row<T> row(std::string_view k, T Annotation::*f, When when) {
    Row<T> r;
    r.key = k;
    r.field = f;
    r.when = when;
    return r;
}
template <class T> Row<T> always(std::string_view k, T Annotation::*f) {
    return row(k, f, When::always);
}
template <class T> Row<T> ifTrue(std::string_view k, T Annotation::*f) {
    return row(k, f, When::ifTrue);
}
template <class T> Row<T> ifFalse(std::string_view k, T Annotation::*f) {
    return row(k, f, When::ifFalse);
}
template <class T> Row<T> ifPresent(std::string_view k, T Annotation::*f) {
    return row(k, f, When::ifPresent);
}
template <class T> Row<T> ifNotEmpty(std::string_view k, T Annotation::*f) {
    return row(k, f, When::ifNotEmpty);
}
template <class T> Row<T> ifNot(std::string_view k, T Annotation::*f, std::type_identity_t<T> v) {
    Row<T> r = row(k, f, When::ifNot);
    r.unless = std::move(v);
    return r;
}
template <class T>
Row<T> custom(std::string_view k, T Annotation::*f, bool (*writeIf)(const Annotation &)) {
    Row<T> r = row(k, f, When::custom);
    r.writeIf = writeIf;
    return r;
}

// Keys without a field: "textV2" (written as true, marks a current document) and
// "shadowEnabled" (never written, read for the default of shadowStrength).
struct Marker {
    std::string_view key;
};

// Calls `visit(row)` for every key row and `visit(Marker)` for the two marker keys, in the
// writer's order.
template <class V> void forEachKey(V &&visit) {
    using A = Annotation;
    constexpr auto L = Limit::length;
    constexpr auto N = Limit::count;
    visit(always("tool", &A::tool));
    visit(always("start", &A::start));
    visit(always("end", &A::end));
    visit(always("color", &A::color));
    visit(always("text", &A::text));
    visit(always("points", &A::points));
    visit(always("number", &A::number));
    visit(always("lineWidth", &A::lineWidth).bounded(L));
    visit(always("fontSize", &A::fontSize).bounded(L));
    visit(always("opacity", &A::opacity));
    visit(ifTrue("locked", &A::locked));
    visit(ifNot("groupID", &A::groupID, 0));
    visit(always("filled", &A::filled));
    visit(always("dashed", &A::dashed));
    visit(always("rotation", &A::rotation));
    visit(ifNot("rotationPivotX", &A::rotationPivotX, 0.5));
    visit(ifNot("rotationPivotY", &A::rotationPivotY, 0.5));
    visit(ifNot("yaw", &A::yaw, 0));
    visit(ifNot("pitch", &A::pitch, 0));
    visit(always("blurPixelScale", &A::blurPixelScale).bounded(L));
    visit(always("blurIsGaussian", &A::blurIsGaussian));
    // Written whenever the reader could not infer it from "blurIsGaussian" (a square mosaic with
    // the older blur flag set must not come back as a blur).
    visit(custom("mosaicStyle", &A::mosaicStyle,
                 [](const A &a) { return a.mosaicStyle != (a.blurIsGaussian ? 1 : 0); }));
    visit(ifNot("halftoneStyle", &A::halftoneStyle, 0));
    visit(ifNot("halftoneDotSize", &A::halftoneDotSize, 8).bounded(L));
    visit(ifNot("halftoneAngle", &A::halftoneAngle, 0));
    visit(ifNot("halftoneSharpness", &A::halftoneSharpness, 0.7));
    visit(ifTrue("halftoneOn", &A::halftoneOn));
    visit(ifNot("halftoneFade", &A::halftoneFade, 0));
    visit(ifNot("halftoneFadeAngle", &A::halftoneFadeAngle, 90));
    visit(ifTrue("halftoneFadeInvert", &A::halftoneFadeInvert));
    visit(ifFalse("shadowsOn", &A::shadowsOn));
    visit(ifNot("halftoneColorMode", &A::halftoneColorMode, 0));
    visit(ifPresent("halftoneFg", &A::halftoneFg));
    visit(ifPresent("halftoneBg", &A::halftoneBg));
    visit(always("magnification", &A::magnification).bounded(L));
    visit(ifTrue("isSquare", &A::isSquare));
    visit(custom("counterShape", &A::counterShape,
                 [](const A &a) { return a.counterShape != (a.isSquare ? 1 : 0); }));
    visit(ifPresent("counterValue", &A::counterValue));
    visit(ifNotEmpty("counterSuffix", &A::counterSuffix));
    visit(ifTrue("magScope", &A::magScope));
    visit(always("magMonitorStart", &A::magMonitorStart).in(Group::magScope));
    visit(always("magMonitorEnd", &A::magMonitorEnd).in(Group::magScope));
    visit(ifNot("counterScale", &A::counterScale, 1).bounded(L));
    visit(ifNot("counterGroup", &A::counterGroup, 0));
    visit(ifNot("counterNumberStyle", &A::counterNumberStyle, 0));
    visit(always("headStart", &A::headStart));
    visit(always("headEnd", &A::headEnd));
    visit(always("headStartSize", &A::headStartSize).bounded(L));
    visit(always("headEndSize", &A::headEndSize).bounded(L));
    visit(always("dashGap", &A::dashGap).bounded(L));
    visit(always("smoothing", &A::smoothing));
    visit(always("arrowStartHead", &A::arrowStartHead).derivedBy([](const A &a) {
        return a.headStart != 0;
    }));
    visit(always("arrowEndHead", &A::arrowEndHead).derivedBy([](const A &a) {
        return a.headEnd != 0;
    }));
    visit(always("calloutTail", &A::calloutTail));
    visit(ifNot("calloutTailBase1", &A::calloutTailBase1, QPointF()));
    visit(ifNot("calloutTailBase2", &A::calloutTailBase2, QPointF()));
    visit(always("calloutTailWidth", &A::calloutTailWidth).bounded(L));
    visit(ifFalse("hasTail", &A::hasTail));
    visit(ifTrue("calloutOval", &A::calloutOval));
    visit(always("textStyle", &A::textStyle));
    visit(always("objectKind", &A::objectKind));
    visit(ifNot("objectSource", &A::objectSource, 0));
    visit(ifNotEmpty("objectID", &A::objectID));
    visit(ifNot("iconStrokeWidth", &A::iconStrokeWidth, 0).bounded(L));
    visit(ifNot("animTIn", &A::animTIn, 0));
    visit(ifNot("animTOut", &A::animTOut, -1));
    visit(ifNotEmpty("animKeys", &A::animKeys));
    visit(ifPresent("animLoop", &A::animLoop));
    visit(ifNotEmpty("textRuns", &A::textRuns));
    visit(ifPresent("htmlProvenance", &A::htmlProvenanceData));
    visit(ifPresent("smartPayload", &A::smartPayload));
    visit(ifNot("animFadeIn", &A::animFadeIn, 0));
    visit(ifNot("animFadeOut", &A::animFadeOut, 0));
    visit(ifNotEmpty("videoObjectPath", &A::videoObjectPath));
    visit(always("videoSrcIn", &A::videoSrcIn).in(Group::videoSrc));
    visit(always("videoSrcOut", &A::videoSrcOut).in(Group::videoSrc));
    visit(ifNotEmpty("linkedSourceURL", &A::linkedSourceURL));
    visit(ifNotEmpty("htmlSource", &A::htmlSource));
    visit(always("htmlScale", &A::htmlScale).in(Group::html).bounded(L));
    visit(always("htmlDuration", &A::htmlDuration).in(Group::html).bounded(L));
    visit(always("htmlFPS", &A::htmlFPS).in(Group::html).bounded(N));
    visit(ifNot("htmlPadX", &A::htmlPadX, 0).in(Group::html).bounded(L));
    visit(ifNot("htmlPadY", &A::htmlPadY, 0).in(Group::html).bounded(L));
    visit(ifNot("htmlRenderW", &A::htmlRenderW, 0).in(Group::html).bounded(L));
    visit(ifNot("htmlRenderH", &A::htmlRenderH, 0).in(Group::html).bounded(L));
    visit(ifNotEmpty("trackName", &A::trackName));
    visit(ifNotEmpty("animatedParams", &A::animatedParams));
    visit(ifNot("timelineRowH", &A::timelineRowH, 20).bounded(L).whenMissing(20));
    visit(ifTrue("timelineHidden", &A::timelineHidden));
    visit(ifNot("linkGroup", &A::linkGroup, 0));
    visit(ifTrue("clipAudioOn", &A::clipAudioOn));
    visit(ifNot("clipAudioVolume", &A::clipAudioVolume, 1).in(Group::clipAudio));
    visit(ifNot("clipAudioFadeIn", &A::clipAudioFadeIn, 0).in(Group::clipAudio));
    visit(ifNot("clipAudioFadeOut", &A::clipAudioFadeOut, 0).in(Group::clipAudio));
    visit(ifTrue("clipAudioMuted", &A::clipAudioMuted).in(Group::clipAudio));
    visit(ifTrue("clipAudioSolo", &A::clipAudioSolo).in(Group::clipAudio));
    visit(ifNot("clipAudioRowH", &A::clipAudioRowH, 20).in(Group::clipAudio).bounded(L));
    visit(ifNot("clipColorBrightness", &A::clipColorBrightness, 0));
    visit(ifNot("clipColorContrast", &A::clipColorContrast, 1));
    visit(ifNot("clipColorSaturation", &A::clipColorSaturation, 1));
    visit(ifNot("clipColorTemperature", &A::clipColorTemperature, 0));
    visit(ifNotEmpty("clipColorCurve", &A::clipColorCurve));
    visit(always("flipH", &A::flipH));
    visit(always("flipV", &A::flipV));
    visit(ifPresent("imagePNG", &A::imagePNG));
    visit(ifPresent("imageOriginalPNG", &A::imageOriginalPNG));
    visit(ifPresent("imageBalanceCrop", &A::imageBalanceCrop));
    visit(ifNot("objectFrame", &A::objectFrame, 0));
    visit(ifNot("objectFrameColor", &A::objectFrameColor, 0));
    visit(ifPresent("objectFrameOriginalPNG", &A::objectFrameOriginalPNG));
    visit(ifTrue("silhouetteEnabled", &A::silhouetteEnabled));
    visit(ifNot("silhouetteSource", &A::silhouetteSource, 0));
    visit(ifPresent("silhouetteColor", &A::silhouetteColor));
    visit(ifNotEmpty("silhouetteGradientStops", &A::silhouetteGradientStops));
    visit(ifNot("silhouetteGradientAngle", &A::silhouetteGradientAngle, 0));
    visit(ifNot("maskShape", &A::maskShape, 0));
    visit(ifNot("maskUID", &A::maskUID, 0));
    visit(ifNot("clipMaskUID", &A::clipMaskUID, 0));
    visit(ifPresent("fillColor", &A::fillColor));
    visit(always("strokeEnabled", &A::strokeEnabled));
    visit(ifNot("strokeEdges", &A::strokeEdges, 15));
    visit(always("cornerRadius", &A::cornerRadius).bounded(L));
    visit(ifNotEmpty("cornerStyles", &A::cornerStyles));
    visit(ifNotEmpty("cornerRadii", &A::cornerRadii).bounded(L));
    visit(always("pointRadius", &A::pointRadius).bounded(L));
    visit(ifNot("arcStart", &A::arcStart, 0));
    visit(ifNot("arcEnd", &A::arcEnd, 360));
    visit(always("starPoints", &A::starPoints).bounded(N));
    visit(always("starInnerRatio", &A::starInnerRatio));
    visit(always("triangleDir", &A::triangleDir));
    visit(always("polygonSides", &A::polygonSides).bounded(N));
    visit(always("dashStyle", &A::dashStyle));
    visit(always("widthEnd", &A::widthEnd).bounded(L));
    visit(always("lineCapRound", &A::lineCapRound));
    visit(always("lineJump", &A::lineJump));
    visit(always("strokeOpacity", &A::strokeOpacity));
    visit(always("fillOpacity", &A::fillOpacity));
    visit(always("shadowStrength", &A::shadowStrength).bounded(L));
    visit(always("shadowOpacity", &A::shadowOpacity));
    visit(ifNotEmpty("shadows", &A::shadows));
    visit(always("outlineWidth", &A::outlineWidth).bounded(L));
    visit(ifPresent("outlineColor", &A::outlineColor));
    visit(always("waveAmplitude", &A::waveAmplitude).bounded(L));
    visit(ifNotEmpty("curveTangents", &A::curveTangents));
    visit(ifNotEmpty("shapeAnchors", &A::shapeAnchors));
    visit(ifNotEmpty("shapeTangents", &A::shapeTangents));
    visit(ifNotEmpty("vectorSubpaths", &A::vectorSubpaths));
    visit(ifNot("textPathMode", &A::textPathMode, 0));
    visit(ifNot("textPathCurvature", &A::textPathCurvature, 0));
    visit(ifTrue("textPathInside", &A::textPathInside));
    visit(ifNotEmpty("fillGradientStops", &A::fillGradientStops));
    visit(ifNotEmpty("strokeGradientStops", &A::strokeGradientStops));
    visit(always("fillGradient", &A::fillGradient));
    visit(always("strokeGradient", &A::strokeGradient));
    visit(always("gradientAngle", &A::gradientAngle));
    visit(ifNot("fillKind", &A::fillKind, 0));
    visit(ifNot("fillMesh", &A::fillMesh, 0));
    visit(ifPresent("fillMeshSpec", &A::fillMeshSpec));
    visit(ifNot("fillImage", &A::fillImage, 0));
    visit(ifNot("fillBrightness", &A::fillBrightness, 0));
    visit(ifNot("fillBlur", &A::fillBlur, 0).bounded(L));
    visit(ifNot("fillPattern", &A::fillPattern, 0));
    visit(ifNot("patternScale", &A::patternScale, 24).bounded(L));
    visit(ifNot("patternAngle", &A::patternAngle, 0));
    visit(ifPresent("patternColor2", &A::patternColor2));
    visit(ifNot("grain", &A::grain, 0));
    visit(ifNot("strokeKind", &A::strokeKind, 0));
    visit(ifNot("strokeMesh", &A::strokeMesh, 0));
    visit(ifPresent("strokeMeshSpec", &A::strokeMeshSpec));
    visit(ifNot("strokeImage", &A::strokeImage, 0));
    visit(ifNot("strokeBrightness", &A::strokeBrightness, 0));
    visit(ifNot("strokeBlur", &A::strokeBlur, 0).bounded(L));
    visit(ifNot("outlineKind", &A::outlineKind, 0));
    visit(ifNot("outlineGradient", &A::outlineGradient, -1));
    visit(ifNotEmpty("outlineGradientStops", &A::outlineGradientStops));
    visit(ifNot("outlineMesh", &A::outlineMesh, 0));
    visit(ifPresent("outlineMeshSpec", &A::outlineMeshSpec));
    visit(ifNot("outlineImage", &A::outlineImage, 0));
    visit(ifNot("outlineBrightness", &A::outlineBrightness, 0));
    visit(ifNot("outlineBlur", &A::outlineBlur, 0).bounded(L));
    visit(ifNot("outlineOpacity", &A::outlineOpacity, 1));
    visit(ifNot("outlineAngle", &A::outlineAngle, 0));
    visit(always("outline2Width", &A::outline2Width).bounded(L));
    visit(ifPresent("outline2Color", &A::outline2Color));
    visit(ifNot("outline2Kind", &A::outline2Kind, 0));
    visit(ifNot("outline2Gradient", &A::outline2Gradient, -1));
    visit(ifNotEmpty("outline2GradientStops", &A::outline2GradientStops));
    visit(ifNot("outline2Mesh", &A::outline2Mesh, 0));
    visit(ifPresent("outline2MeshSpec", &A::outline2MeshSpec));
    visit(ifNot("outline2Image", &A::outline2Image, 0));
    visit(ifNot("outline2Brightness", &A::outline2Brightness, 0));
    visit(ifNot("outline2Blur", &A::outline2Blur, 0).bounded(L));
    visit(ifNot("outline2Opacity", &A::outline2Opacity, 1));
    visit(ifNot("outline2Angle", &A::outline2Angle, 0));
    visit(Marker{"textV2"});
    visit(ifPresent("fontFamily", &A::fontFamily));
    visit(ifNot("fontWeight", &A::fontWeight, 0.4));
    visit(ifTrue("isItalic", &A::isItalic));
    visit(ifNot("textAlign", &A::textAlign, 0));
    visit(ifNot("textVAlign", &A::textVAlign, 1));
    visit(ifNot("lineSpacingMul", &A::lineSpacingMul, 1).bounded(L));
    visit(ifNot("letterSpacing", &A::letterSpacing, 0).bounded(L));
    visit(ifNot("textUnderline", &A::textUnderline, 0));
    visit(ifPresent("textUnderlineColor", &A::textUnderlineColor));
    visit(ifTrue("vertical", &A::vertical));
    visit(ifFalse("hasTextShadow", &A::hasTextShadow).whenMissing(true));
    visit(ifTrue("autoContrastText", &A::autoContrastText));
    visit(
        custom("smartInvert", &A::smartInvert, [](const A &a) { return a.smartInvert.mode != 0; }));
    visit(ifTrue("knockout", &A::knockout));
    visit(ifNot("textBoxPadX", &A::textBoxPadX, -1).bounded(L));
    visit(ifNot("textBoxPadY", &A::textBoxPadY, -1).bounded(L));
    visit(ifNot("textBoxStyle", &A::textBoxStyle, 2));
    visit(ifNot("textWrapWidth", &A::textWrapWidth, 0).bounded(L));
    visit(Marker{"shadowEnabled"});
}

} // namespace pictavo::annotation_keys
