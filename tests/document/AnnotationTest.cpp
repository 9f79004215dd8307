/*
 * Checks the in-memory side of an Annotation: the values it starts with, what equality counts, and
 * that the key table reaches each field once. The tests start from arrow() and change one field at
 * a time, so a difference in the result can be put down to that field. Equality and the key table
 * belong together here, because a field absent from the table would also be absent from
 * comparison.
 */
#include "document/Annotation.h"
#include "document/AnnotationKeys.h"

#include <gtest/gtest.h>
#include <set>

using namespace pictavo;

namespace {
// Builds a new object on each call, so two results are equal in value but hold separate identity
// boxes. The identity test relies on this.
Annotation arrow() {
    return Annotation(Tool::arrow, {0, 0}, {100, 0}, Color::rgba(1, 0, 0, 1));
}
} // namespace

TEST(Annotation, ConstructedFromFourValuesTakesEveryDefault) {
    const Annotation a = arrow();
    EXPECT_EQ(a.lineWidth, 3);
    EXPECT_EQ(a.fontSize, 24);
    EXPECT_EQ(a.opacity, 1);
    EXPECT_EQ(a.smoothing, 0.5);
    EXPECT_EQ(a.textBoxStyle, 2);
    EXPECT_TRUE(a.strokeEnabled);
    EXPECT_EQ(a.strokeEdges, 15);
    EXPECT_EQ(a.cornerRadius, 3);
    EXPECT_EQ(a.arcEnd, 360);
    EXPECT_EQ(a.starPoints, 5);
    // The comparison is exact, and 0.42 has no exact binary form: it holds for a double set from
    // the same decimal, while a float default would widen to a different value.
    EXPECT_EQ(a.starInnerRatio, 0.42);
    EXPECT_EQ(a.polygonSides, 6);
    EXPECT_EQ(a.shadowOpacity, 0.5);
    EXPECT_TRUE(a.shadowsOn);
    EXPECT_TRUE(a.hasTail);
    EXPECT_EQ(a.calloutTailWidth, 22);
    EXPECT_TRUE(a.arrowEndHead);
    EXPECT_FALSE(a.arrowStartHead);
    EXPECT_EQ(a.headEnd, 0);
    EXPECT_EQ(a.fontWeight, 0.4);
    EXPECT_EQ(a.textVAlign, 1);
    EXPECT_EQ(a.textBoxPadX, -1);
    EXPECT_EQ(a.textBoxPadY, -1);
    EXPECT_EQ(a.animTOut, -1);
    EXPECT_EQ(a.videoSrcIn, -1);
    EXPECT_EQ(a.videoSrcOut, -1);
    EXPECT_EQ(a.timelineRowH, 30);
    EXPECT_EQ(a.clipAudioRowH, 20);
    EXPECT_EQ(a.htmlScale, 2);
    EXPECT_EQ(a.htmlFPS, 30);
    EXPECT_EQ(a.fillGradient, -1);
    EXPECT_EQ(a.strokeGradient, -1);
    EXPECT_EQ(a.outlineGradient, -1);
    EXPECT_EQ(a.outline2Gradient, -1);
    EXPECT_EQ(a.halftoneDotSize, 8);
    EXPECT_EQ(a.halftoneSharpness, 0.7);
    EXPECT_EQ(a.halftoneFadeAngle, 90);
    EXPECT_EQ(a.magnification, 2);
    EXPECT_EQ(a.patternScale, 24);
    EXPECT_EQ(a.outlineOpacity, 1);
    EXPECT_EQ(a.outline2Opacity, 1);
    EXPECT_EQ(a.clipColorContrast, 1);
    EXPECT_EQ(a.clipColorSaturation, 1);
    EXPECT_EQ(a.clipAudioVolume, 1);
    EXPECT_EQ(a.rotationPivotX, 0.5);
    EXPECT_EQ(a.rotationPivotY, 0.5);
    EXPECT_EQ(a.smartInvert.sensitivity, 50);
    EXPECT_EQ(a.smartInvert.minRegionWidth, -1);
    EXPECT_EQ(a.smartInvert.invertStyle, 3);
    EXPECT_EQ(a.smartInvert.feather, -1);
    EXPECT_FALSE(a.smartInvert.fixedColor);
    EXPECT_EQ(a.textStyle, TextStyle::standard);
    EXPECT_TRUE(a.points.empty());
    EXPECT_FALSE(a.fillColor);
    EXPECT_FALSE(a.counterValue);
    EXPECT_FALSE(a.fontFamily);
    EXPECT_FALSE(a.animLoop);
    EXPECT_FALSE(a.imagePNG);
    // Reads through the box, so construction has to allocate one; a null box would crash the test
    // instead of failing it.
    EXPECT_EQ(a.mcpIdentity->uid, 0);
}

