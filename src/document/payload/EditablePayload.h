#pragma once

#include "document/Annotation.h"
#include "document/ColorAdjustment.h"
#include "document/GlobalLight.h"
#include "document/GradientStop.h"
#include "document/HalftoneSpec.h"
#include "document/MeshSpec.h"
#include "document/ShadowSpec.h"

#include "foundation/JsonFwd.h"
#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

struct FramingState;

// The whole editable state of one editor document: the base image as PNG bytes, its size in
// points, every annotation, the counter state and the complete framing of the card, flat under
// the canvas's field names. An editable PNG carries it in its "Description" text (PNGSidecar).
//
// The member initialisers are the values of keys missing on reading. No value is clamped here;
// bringing values into range is the business of whoever applies the payload.
struct EditablePayload {
    // Largest side, in points, and largest area a base image may claim: beyond them the canvas
    // would allocate without bound.
    static constexpr double maxPointSide = 1'000'000;
    static constexpr double maxPointArea = 400'000'000;

    std::int64_t version = 1;
    QByteArray baseImagePNG;    // a complete PNG file; required (as bytes)
    double basePointWidth = 0;  // required, finite, > 0
    double basePointHeight = 0; // required, finite, > 0
    std::vector<Annotation> annotations;
    std::int64_t bgKind = 0;
    std::int64_t bgGradient = 0;
    std::vector<double> bgColor{0.96, 0.96, 0.96, 1.0};
    double bgPadding = 64;
    double bgInset = 0;
    double bgCorner = 12;
    std::optional<std::vector<double>> bgCornerRadii;
    std::optional<std::int64_t> bgCornerStyle;
    double bgShadow = 0.45;
    double bgShadowOpacity = 0.5;
    std::optional<std::vector<ShadowSpec>> bgShadowSpecs;
    GlobalLight globalLight;
    double bgOpacity = 1;
    double bgAlignX = 0.5;
    double bgAlignY = 0.5;
    double bgOffsetX = 0;
    double bgOffsetY = 0;
    double bgRatio = 0;
    std::int64_t bgWallpaper = 0;
    bool bgAutoBalance = false;
    std::int64_t bgFrame = 0;
    std::int64_t bgFrameColor = 0;
    double bgEdgeMargin = 0;
    double bgBlur = 0;
    double bgPanX = 0.5;
    double bgPanY = 0.5;
    double bgScale = 1;
    double bgCanvasW = 0; // 0 x 0 when the canvas has no fixed size
    double bgCanvasH = 0;
    double bgCropT = 0;
    double bgCropB = 0;
    double bgCropL = 0;
    double bgCropR = 0;
    std::vector<double> bgInsetColor; // empty when the canvas has no outline colour
    double bgBrightness = 0;
    double bgRotation = 0;
    double bgYaw = 0;
    double bgPitch = 0;
    double bgDepth = 0;
    std::int64_t cardLayerIndex = 0;
    std::optional<MeshSpec> bgMeshSpec;
    bool bgSizeMode = false;
    std::int64_t bgLinearGradient = 0;
    std::vector<GradientStop> bgLinearStops;
    double bgLinearAngle = 0;
    std::int64_t bgInsetGradient = -1;
    std::vector<GradientStop> bgInsetStops;
    double bgInsetAngle = 0;
    std::int64_t bgInsetKind = 0;
    std::int64_t bgInsetMesh = 0;
    std::int64_t bgInsetImage = 0;
    double bgInsetBrightness = 0;
    double bgInsetBlur = 0;
    std::optional<MeshSpec> bgInsetMeshSpec;
    double bgInsetOpacity = 1;
    double bgInset2 = 0;
    std::int64_t bgInset2Kind = 0;
    std::vector<double> bgInset2Color;
    std::int64_t bgInset2Gradient = -1;
    std::vector<GradientStop> bgInset2Stops;
    double bgInset2Angle = 0;
    std::int64_t bgInset2Mesh = 0;
    std::optional<MeshSpec> bgInset2MeshSpec;
    std::int64_t bgInset2Image = 0;
    double bgInset2Brightness = 0;
    double bgInset2Blur = 0;
    double bgInset2Opacity = 1;
    std::optional<ColorAdjustment> imageColor;
    std::optional<HalftoneSpec> bgHalftone;
    bool bgShadowsOn = true;
    bool draft = false; // written by the automatic stash of an unsaved document
    bool isBlankCanvas = false;
    bool ipadLandscape = false;
    std::optional<QByteArray> baseImageOriginalPNG; // before the card's background was removed
    std::vector<std::int64_t> counterStartNumbers{1, 1, 1};
    bool counterPositionOrder = false;

    bool operator==(const EditablePayload &) const = default;

    // The 71 framing values as a framing state (a missing corner style reads as 1).
    FramingState framing() const;
    // Stores the 71 framing values of `state` (the corner style is then always present).
    void setFraming(const FramingState &state);

    // One object with the 81 keys; the nine optionals only when present. Throws EncodeError
    // for a non-finite number anywhere, nested records included.
    nlohmann::ordered_json toJson() const;
    // The text of toJson().dump(), written without building the tree (the document save path).
    void writeJson(jsonwrite::TextWriter &w) const;
    std::string toJsonText() const;
    // Throws DecodeError, as a whole, when the value is not an object, a required key is missing
    // or null, a present key has the wrong type, a Bytes field is not strict base64, a nested
    // record is unreadable, or the point size is not finite, positive and within maxPointSide
    // and maxPointArea. The image fields are not decoded here: bytes that are no image, or too
    // large a one, are refused where the image is decoded (PNGSidecar::decodeImage), and the
    // rest of the document stays.
    static EditablePayload fromJson(const nlohmann::json &value);
    // fromJson(nlohmann::json::parse(text)) with the same results and errors, through a faster
    // parser (the document open path); text that is no JSON throws nlohmann's parse error.
    static EditablePayload fromJsonText(std::string_view text);

    // Why fromJson would refuse what toJson writes of this payload (point size out of range, an
    // image above the blob limit); none when it would read back. Writers check it so that a
    // document is never stored unreadable.
    std::optional<std::string> storageProblem() const;

private:
    template <class V> static EditablePayload read(const V &value);
};

} // namespace pictavo
