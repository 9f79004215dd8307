#include "document/payload/EditablePayload.h"

#include "document/FieldCoding.h"
#include "document/payload/FramingState.h"
#include "foundation/JsonReadDom.h"

#include <cmath>
#include <string>
#include <type_traits>

namespace pictavo {

namespace {

using fieldcoding::Json;
using fieldcoding::OJson;

// Every field after the four header fields (version, base image and its point size), in the
// written order.
template <class P, class V> void visitBodyFields(P &p, V &&v) {
    v("annotations", p.annotations);
    v("bgKind", p.bgKind);
    v("bgGradient", p.bgGradient);
    v("bgColor", p.bgColor);
    v.length("bgPadding", p.bgPadding);
    v.length("bgInset", p.bgInset);
    v.length("bgCorner", p.bgCorner);
    v("bgCornerRadii", p.bgCornerRadii);
    v("bgCornerStyle", p.bgCornerStyle);
    v("bgShadow", p.bgShadow);
    v("bgShadowOpacity", p.bgShadowOpacity);
    v("bgShadowSpecs", p.bgShadowSpecs);
    v("globalLight", p.globalLight);
    v("bgOpacity", p.bgOpacity);
    v("bgAlignX", p.bgAlignX);
    v("bgAlignY", p.bgAlignY);
    v.length("bgOffsetX", p.bgOffsetX);
    v.length("bgOffsetY", p.bgOffsetY);
    v.length("bgRatio", p.bgRatio);
    v("bgWallpaper", p.bgWallpaper);
    v("bgAutoBalance", p.bgAutoBalance);
    v("bgFrame", p.bgFrame);
    v("bgFrameColor", p.bgFrameColor);
    v.length("bgEdgeMargin", p.bgEdgeMargin);
    v.length("bgBlur", p.bgBlur);
    v("bgPanX", p.bgPanX);
    v("bgPanY", p.bgPanY);
    v.length("bgScale", p.bgScale);
    v.length("bgCanvasW", p.bgCanvasW);
    v.length("bgCanvasH", p.bgCanvasH);
    v("bgCropT", p.bgCropT);
    v("bgCropB", p.bgCropB);
    v("bgCropL", p.bgCropL);
    v("bgCropR", p.bgCropR);
    v("bgInsetColor", p.bgInsetColor);
    v("bgBrightness", p.bgBrightness);
    v("bgRotation", p.bgRotation);
    v("bgYaw", p.bgYaw);
    v("bgPitch", p.bgPitch);
    v.length("bgDepth", p.bgDepth);
    v("cardLayerIndex", p.cardLayerIndex);
    v("bgMeshSpec", p.bgMeshSpec);
    v("bgSizeMode", p.bgSizeMode);
    v("bgLinearGradient", p.bgLinearGradient);
    v("bgLinearStops", p.bgLinearStops);
    v("bgLinearAngle", p.bgLinearAngle);
    v("bgInsetGradient", p.bgInsetGradient);
    v("bgInsetStops", p.bgInsetStops);
    v("bgInsetAngle", p.bgInsetAngle);
    v("bgInsetKind", p.bgInsetKind);
    v("bgInsetMesh", p.bgInsetMesh);
    v("bgInsetImage", p.bgInsetImage);
    v("bgInsetBrightness", p.bgInsetBrightness);
    v.length("bgInsetBlur", p.bgInsetBlur);
    v("bgInsetMeshSpec", p.bgInsetMeshSpec);
    v("bgInsetOpacity", p.bgInsetOpacity);
    v.length("bgInset2", p.bgInset2);
    v("bgInset2Kind", p.bgInset2Kind);
    v("bgInset2Color", p.bgInset2Color);
    v("bgInset2Gradient", p.bgInset2Gradient);
    v("bgInset2Stops", p.bgInset2Stops);
    v("bgInset2Angle", p.bgInset2Angle);
    v("bgInset2Mesh", p.bgInset2Mesh);
    v("bgInset2MeshSpec", p.bgInset2MeshSpec);
    v("bgInset2Image", p.bgInset2Image);
    v("bgInset2Brightness", p.bgInset2Brightness);
    v.length("bgInset2Blur", p.bgInset2Blur);
    v("bgInset2Opacity", p.bgInset2Opacity);
    v("imageColor", p.imageColor);
    v("bgHalftone", p.bgHalftone);
    v("bgShadowsOn", p.bgShadowsOn);
    v("draft", p.draft);
    v("isBlankCanvas", p.isBlankCanvas);
    v("ipadLandscape", p.ipadLandscape);
    v("baseImageOriginalPNG", p.baseImageOriginalPNG);
    v("counterStartNumbers", p.counterStartNumbers);
    v("counterPositionOrder", p.counterPositionOrder);
}

// Each framing-state field with the payload field that carries it.
template <class F, class P, class V> void visitFramingPairs(F &f, P &p, V &&v) {
    v(f.kind, p.bgKind);
    v(f.gradient, p.bgGradient);
    v(f.color, p.bgColor);
    v(f.padding, p.bgPadding);
    v(f.inset, p.bgInset);
    v(f.corner, p.bgCorner);
    v(f.shadow, p.bgShadow);
    v(f.alignX, p.bgAlignX);
    v(f.alignY, p.bgAlignY);
    v(f.ratio, p.bgRatio);
    v(f.edgeMargin, p.bgEdgeMargin);
    v(f.wallpaper, p.bgWallpaper);
    v(f.autoBalance, p.bgAutoBalance);
    v(f.frame, p.bgFrame);
    v(f.blur, p.bgBlur);
    v(f.panX, p.bgPanX);
    v(f.panY, p.bgPanY);
    v(f.scale, p.bgScale);
    v(f.canvasW, p.bgCanvasW);
    v(f.canvasH, p.bgCanvasH);
    v(f.cropT, p.bgCropT);
    v(f.cropB, p.bgCropB);
    v(f.cropL, p.bgCropL);
    v(f.cropR, p.bgCropR);
    v(f.insetColor, p.bgInsetColor);
    v(f.brightness, p.bgBrightness);
    v(f.rotation, p.bgRotation);
    v(f.yaw, p.bgYaw);
    v(f.pitch, p.bgPitch);
    v(f.depth, p.bgDepth);
    v(f.shadowOpacity, p.bgShadowOpacity);
    v(f.opacity, p.bgOpacity);
    v(f.cardLayerIndex, p.cardLayerIndex);
    v(f.meshSpec, p.bgMeshSpec);
    v(f.sizeMode, p.bgSizeMode);
    v(f.linGrad, p.bgLinearGradient);
    v(f.linStops, p.bgLinearStops);
    v(f.linAngle, p.bgLinearAngle);
    v(f.insGrad, p.bgInsetGradient);
    v(f.insStops, p.bgInsetStops);
    v(f.insAngle, p.bgInsetAngle);
    v(f.insKind, p.bgInsetKind);
    v(f.insMesh, p.bgInsetMesh);
    v(f.insImage, p.bgInsetImage);
    v(f.insBright, p.bgInsetBrightness);
    v(f.insBlur, p.bgInsetBlur);
    v(f.insMeshSpec, p.bgInsetMeshSpec);
    v(f.insOpacity, p.bgInsetOpacity);
    v(f.ipadLandscape, p.ipadLandscape);
    v(f.globalLight, p.globalLight);
    v(f.cornerRadii, p.bgCornerRadii);
    v(f.shadowSpecs, p.bgShadowSpecs);
    v(f.ins2W, p.bgInset2);
    v(f.ins2Kind, p.bgInset2Kind);
    v(f.ins2Color, p.bgInset2Color);
    v(f.ins2Grad, p.bgInset2Gradient);
    v(f.ins2Stops, p.bgInset2Stops);
    v(f.ins2Angle, p.bgInset2Angle);
    v(f.ins2Mesh, p.bgInset2Mesh);
    v(f.ins2MeshSpec, p.bgInset2MeshSpec);
    v(f.ins2Image, p.bgInset2Image);
    v(f.ins2Bright, p.bgInset2Brightness);
    v(f.ins2Blur, p.bgInset2Blur);
    v(f.ins2Opacity, p.bgInset2Opacity);
    v(f.imageColor, p.imageColor);
    v(f.halftone, p.bgHalftone);
    v(f.shadowsOn, p.bgShadowsOn);
    v(f.cornerStyle, p.bgCornerStyle);
    v(f.frameColor, p.bgFrameColor);
    v(f.offsetX, p.bgOffsetX);
    v(f.offsetY, p.bgOffsetY);
}

// Assignment between the two sides; the payload's optional corner style reads as the plain
// style 1 when absent.
struct Assign {
    template <class T> void operator()(T &to, const T &from) const { to = from; }
    void operator()(std::int64_t &to, const std::optional<std::int64_t> &from) const {
        to = from.value_or(1);
    }
    void operator()(std::optional<std::int64_t> &to, const std::int64_t &from) const { to = from; }
};

[[noreturn]] void invalid(std::string_view key, std::string expected) {
    jsonread::fail(DecodeError::Reason::invalidValue, key, std::move(expected));
}

// Why `w` x `h` cannot be a base image's point size; empty when it can.
std::string pointSizeProblem(double w, double h) {
    const double side = EditablePayload::maxPointSide;
    auto bad = [&](double v) { return !std::isfinite(v) || v <= 0 || v > side; };
    if (bad(w))
        return "basePointWidth";
    if (bad(h))
        return "basePointHeight";
    if (w * h > EditablePayload::maxPointArea)
        return "basePointWidth";
    return {};
}

std::string pointSizeExpectation() {
    return "a finite size above 0, each side at most " +
           std::to_string(static_cast<long long>(EditablePayload::maxPointSide)) +
           " points and at most " +
           std::to_string(static_cast<long long>(EditablePayload::maxPointArea)) + " square points";
}

// Finds the first length field the reader would refuse (beyond the coordinate limit).
struct LengthCheck {
    std::string failing;
    template <class T> void operator()(std::string_view, const T &) {}
    void length(std::string_view key, double v) {
        if (failing.empty() && !(std::abs(v) <= coding::kCoordinateLimit))
            failing = key;
    }
};

} // namespace

FramingState EditablePayload::framing() const {
    FramingState f;
    visitFramingPairs(f, *this, Assign{});
    return f;
}

void EditablePayload::setFraming(const FramingState &state) {
    visitFramingPairs(state, *this, [](const auto &from, auto &to) { Assign{}(to, from); });
}

nlohmann::ordered_json EditablePayload::toJson() const {
    return jsonwrite::treeOf(*this);
}

void EditablePayload::writeJson(jsonwrite::TextWriter &w) const {
    w.beginObject();
    fieldcoding::TextFields writer(w);
    writer("version", version);
    writer("baseImagePNG", baseImagePNG);
    writer("basePointWidth", basePointWidth);
    writer("basePointHeight", basePointHeight);
    visitBodyFields(*this, writer);
    w.endObject();
}

std::string EditablePayload::toJsonText() const {
    std::string text;
    jsonwrite::TextWriter w(text);
    writeJson(w);
    return text;
}

EditablePayload EditablePayload::fromJson(const nlohmann::json &value) {
    return read(value);
}

EditablePayload EditablePayload::fromJsonText(std::string_view text) {
    return jsonread::readTextWith<EditablePayload>(text, [](const auto &v) { return read(v); });
}

template <class V> EditablePayload EditablePayload::read(const V &value) {
    using namespace jsonread;
    requireObject(value, "");
    EditablePayload p;
    p.version = optInteger(value, "version").value_or(1);
    // Base64 is all that is asked: the image is judged where it is decoded.
    p.baseImagePNG = data(required(value, "baseImagePNG"), "baseImagePNG");
    p.basePointWidth = number(required(value, "basePointWidth"), "basePointWidth");
    p.basePointHeight = number(required(value, "basePointHeight"), "basePointHeight");
    if (const auto key = pointSizeProblem(p.basePointWidth, p.basePointHeight); !key.empty())
        invalid(key, pointSizeExpectation());
    fieldcoding::Reader reader(value);
    visitBodyFields(p, reader);
    return p;
}

std::optional<std::string> EditablePayload::storageProblem() const {
    if (const auto key = pointSizeProblem(basePointWidth, basePointHeight); !key.empty())
        return key + " is not " + pointSizeExpectation();
    LengthCheck lengths;
    visitBodyFields(*this, lengths);
    if (!lengths.failing.empty())
        return lengths.failing + " is beyond " +
               std::to_string(static_cast<long long>(coding::kCoordinateLimit)) + " points";
    const auto tooLarge = [](const QByteArray &b) {
        return static_cast<std::size_t>(b.size()) > jsonread::kMaxBlobBytes;
    };
    if (tooLarge(baseImagePNG) || (baseImageOriginalPNG && tooLarge(*baseImageOriginalPNG)))
        return "an image is larger than " + std::to_string(jsonread::kMaxBlobBytes) + " bytes";
    return std::nullopt;
}

} // namespace pictavo