TEST(Annotation, IdentityTakesNoPartInEqualityButMattingModelDoes) {
    Annotation a = arrow();
    Annotation b = arrow();
    b.mcpIdentity->uid = 42;
    EXPECT_NE(a.mcpIdentity, b.mcpIdentity);
    EXPECT_EQ(a, b);
    // The uids still differ at this point, but they were just shown not to count, so the
    // inequality below comes from the model alone.
    b.mattingModel = QStringLiteral("isnet");
    EXPECT_NE(a, b);
}

// Copying an annotation copies the pointer to the box, not its content: a uid set through the copy
// is also seen through the original.
TEST(Annotation, CopySharesTheIdentityBoxAndIsEqual) {
    const Annotation a = arrow();
    const Annotation copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_EQ(copy.mcpIdentity.get(), a.mcpIdentity.get());
}

TEST(Annotation, EqualityIsExactOnNumbersAndCanonicalOnTexts) {
    Annotation a = arrow();
    Annotation b = arrow();
    b.start = QPointF(1e-13, 0); // Qt's QPointF == would call this equal
    EXPECT_NE(a, b);
    b = arrow();
    // Numbers compare by value, not by bits: -0.0 and 0.0 have different sign bits yet are equal.
    b.rotation = -0.0;
    EXPECT_EQ(a, b);
    // NaN is unequal to itself, so an annotation holding one equals no other, not even its own
    // copy.
    a.lineWidth = std::nan("");
    b.lineWidth = std::nan("");
    EXPECT_NE(a, b);
    // Both sides are rebuilt, since a NaN left in either would make every later comparison
    // unequal.
    a = arrow();
    b = arrow();
    // Four UTF-16 units here against five in b, so a plain QString comparison would tell them
    // apart.
    a.text = QString::fromUtf8("caf\u00e9");
    b.text = QString::fromUtf8("cafe\u0301");
    EXPECT_EQ(a, b);
    b.text = QStringLiteral("cafe");
    EXPECT_NE(a, b);
}

// Every kind of text field compares by canonical equivalence: a precomposed "é" equals "e" with a
// combining acute, while a missing accent still makes the annotations differ.
TEST(Annotation, EveryTextFieldComparesByCanonicalEquivalence) {
    struct Case {
        const char *field;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(Annotation &, const char *utf8);
    };
    const Case cases[] = {
        {"text", [](Annotation &a, const char *t) { a.text = QString::fromUtf8(t); }},
        {"counterSuffix",
         [](Annotation &a, const char *t) { a.counterSuffix = QString::fromUtf8(t); }},
        {"fontFamily", [](Annotation &a, const char *t) { a.fontFamily = QString::fromUtf8(t); }},
        {"animatedParams",
         [](Annotation &a, const char *t) {
             // The varied text is the second element, so the comparison has to look past the first
             // entry of the list.
             a.animatedParams = {"lineWidth", t};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        Annotation precomposed = arrow(), decomposed = arrow(), plain = arrow();
        c.set(precomposed, "caf\u00e9");
        c.set(decomposed, "cafe\u0301");
        c.set(plain, "cafe");
        EXPECT_EQ(precomposed, decomposed);
        EXPECT_NE(precomposed, plain);
        // Rules out a comparison that drops combining marks: the decomposed text is "cafe" plus
        // one mark.
        EXPECT_NE(decomposed, plain);
    }
}

// Every field but the identity box and the matting model has exactly one key, so the writer,
// the reader and equality (which all walk the key table) cover the whole record.
TEST(Annotation, KeyTableCoversEveryFieldOnce) {
    const Annotation probe = arrow();
    std::set<std::string_view> keys;
    // Fields have different types, so they are told apart by their address within the single
    // probe; two rows naming the same member would give the same address, and the second insert
    // would fail.
    std::set<const void *> fields;
    int fieldRows = 0, markers = 0;
    annotation_keys::forEachKey([&]<class R>(const R &row) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        // Markers have a key but are not tied to a field here. Their keys still take part in the
        // uniqueness check above, and the other branch is not instantiated for them.
        if constexpr (std::is_same_v<R, annotation_keys::Marker>) {
            ++markers;
        } else {
            ++fieldRows;
            EXPECT_TRUE(fields.insert(&(probe.*row.field)).second) << row.key;
        }
    });
    EXPECT_EQ(markers, 2);
    // 212 field rows plus the two keyless fields make 214; adding or removing a row changes the
    // sum, so this number moves with the table.
    EXPECT_EQ(fieldRows + 2, 214); // + mcpIdentity and mattingModel
}
