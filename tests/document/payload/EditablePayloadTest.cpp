/*
 * Tests the document that travels inside an editable image, through its two readers (a JSON tree
 * and plain text) and its two writers. Reading is strict about types, integer range and base size,
 * and fails as a whole with an error naming the key. It is lenient about image bytes and huge
 * finite framing numbers, which are judged later: the image by PNGSidecar::decodeImage, the
 * framing by CanvasFraming::applyFramingState. That way such damage does not cost the user the
 * annotations. storageProblem is the matching check before a document is stored.
 */
#include "../RandomAnnotation.h"
#include "PayloadTestSupport.h"

#include "document/payload/CanvasFraming.h"
#include "document/payload/EditablePayload.h"
#include "document/payload/FramingState.h"
#include "document/payload/PNGSidecar.h"
#include "document/payload/SidecarError.h"
#include "foundation/Base64.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

using namespace pictavo;
using nlohmann::json;

namespace {

class EditablePayloadTest : public ::testing::Test {
protected:
    // The pixel size matches the base size in points that minimal() states.
    const QByteArray png = test::makePng(8, 6);

    // The smallest object the reader accepts: these three keys are required, everything else has a
    // default. Tests add, replace or erase one key at a time, so a failure can be tied to that
    // key.
    json minimal() const {
        return json{
            {"baseImagePNG", Base64::encode(png)}, {"basePointWidth", 8}, {"basePointHeight", 6}};
    }
    static Annotation rect() {
        return Annotation(Tool::rect, QPointF(1, 2), QPointF(30, 40), Color::systemRed());
    }
    // Goes through JSON text rather than handing the tree over directly, so number formatting and
    // string escaping are part of what is tested.
    static EditablePayload roundTrip(const EditablePayload &p) {
        return EditablePayload::fromJson(json::parse(p.toJson().dump()));
    }
};

} // namespace

TEST_F(EditablePayloadTest, RequiredKeysAloneReadAsTheDefaults) {
    const EditablePayload p = EditablePayload::fromJson(minimal());
    EXPECT_EQ(p.version, 1);
    EXPECT_EQ(p.baseImagePNG, png);
    EXPECT_TRUE(p.annotations.empty());
    EXPECT_EQ(p.bgColor, (std::vector<double>{0.96, 0.96, 0.96, 1.0}));
    EXPECT_EQ(p.bgPadding, 64);
    EXPECT_EQ(p.bgCorner, 12);
    EXPECT_EQ(p.bgShadow, 0.45);
    EXPECT_EQ(p.bgShadowOpacity, 0.5);
    EXPECT_EQ(p.bgPanY, 0.5);
    EXPECT_EQ(p.bgInset2Opacity, 1);
    EXPECT_EQ(p.bgInsetGradient, -1);
    EXPECT_EQ(p.bgInset2Gradient, -1);
    EXPECT_EQ(p.globalLight, (GlobalLight{false, 90, 8}));
    EXPECT_TRUE(p.bgShadowsOn);
    EXPECT_EQ(p.counterStartNumbers, (std::vector<std::int64_t>{1, 1, 1}));
    // The payload keeps an absent corner style absent; only framing() turns it into style 1.
    EXPECT_FALSE(p.bgCornerStyle);
    EXPECT_FALSE(p.baseImageOriginalPNG);
    EXPECT_FALSE(p.draft);
    EXPECT_EQ(p.bgCanvasW, 0);

    // Comparing with a default-constructed payload also covers the fields not listed above, so the
    // reader's defaults and the member defaults cannot drift apart.
    EditablePayload expected;
    expected.baseImagePNG = png;
    expected.basePointWidth = 8;
    expected.basePointHeight = 6;
    EXPECT_EQ(p, expected);
}

// A null counts as an absent key, an unknown key is ignored, and a foreign version number is
// neither refused nor replaced by 1 on writing.
TEST_F(EditablePayloadTest, NullsAndOtherVersions) {
    json j = minimal();
    j["bgShadowsOn"] = nullptr;
    j["draft"] = nullptr;
    j["version"] = 7;
    j["somethingNew"] = json{1, 2};
    const EditablePayload p = EditablePayload::fromJson(j);
    EXPECT_TRUE(p.bgShadowsOn);
    EXPECT_FALSE(p.draft);
    EXPECT_EQ(p.version, 7);
    EXPECT_EQ(roundTrip(p).version, 7);
}

