/*
 * Checks which SVG elements a callout turns into, and when calloutElements() returns no list
 * because the callout cannot be written as vectors. The elements come back to the test, while the
 * mask that shapes the outline ring is added to the SVGDoc, so both are examined.
 */
#include "SvgTestSupport.h"

#include "canvas/svg/SVGDoc.h"
#include "canvas/svg/SvgEmitters.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The plate spans (20, 20) to (160, 80). A tail tip at (30, 130) lies below it, while (90, 50) is
// its centre and gives no tail.
Annotation callout(const QString &words, QPointF tail) {
    Annotation a(Tool::callout, {20, 20}, {160, 80}, Color::rgba(0.2, 0.6, 0.3));
    a.text = words;
    a.fontSize = 20;
    a.calloutTail = tail;
    return a;
}

} // namespace

TEST(SvgCallouts, BodyRingAndText) {
    struct Case {
        const char *name;
        double outline;
        QPointF tail;
        std::size_t elements; // body, ring group, glyphs
        int maskHoles;        // black elements of the ring's mask
    };
    const Case cases[] = {
        {"ring at exactly 0.5: none", 0.5, {30, 130}, 2, 0},
        {"ring around plate and tail", 2, {30, 130}, 3, 2},
        {"ring around a tailless plate", 2, {90, 50}, 3, 1},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        Annotation a = callout(QStringLiteral("Hello"), c.tail);
        a.outlineWidth = c.outline;
        const auto e = SvgEmitters::calloutElements(doc, a);
        ASSERT_TRUE(e) << c.name;
        ASSERT_EQ(e->size(), c.elements) << c.name;
        // 0.3 times 255 is 76.5, rounded to 77, hence the final 4d.
        EXPECT_NE((*e)[0].find("fill=\"#33994d\""), std::string::npos) << (*e)[0];
        if (c.maskHoles) {
            // Searching backwards from position 0 can match only at the start, so the second
            // element itself must be the masked group.
            EXPECT_EQ((*e)[1].rfind("<g mask=\"url(#m", 0), 0u) << c.name;
            EXPECT_EQ(countOf(doc.defs().back(), "fill=\"#000\""), c.maskHoles) << c.name;
        }
    }
}

TEST(SvgCallouts, ColourGlyphsAndMeshGoToPatches) {
    SVGDoc doc;
    EXPECT_FALSE(SvgEmitters::calloutElements(
        doc, callout(QString::fromUtf8("\xF0\x9F\x98\x80\xF0\x9F\x8D\x8E"), {30, 130})));
    Annotation mesh = callout(QStringLiteral("Hi"), {30, 130});
    mesh.fillKind = 2;
    EXPECT_FALSE(SvgEmitters::calloutElements(doc, mesh));
    const auto empty = SvgEmitters::calloutElements(doc, callout(QString(), {30, 130}));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->size(), 1u) << "the plate alone";
}
