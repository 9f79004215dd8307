/*
 * Checks the two choices that decide how an editor document starts: which image and payload a
 * capture opens with, and which framing a new canvas gets. Both tests walk a table of named cases.
 * The first gives the capture and its payload images of different sizes, so the size of the chosen
 * base tells which one was taken. The second applies a preset to a fresh canvas and reads back the
 * framing and the export size.
 */
#include "../EditorTestSupport.h"

#include "editor/document/BuiltInFramings.h"
#include "editor/document/DocumentOpening.h"
#include "editor/framing/FramingApply.h"

#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Bytes and point size come from the same capture, so the payload describes one consistent image.
// The capture must be able to give PNG data, since the result is dereferenced directly.
EditablePayload openingPayload(const CapturedImage &base, bool blank) {
    EditablePayload p;
    p.baseImagePNG = *base.data("png");
    p.basePointWidth = base.pointSize.width();
    p.basePointHeight = base.pointSize.height();
    p.annotations = {test::arrowAt({1, 1}, {20, 20})};
    p.isBlankCanvas = blank;
    return p;
}

TEST(DocumentOpening, KeepsADocumentOnlyWhenItsBaseImageDecodes) {
    const CapturedImage shown = test::plainCapture(50, 40);
    const CapturedImage saved = test::plainCapture(30, 20);
    struct Case {
        const char *name;
        bool withPayload, decodable, captureBlank, payloadBlank;
        bool kept, blank;
    };
    // A payload that is kept brings its own blank flag, which wins over the capture's: a blank
    // capture with a non-blank document opens as not blank. When the base image fails to decode,
    // the payload's true is dropped with it and the capture's false stands.
    const Case cases[] = {
        {"plain capture", false, false, false, false, false, false},
        {"plain blank capture", false, false, true, false, false, true},
        {"editable capture", true, true, false, false, true, false},
        {"blank document", true, true, false, true, true, true},
        {"blank capture, document not blank", true, true, true, false, true, true},
        {"base image does not decode", true, false, false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CapturedImage capture = shown;
        capture.isBlankCanvas = c.captureBlank;
        capture.sourceURL = "/library/shot.png";
        if (c.withPayload) {
            capture.editable = openingPayload(saved, c.payloadBlank);
            // Just the image bytes are spoiled; annotations and blank flag stay, so decoding alone
            // decides this case.
            if (!c.decodable)
                capture.editable->baseImagePNG = "not an image";
        }
        const DocumentOpening o = DocumentOpening::choose(capture);
        EXPECT_EQ(o.payload.has_value(), c.kept);
        EXPECT_EQ(o.isBlankCanvas, c.blank);
        EXPECT_EQ(o.base.isBlankCanvas, c.blank);
        // 30x20 can come only from the payload's base image, 50x40 only from the capture's own.
        EXPECT_EQ(o.base.cgImage.size(), c.kept ? QSize(30, 20) : QSize(50, 40));
        EXPECT_FALSE(o.base.editable) << "the base carries no document of its own";
        EXPECT_EQ(o.base.sourceURL, capture.sourceURL);
        if (c.kept) {
            EXPECT_EQ(o.payload->annotations, capture.editable->annotations);
        }
    }
}

TEST(BuiltInFramings, OpenWithoutDecorationOnAPlainOrTransparentBackground) {
    struct Case {
        const char *name;
        FramingPreset preset;
        BGKind kind;
        bool autoBalance;
    };
    const Case cases[] = {
        {"neutral", BuiltInFramings::neutralFraming(false), BGKind::none, false},
        {"neutral, balanced", BuiltInFramings::neutralFraming(true), BGKind::none, true},
        {"blank canvas", BuiltInFramings::blankCanvasFraming(), BGKind::transparent, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.preset.name.isEmpty());
        // A new canvas for each case keeps one preset's framing from showing up in the next.
        auto canvas = std::make_unique<CanvasView>(test::plainCapture(120, 80));
        FramingApply(*canvas).applyFraming(c.preset);
        const CanvasFraming &f = canvas->document().framing;
        EXPECT_EQ(f.bgKind, c.kind);
        EXPECT_EQ(f.bgAutoBalance, c.autoBalance);
        EXPECT_EQ(f.bgColor, Color::rgba(1, 1, 1, 1));
        EXPECT_DOUBLE_EQ(f.bgPadding, 0);
        EXPECT_DOUBLE_EQ(f.bgInset, 0);
        EXPECT_DOUBLE_EQ(f.bgCorner, 0);
        EXPECT_TRUE(f.bgShadowSpecs.empty()) << "no card shadow";
        EXPECT_DOUBLE_EQ(f.bgShadowOpacity, 0.5);
        EXPECT_DOUBLE_EQ(f.bgAlignX, 0.5);
        EXPECT_DOUBLE_EQ(f.bgAlignY, 0.5);
        EXPECT_DOUBLE_EQ(f.bgPanX, 0.5);
        EXPECT_DOUBLE_EQ(f.bgPanY, 0.5);
        EXPECT_EQ(f.bgFrame, FrameStyle::none);
        EXPECT_FALSE(f.bgInsetColor);
        EXPECT_EQ(f.bgCornerStyle, 1);
        // The switch is expected on together with an empty spec list: these presets go without a
        // shadow by listing none, not by turning the flag off.
        EXPECT_TRUE(f.bgShadowsOn);
        // The canvas is the capture itself: nothing around it.
        EXPECT_EQ(canvas->exportRep()->deviceIndependentSize(), QSizeF(120, 80));
    }
}

} // namespace
} // namespace pictavo