TEST_F(EditablePayloadTest, AbsentOptionalsAreNotWrittenAndStayAbsent) {
    const EditablePayload p = EditablePayload::fromJson(minimal());
    const auto written = p.toJson();
    EXPECT_EQ(written.size(), 72u); // 81 keys less the nine absent optionals
    for (const char *key :
         {"bgCornerRadii", "bgCornerStyle", "bgShadowSpecs", "bgMeshSpec", "bgInsetMeshSpec",
          "bgInset2MeshSpec", "imageColor", "bgHalftone", "baseImageOriginalPNG"})
        EXPECT_FALSE(written.contains(key)) << key;
    EXPECT_EQ(written.begin().key(), "version");
    // Writing a default in place of an absent optional would break this equality, because absent
    // and default are different values.
    EXPECT_EQ(roundTrip(p), p);
}

TEST_F(EditablePayloadTest, FullPayloadWithAnnotationsSurvivesWriteAndRead) {
    // The fixed seed makes the random annotations the same in each run, so a failure can be
    // repeated.
    std::mt19937_64 rng(42);
    EditablePayload p = test::payloadFor(png);
    p.setFraming(test::distinctFramingState());
    p.draft = true;
    p.isBlankCanvas = true;
    p.baseImageOriginalPNG = test::makePng(3, 3);
    // Two numbers instead of the default three: the list must come back with its own length,
    // neither padded nor cut.
    p.counterStartNumbers = {4, 9};
    p.counterPositionOrder = true;
    for (int i = 0; i < 20; ++i)
        p.annotations.push_back(test::randomAnnotation(rng));
    // With the nine optionals set, the full count of keys is written. A field added to the payload
    // changes this number and the 72 above.
    EXPECT_EQ(p.toJson().size(), 81u);

    // Annotations are not expected back exactly as they were made, so the expectation passes them
    // through the same changes that writing and reading bring.
    EditablePayload expected = p;
    for (auto &a : expected.annotations)
        a = test::expectedAfterRoundTrip(a);
    EXPECT_EQ(roundTrip(p), expected);
    // The save path writes nlohmann's own text of the same tree, and the open path reads it back
    // as the tree reader does.
    const std::string text = p.toJsonText();
    // Parsing into an ordered tree and dumping it must give the identical text, which holds the
    // direct writer to the same key order, spacing and number format.
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(), text);
    EXPECT_EQ(EditablePayload::fromJsonText(text), expected);
}

// The two forms name the same field differently and not by a fixed rule: "padding" becomes
// "bgPadding", "ins2W" becomes "bgInset2", and "ipadLandscape" stays as it is. The pairs sample
// these cases and compare the written values.
TEST_F(EditablePayloadTest, FramingTravelsFlatUnderTheCanvasNames) {
    const FramingState s = test::distinctFramingState();
    EditablePayload p = test::payloadFor(png);
    p.setFraming(s);
    EXPECT_EQ(p.framing(), s);
    const auto payloadJson = p.toJson();
    const auto framingJson = s.toJson();
    struct Pair {
        const char *framingKey;
        const char *payloadKey;
    };
    for (const Pair &k : {Pair{"padding", "bgPadding"}, Pair{"ins2W", "bgInset2"},
                          Pair{"linGrad", "bgLinearGradient"}, Pair{"halftone", "bgHalftone"},
                          Pair{"cornerStyle", "bgCornerStyle"}, Pair{"cropT", "bgCropT"},
                          Pair{"ipadLandscape", "ipadLandscape"}})
        EXPECT_EQ(payloadJson.at(k.payloadKey), framingJson.at(k.framingKey)) << k.payloadKey;

    // A payload without a corner style gives the plain style.
    EXPECT_EQ(EditablePayload::fromJson(minimal()).framing().cornerStyle, 1);
}

