#pragma once

// The JSON key table of Annotation: every key in the order the writer emits it, with its field,
// when it is written, the group it belongs to and the bounds its value must keep on reading.
// The writer, the reader, equality and the tests all walk this one table. Internal to
// src/document.

#include "document/Annotation.h"
#include "document/FieldCoding.h"
#include "document/FieldLimit.h"
#include "document/StyleFieldList.h"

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

// The record every field's default is read from: a field is declared with its default once, in
// Annotation.h, and the rows below that skip a value at its default take it from there.
inline const Annotation &defaultRecord() {
    static const Annotation record(Tool{}, QPointF(), QPointF(), Color{});
    return record;
}

// Written only when the value is not the field's default: an optional when present, a list when
// not empty (their defaults are absent and empty), anything else unless it equals the default.
template <class T> Row<T> ifNotDefault(std::string_view k, T Annotation::*f) {
    if constexpr (fieldcoding::IsOptional<T>::value)
        return ifPresent(k, f);
    else if constexpr (fieldcoding::IsVector<T>::value)
        return ifNotEmpty(k, f);
    else
        return ifNot(k, f, defaultRecord().*f);
}

// A line `X(type, name, range, default...)` of a style field list (StyleFieldList.h) as the row
// of a key written only when not at its default, bounded by the line's range.
#define PICTAVO_ANNOTATION_KEY_UNLESS_DEFAULT(type, name, range, ...)                              \
    visit(ifNotDefault(#name, &A::name).bounded(Limit::range));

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
    visit(ifNotDefault("groupID", &A::groupID));
    visit(always("filled", &A::filled));
    visit(always("dashed", &A::dashed));
    visit(always("rotation", &A::rotation));
    visit(ifNotDefault("rotationPivotX", &A::rotationPivotX));
    visit(ifNotDefault("rotationPivotY", &A::rotationPivotY));
    visit(ifNotDefault("yaw", &A::yaw));
    visit(ifNotDefault("pitch", &A::pitch));
    visit(always("blurPixelScale", &A::blurPixelScale).bounded(L));
    visit(always("blurIsGaussian", &A::blurIsGaussian));
    // Written whenever the reader could not infer it from "blurIsGaussian" (a square mosaic with
    // the older blur flag set must not come back as a blur).
    visit(custom("mosaicStyle", &A::mosaicStyle,
                 [](const A &a) { return a.mosaicStyle != (a.blurIsGaussian ? 1 : 0); }));
    visit(ifNotDefault("halftoneStyle", &A::halftoneStyle));
    visit(ifNotDefault("halftoneDotSize", &A::halftoneDotSize).bounded(L));
    visit(ifNotDefault("halftoneAngle", &A::halftoneAngle));
    visit(ifNotDefault("halftoneSharpness", &A::halftoneSharpness));
    visit(ifTrue("halftoneOn", &A::halftoneOn));
    visit(ifNotDefault("halftoneFade", &A::halftoneFade));
    visit(ifNotDefault("halftoneFadeAngle", &A::halftoneFadeAngle));
    visit(ifTrue("halftoneFadeInvert", &A::halftoneFadeInvert));
    visit(ifFalse("shadowsOn", &A::shadowsOn));
    visit(ifNotDefault("halftoneColorMode", &A::halftoneColorMode));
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
    visit(ifNotDefault("counterScale", &A::counterScale).bounded(L));
    visit(ifNotDefault("counterGroup", &A::counterGroup));
    visit(ifNotDefault("counterNumberStyle", &A::counterNumberStyle));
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
    visit(ifNotDefault("calloutTailBase1", &A::calloutTailBase1));
    visit(ifNotDefault("calloutTailBase2", &A::calloutTailBase2));
    visit(always("calloutTailWidth", &A::calloutTailWidth).bounded(L));
    visit(ifFalse("hasTail", &A::hasTail));
    visit(ifTrue("calloutOval", &A::calloutOval));
    visit(always("textStyle", &A::textStyle));
    visit(always("objectKind", &A::objectKind));
    visit(ifNotDefault("objectSource", &A::objectSource));
    visit(ifNotEmpty("objectID", &A::objectID));
    visit(ifNotDefault("iconStrokeWidth", &A::iconStrokeWidth).bounded(L));
    visit(ifNotDefault("animTIn", &A::animTIn));
    visit(ifNotDefault("animTOut", &A::animTOut));
    visit(ifNotEmpty("animKeys", &A::animKeys));
    visit(ifPresent("animLoop", &A::animLoop));
    visit(ifNotEmpty("textRuns", &A::textRuns));
    visit(ifPresent("htmlProvenance", &A::htmlProvenanceData));
    visit(ifPresent("smartPayload", &A::smartPayload));
    visit(ifNotDefault("animFadeIn", &A::animFadeIn));
    visit(ifNotDefault("animFadeOut", &A::animFadeOut));
    visit(ifNotEmpty("videoObjectPath", &A::videoObjectPath));
    visit(always("videoSrcIn", &A::videoSrcIn).in(Group::videoSrc));
    visit(always("videoSrcOut", &A::videoSrcOut).in(Group::videoSrc));
    visit(ifNotEmpty("linkedSourceURL", &A::linkedSourceURL));
    visit(ifNotEmpty("htmlSource", &A::htmlSource));
    visit(always("htmlScale", &A::htmlScale).in(Group::html).bounded(L));
    visit(always("htmlDuration", &A::htmlDuration).in(Group::html).bounded(L));
    visit(always("htmlFPS", &A::htmlFPS).in(Group::html).bounded(N));
    visit(ifNotDefault("htmlPadX", &A::htmlPadX).in(Group::html).bounded(L));
    visit(ifNotDefault("htmlPadY", &A::htmlPadY).in(Group::html).bounded(L));
    visit(ifNotDefault("htmlRenderW", &A::htmlRenderW).in(Group::html).bounded(L));
    visit(ifNotDefault("htmlRenderH", &A::htmlRenderH).in(Group::html).bounded(L));
    visit(ifNotEmpty("trackName", &A::trackName));
    visit(ifNotEmpty("animatedParams", &A::animatedParams));
    visit(ifNot("timelineRowH", &A::timelineRowH, 20).bounded(L).whenMissing(20));
    visit(ifTrue("timelineHidden", &A::timelineHidden));
    visit(ifNotDefault("linkGroup", &A::linkGroup));
    visit(ifTrue("clipAudioOn", &A::clipAudioOn));
    visit(ifNotDefault("clipAudioVolume", &A::clipAudioVolume).in(Group::clipAudio));
    visit(ifNotDefault("clipAudioFadeIn", &A::clipAudioFadeIn).in(Group::clipAudio));
    visit(ifNotDefault("clipAudioFadeOut", &A::clipAudioFadeOut).in(Group::clipAudio));
    visit(ifTrue("clipAudioMuted", &A::clipAudioMuted).in(Group::clipAudio));
    visit(ifTrue("clipAudioSolo", &A::clipAudioSolo).in(Group::clipAudio));
    visit(ifNotDefault("clipAudioRowH", &A::clipAudioRowH).in(Group::clipAudio).bounded(L));
    visit(ifNotDefault("clipColorBrightness", &A::clipColorBrightness));
    visit(ifNotDefault("clipColorContrast", &A::clipColorContrast));
    visit(ifNotDefault("clipColorSaturation", &A::clipColorSaturation));
    visit(ifNotDefault("clipColorTemperature", &A::clipColorTemperature));
    visit(ifNotEmpty("clipColorCurve", &A::clipColorCurve));
    visit(always("flipH", &A::flipH));
    visit(always("flipV", &A::flipV));
    visit(ifPresent("imagePNG", &A::imagePNG));
    visit(ifPresent("imageOriginalPNG", &A::imageOriginalPNG));
    visit(ifPresent("imageBalanceCrop", &A::imageBalanceCrop));
    visit(ifNotDefault("objectFrame", &A::objectFrame));
    visit(ifNotDefault("objectFrameColor", &A::objectFrameColor));
    visit(ifPresent("objectFrameOriginalPNG", &A::objectFrameOriginalPNG));
    visit(ifTrue("silhouetteEnabled", &A::silhouetteEnabled));
    visit(ifNotDefault("silhouetteSource", &A::silhouetteSource));
    visit(ifPresent("silhouetteColor", &A::silhouetteColor));
    visit(ifNotEmpty("silhouetteGradientStops", &A::silhouetteGradientStops));
    visit(ifNotDefault("silhouetteGradientAngle", &A::silhouetteGradientAngle));
    visit(ifNotDefault("maskShape", &A::maskShape));
    visit(ifNotDefault("maskUID", &A::maskUID));
    visit(ifNotDefault("clipMaskUID", &A::clipMaskUID));
    visit(ifPresent("fillColor", &A::fillColor));
    visit(always("strokeEnabled", &A::strokeEnabled));
    visit(ifNotDefault("strokeEdges", &A::strokeEdges));
    visit(always("cornerRadius", &A::cornerRadius).bounded(L));
    visit(ifNotEmpty("cornerStyles", &A::cornerStyles));
    visit(ifNotEmpty("cornerRadii", &A::cornerRadii).bounded(L));
    visit(always("pointRadius", &A::pointRadius).bounded(L));
    visit(ifNotDefault("arcStart", &A::arcStart));
    visit(ifNotDefault("arcEnd", &A::arcEnd));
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
    visit(ifNotDefault("textPathMode", &A::textPathMode));
    visit(ifNotDefault("textPathCurvature", &A::textPathCurvature));
    visit(ifTrue("textPathInside", &A::textPathInside));
    visit(ifNotEmpty("fillGradientStops", &A::fillGradientStops));
    visit(ifNotEmpty("strokeGradientStops", &A::strokeGradientStops));
    visit(always("fillGradient", &A::fillGradient));
    visit(always("strokeGradient", &A::strokeGradient));
    visit(always("gradientAngle", &A::gradientAngle));
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(PICTAVO_ANNOTATION_KEY_UNLESS_DEFAULT, fill)
    visit(ifNotDefault("fillPattern", &A::fillPattern));
    visit(ifNotDefault("patternScale", &A::patternScale).bounded(L));
    visit(ifNotDefault("patternAngle", &A::patternAngle));
    visit(ifPresent("patternColor2", &A::patternColor2));
    visit(ifNotDefault("grain", &A::grain));
    PICTAVO_STYLE_SURFACE_PAINT_FIELDS(PICTAVO_ANNOTATION_KEY_UNLESS_DEFAULT, stroke)
    PICTAVO_STYLE_RING_PAINT_FIELDS(PICTAVO_ANNOTATION_KEY_UNLESS_DEFAULT, outline)
    visit(always("outline2Width", &A::outline2Width).bounded(L));
    visit(ifPresent("outline2Color", &A::outline2Color));
    PICTAVO_STYLE_RING_PAINT_FIELDS(PICTAVO_ANNOTATION_KEY_UNLESS_DEFAULT, outline2)
    visit(Marker{"textV2"});
    visit(ifPresent("fontFamily", &A::fontFamily));
    visit(ifNotDefault("fontWeight", &A::fontWeight));
    visit(ifTrue("isItalic", &A::isItalic));
    visit(ifNotDefault("textAlign", &A::textAlign));
    visit(ifNotDefault("textVAlign", &A::textVAlign));
    visit(ifNotDefault("lineSpacingMul", &A::lineSpacingMul).bounded(L));
    visit(ifNotDefault("letterSpacing", &A::letterSpacing).bounded(L));
    visit(ifNotDefault("textUnderline", &A::textUnderline));
    visit(ifPresent("textUnderlineColor", &A::textUnderlineColor));
    visit(ifTrue("vertical", &A::vertical));
    visit(ifFalse("hasTextShadow", &A::hasTextShadow).whenMissing(true));
    visit(ifTrue("autoContrastText", &A::autoContrastText));
    visit(
        custom("smartInvert", &A::smartInvert, [](const A &a) { return a.smartInvert.mode != 0; }));
    visit(ifTrue("knockout", &A::knockout));
    visit(ifNotDefault("textBoxPadX", &A::textBoxPadX).bounded(L));
    visit(ifNotDefault("textBoxPadY", &A::textBoxPadY).bounded(L));
    visit(ifNotDefault("textBoxStyle", &A::textBoxStyle));
    visit(ifNotDefault("textWrapWidth", &A::textWrapWidth).bounded(L));
    visit(Marker{"shadowEnabled"});
}

} // namespace pictavo::annotation_keys