TEST_F(EditablePayloadTest, WrongValuesFailTheWholeRead) {
    struct Case {
        const char *key;
        json value; // null: the key is removed
        // The full path to the bad value, with dots for members and brackets for list positions,
        // such as "annotations[1]" for the second annotation.
        const char *failingKey;
    };
    // Numbers in quotes are not converted, and neither is 1 to true nor true to 1. A base side
    // must be above zero and is refused at 2e6, while framing numbers have no such limit on
    // reading.
    const Case cases[] = {
        {"bgPadding", "64", "bgPadding"},
        {"draft", 1, "draft"},
        {"basePointHeight", nullptr, "basePointHeight"},
        {"baseImagePNG", nullptr, "baseImagePNG"},
        {"baseImagePNG", "not base64!", "baseImagePNG"},
        {"bgHalftone", json{{"on", true}}, "bgHalftone.style"},
        {"annotations", json{json::parse(rect().toJson().dump()), "x"}, "annotations[1]"},
        {"counterStartNumbers", json{1, 2.5}, "counterStartNumbers[1]"},
        {"basePointWidth", 0, "basePointWidth"},
        {"basePointWidth", -8, "basePointWidth"},
        {"basePointWidth", 1e300, "basePointWidth"},
        {"basePointHeight", 2e6, "basePointHeight"},
        {"basePointHeight", "6", "basePointHeight"},
        {"bgOffsetX", "1e308", "bgOffsetX"},
        {"bgEdgeMargin", true, "bgEdgeMargin"},
    };
    for (const auto &c : cases) {
        json j = minimal();
        if (c.value.is_null())
            j.erase(c.key);
        else
            j[c.key] = c.value;
        try {
            EditablePayload::fromJson(j);
            // ADD_FAILURE records the failure without throwing, so the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << c.key << " = " << c.value.dump() << " was accepted";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.key(), c.failingKey) << c.value.dump();
            EXPECT_FALSE(e.localizedDescription().isEmpty());
            // The text reader of the open path refuses it with the very same error.
            try {
                // Reached only once the tree reader has refused the value, so the two messages can
                // be compared. Both readers must be changed together, or the error would depend on
                // how the document was opened.
                EditablePayload::fromJsonText(j.dump());
                ADD_FAILURE() << c.key << " accepted from text";
            } catch (const DecodeError &fromText) {
                EXPECT_EQ(std::string(fromText.what()), e.what());
            }
        }
    }
    // An area no canvas can hold, though each side alone is acceptable.
    json wide = minimal();
    // 900000 is below the limit for one side, but the product is 8.1e11, so the area needs a check
    // of its own.
    wide["basePointWidth"] = 900000;
    wide["basePointHeight"] = 900000;
    EXPECT_THROW(EditablePayload::fromJson(wide), DecodeError);
    // The top level must be an object; an array is refused even before a required key could be
    // missing.
    EXPECT_THROW(EditablePayload::fromJson(json::array()), DecodeError);
}

TEST_F(EditablePayloadTest, ImageBytesNeedOnlyBeBase64AndAreJudgedWhereDecoded) {
    const QByteArray huge = test::claimingPng(100000, 100000);
    // Sixty bytes keep the PNG signature and header (8 + 25 bytes) but lose most of what follows.
    // The size can still be read, so the refusal has to come from the missing pixel data.
    const QByteArray cut = test::makePng(40, 30).left(60);

    using Reason = SidecarError::Reason;
    struct Case {
        const char *key;
        QByteArray bytes;
        Reason refusal;
    };
    const Case cases[] = {
        {"baseImagePNG", QByteArray("GIF89a"), Reason::documentImageUnreadable},
        {"baseImagePNG", huge, Reason::documentImageTooLarge},
        {"baseImagePNG", cut, Reason::documentImageUnreadable},
        {"baseImagePNG", QByteArray(), Reason::documentImageUnreadable},
        {"baseImageOriginalPNG", QByteArray("\x89PNG"), Reason::documentImageUnreadable},
        {"baseImageOriginalPNG", huge, Reason::documentImageTooLarge},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key + (" = " + c.bytes.left(8).toHex().toStdString()));
        json j = minimal();
        j[c.key] = Base64::encode(c.bytes);
        j["annotations"] = json{json::parse(rect().toJson().dump())};
        // The document and its annotations are read...
        const EditablePayload p = EditablePayload::fromJson(j);
        ASSERT_EQ(p.annotations.size(), 1u);
        // Each case damages one of the two image fields, and the bytes must arrive in that field
        // unchanged.
        EXPECT_EQ(std::string_view(c.key) == "baseImagePNG" ? p.baseImagePNG
                                                            : p.baseImageOriginalPNG.value(),
                  c.bytes);
        // Bad image bytes do not block storing either, so a document that was opened with them can
        // be saved again without losing anything.
        EXPECT_FALSE(p.storageProblem());
        EXPECT_EQ(roundTrip(p), p);
        // ...and the image is refused, with a reason the user can read, where it is decoded.
        try {
            PNGSidecar::decodeImage(c.bytes);
            ADD_FAILURE() << "decoded";
        } catch (const SidecarError &e) {
            EXPECT_EQ(e.reason(), c.refusal);
            EXPECT_FALSE(e.localizedDescription().isEmpty());
        }
    }
    // The counterpart to the refusals: a good image decodes to the expected pixels. Converting to
    // one format first keeps the comparison independent of the format the decoder picks.
    EXPECT_EQ(PNGSidecar::decodeImage(png).convertToFormat(QImage::Format_RGBA8888),
              test::rgbaPixels(png));
}

TEST_F(EditablePayloadTest, NonFiniteNumbersAndUnreadableFieldsCannotBeStored) {
    EditablePayload p = test::payloadFor(png);
    EXPECT_FALSE(p.storageProblem());
    // JSON has no way to write infinity, so the writer throws instead of storing something the
    // reader would take for another value.
    p.bgInset2Blur = INFINITY;
    EXPECT_THROW(p.toJson(), EncodeError);

    EditablePayload q = test::payloadFor(png);
    // The reader refuses a base side of 0, so storing this would produce a document that cannot be
    // opened again.
    q.basePointHeight = 0;
    EXPECT_TRUE(q.storageProblem());
    // Bytes that are no image are stored as they are: the document still reads back.
    q = test::payloadFor(QByteArray("plain bytes"));
    EXPECT_FALSE(q.storageProblem());
}

TEST_F(EditablePayloadTest, HugeFiniteFramingNumbersReadAndAreBroughtIntoRangeWhenApplied) {
    // A framing number no canvas can use must not cost the user the document's annotations:
    // the document reads as it is, and applying its framing clamps the number.
    struct Case {
        const char *key;
        double value;
        // The canvas member that receives the key's value, held as a member pointer so that one
        // loop can check different fields.
        double CanvasFraming::*applied;
        double expected;
    };
    const Case cases[] = {
        {"bgOffsetX", 1.7976931348623157e308, &CanvasFraming::bgOffsetX, 1e7},
        {"bgEdgeMargin", 1e21, &CanvasFraming::bgEdgeMargin, 1e7},
        {"bgPadding", -3e7, &CanvasFraming::bgPadding, -1e7},
        {"bgScale", 1e300, &CanvasFraming::bgScale, 1e7},
        {"bgBlur", 1e300, &CanvasFraming::bgBlur, 1e7},
        {"bgInsetBlur", 4e9, &CanvasFraming::bgInsetBlur, 1e7},
        {"bgInset2Blur", 1e9, &CanvasFraming::bgInset2Blur, 1e7},
        {"bgDepth", -1e300, &CanvasFraming::bgDepth, -1e7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        json j = minimal();
        j[c.key] = c.value;
        j["annotations"] = json{json::parse(rect().toJson().dump())};
        const EditablePayload p = EditablePayload::fromJson(j);
        ASSERT_EQ(p.annotations.size(), 1u);
        // Both readers must take the number as it stands; neither may clamp it while reading.
        EXPECT_EQ(EditablePayload::fromJsonText(j.dump()), p);
        EXPECT_FALSE(p.storageProblem());
        EXPECT_EQ(roundTrip(p), p);
        CanvasFraming f;
        f.applyFramingState(p.framing());
        // Clamping happens only here. For example, -3e7 is read and stored as it is and reaches
        // the canvas as -1e7.
        EXPECT_EQ(f.*c.applied, c.expected);
    }
    // A fixed canvas size too large on one side: clamped, not dropped.
    json j = minimal();
    j["bgCanvasW"] = 5e7;
    j["bgCanvasH"] = 600;
    CanvasFraming f;
    f.applyFramingState(EditablePayload::fromJson(j).framing());
    // Only the oversized side changes: 5e7 becomes 1e7 and 600 stays. A side that is not finite
    // drops the whole size instead.
    EXPECT_EQ(f.bgCanvasSize, QSizeF(1e7, 600));
}

// An integer field holding a number beyond the signed 64-bit range fails the read, as a value of
// the wrong type does, naming the key; the range's own ends read.
TEST_F(EditablePayloadTest, IntegersBeyondTheSignedRangeFailTheRead) {
    struct Case {
        const char *key;
        // Kept as text because two of the numbers lie one step outside what a signed 64-bit
        // integer can hold.
        const char *value;      // JSON text
        const char *failingKey; // nullptr: read
    } cases[] = {
        {"bgWallpaper", "-9223372036854775809", "bgWallpaper"},
        {"bgGradient", "9223372036854775808", "bgGradient"},
        {"counterStartNumbers", "[1, -9223372036854775809]", "counterStartNumbers[1]"},
        {"bgWallpaper", "-9223372036854775808", nullptr},
        {"bgGradient", "9223372036854775807", nullptr},
    };
    for (const Case &c : cases) {
        std::string text = minimal().dump();
        // Inserts the pair just before the closing brace, so {"a":1} becomes {"a":1,"key":value}.
        // The leading comma is valid because minimal() is never empty.
        text.insert(text.size() - 1, std::string(",\"") + c.key + "\":" + c.value);
        SCOPED_TRACE(text);
        // The text is fed to both readers, since each meets the oversized number in its own way:
        // the tree reader gets it already parsed, as an unsigned or floating-point value.
        for (const bool fromText : {true, false}) {
            try {
                fromText ? EditablePayload::fromJsonText(text)
                         : EditablePayload::fromJson(json::parse(text));
                if (c.failingKey)
                    ADD_FAILURE() << "accepted (from text: " << fromText << ")";
            } catch (const DecodeError &e) {
                // A row without a failing key must read. The assertion ends the test here, before
                // the key would be compared with a null pointer.
                ASSERT_NE(c.failingKey, nullptr) << e.what();
                EXPECT_EQ(e.key(), c.failingKey);
            }
        }
    }
}
