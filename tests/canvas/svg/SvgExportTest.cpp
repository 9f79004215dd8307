/*
 * Checks the structure of whole SVG exports: the backdrop, the annotation groups, the spotlight
 * veil, raster patches, clips and selections. Most tests build a CanvasDocument, export it with
 * svgText() and compare the body's lines in order, often reduced to one letter per line. Others
 * decode an embedded image and test its size or pixels. The cover rectangle of a patch is tested
 * by calling SvgExport::patchCoverRect directly.
 */
#include "SvgTestSupport.h"

#include "canvas/svg/SvgExport.h"
#include "document/Annotation.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The box runs from (x, y) to (x + w, y + h). The 3 point stroke reaches 1.5 outside it, a margin
// that the patch rectangles below count on.
Annotation at(Tool tool, double x, double y, double w = 40, double h = 30) {
    Annotation a(tool, {x, y}, {x + w, y + h}, Color::rgba(0.9, 0.1, 0.1));
    a.lineWidth = 3;
    return a;
}

// Searching backwards from position 0 can match only at the very start, so the rest of a long line
// with an embedded image is not scanned.
bool startsWith(const std::string &s, const std::string &prefix) {
    return s.rfind(prefix, 0) == 0;
}

} // namespace

TEST(SvgExport, EmptyDocumentIsOneFullCanvasBackdrop) {
    CanvasDocument doc = svgDocument(1000, 600, 2);
    doc.framing.bgKind = BGKind::solid;
    const std::string svg = svgText(doc);
    const auto body = svgBody(svg);
    ASSERT_EQ(body.size(), 1u) << svg.substr(0, 400);
    EXPECT_TRUE(startsWith(body[0], "<image x=\"0\" y=\"0\" width=\"1000\" height=\"600\""));
    // The size is in pixels and the view box in points: 1000 x 600 points at density 2 give 2000 x
    // 1200.
    EXPECT_NE(svg.find("width=\"2000\" height=\"1200\" viewBox=\"0 0 1000 600\""),
              std::string::npos);
    const QImage backdrop = embeddedImage(svg);
    EXPECT_EQ(backdrop.size(), QSize(2000, 1200));
}

// The pixel size of the first embedded PNG, read from its header alone.
QSize firstEmbeddedSize(const std::string &svg) {
    const std::size_t at = svg.find("base64,");
    if (at == std::string::npos)
        return {};
    // 32 base64 characters decode to 24 bytes, just enough to reach the end of the height field.
    // This avoids decoding a picture of many millions of pixels.
    const QByteArray head =
        QByteArray::fromBase64(QByteArray::fromStdString(svg.substr(at + 7, 32)));
    if (head.size() < 24)
        return {};
    // PNG stores its numbers with the high byte first. The cast to quint8 matters because a plain
    // char may be signed, and a byte of 0x80 or more would then spill ones into the higher bits.
    auto be32 = [&](int i) {
        return int(quint8(head[i])) << 24 | int(quint8(head[i + 1])) << 16 |
               int(quint8(head[i + 2])) << 8 | int(quint8(head[i + 3]));
    };
    // The width follows the 8 byte signature, the 4 byte chunk length and the 4 byte chunk type,
    // so it starts at byte 16, and the height at byte 20.
    return QSize(be32(16), be32(20));
}

// A canvas beyond the pixel budget at the file's density still gets its backdrop: rendered at
// the largest size of its shape within the budget and stretched over the whole canvas.
TEST(SvgExport, BackdropOverThePixelBudgetIsWrittenSmallerNotLeftOut) {
    QImage pixels(100, 100, QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::white);
    CanvasDocument doc(CapturedImage{pixels, QSizeF(10000, 10000), false}); // 1 px per point
    doc.framing = bareFraming();
    doc.setAnnotations({at(Tool::rect, 10, 10)});
    const std::string svg = svgText(doc);
    ASSERT_FALSE(svg.empty());
    EXPECT_NE(svg.find("<image x=\"0\" y=\"0\" width=\"10000\" height=\"10000\""),
              std::string::npos);
    const QSize backdrop = firstEmbeddedSize(svg);
    EXPECT_EQ(backdrop.width(), backdrop.height());
    // The full canvas would take 10000 x 10000 = 100 million pixels. The largest square within 80
    // million has a side of about 8944, so a width above 8900 shows that the budget is nearly used
    // up. The product is taken in 64 bits so that an oversized result fails here and does not
    // overflow.
    EXPECT_LE(std::int64_t(backdrop.width()) * backdrop.height(), 80'000'000);
    EXPECT_GT(backdrop.width(), 8900);
    EXPECT_NE(svg.find("<g transform"), std::string::npos) << "the rest is still written";
}

TEST(SvgExport, CardLayerSplitsBackdropAndRanges) {
    CanvasDocument doc = svgDocument(400, 300);
    std::vector<Annotation> list;
    for (int i = 0; i < 5; ++i)
        list.push_back(at(Tool::blur, 20 + 50 * i, 40));
    doc.setAnnotations(list);
    struct Case {
        std::int64_t cardLayer;
        std::vector<std::string> shape; // I: image, G: group start, E: group end
    };
    // Index 2 puts annotations 0 and 1 in a group below the second image and 2 to 4 in a group
    // above it. Index 9 acts like 5, the end of the list, and leaves no empty group after the
    // image. Index -3 acts like 0: nothing lies below the card, so one image serves as the whole
    // backdrop.
    const Case cases[] = {
        {2, {"I", "G", "I", "I", "E", "I", "G", "I", "I", "I", "E"}},
        {9, {"I", "G", "I", "I", "I", "I", "I", "E", "I"}},
        {-3, {"I", "G", "I", "I", "I", "I", "I", "E"}},
    };
    for (const Case &c : cases) {
        doc.framing.cardLayerIndex = c.cardLayer;
        std::vector<std::string> shape;
        // A line of no known kind is kept as it is, so an unexpected element fails the comparison
        // and shows up in its message.
        for (const std::string &line : svgBody(svgText(doc)))
            shape.push_back(startsWith(line, "<image") ? "I"
                            : startsWith(line, "<g ")  ? "G"
                            : line == "</g>"           ? "E"
                                                       : line);
        EXPECT_EQ(shape, c.shape) << c.cardLayer;
    }
    // Each range is one group with the document-to-canvas transform.
    doc.framing.cardLayerIndex = 0;
    EXPECT_NE(svgText(doc).find("<g transform=\"translate(0 0) scale(1)\">"), std::string::npos);
}

TEST(SvgExport, SpotlightsSplitTheFrontRangeAroundOneVeil) {
    CanvasDocument doc = svgDocument(400, 300);
    std::vector<Annotation> list;
    for (int i = 0; i < 5; ++i)
        list.push_back(at(Tool::blur, 20 + 50 * i, 40));
    list[1] = at(Tool::spotlight, 10, 10, 60, 60);
    list[1].opacity = 0.3;
    list[3] = at(Tool::spotlight, 200, 100, 80, 50);
    list[3].opacity = 0.7;
    doc.setAnnotations(list);
    const std::string svg = svgText(doc);
    std::vector<std::string> shape;
    for (const std::string &line : svgBody(svg))
        shape.push_back(startsWith(line, "<image")  ? "I"
                        : startsWith(line, "<g ")   ? "G"
                        : line == "</g>"            ? "E"
                        : startsWith(line, "<rect") ? "V"
                                                    : line);
    // Backdrop, 0 ... 2 (the first spot writes nothing), veil, 3 ... 4 (spot 3 writes nothing).
    EXPECT_EQ(shape, (std::vector<std::string>{"I", "G", "I", "I", "E", "V", "G", "I", "E"}));
    // One veil serves both spots. It has the 0.7 of spot 3, not the 0.3 of spot 1 or a mix of the
    // two.
    EXPECT_EQ(countOf(svg, "fill-opacity=\"0.700\" mask=\"url(#m"), 1);
    const std::size_t mask = svg.find("<mask ");
    ASSERT_NE(mask, std::string::npos);
    // Black areas of a mask hide what is masked, so each spot is one black shape that keeps the
    // veil off it.
    EXPECT_EQ(countOf(svg.substr(mask, svg.find("</mask>") - mask), "fill=\"#000\"/>"), 2);

    list[1].opacity = 0.0005; // no spot: no veil, no split
    list[3].opacity = 0.0005;
    doc.setAnnotations(list);
    const std::string none = svgText(doc);
    EXPECT_EQ(none.find("<mask"), std::string::npos);
    EXPECT_EQ(countOf(none, "<g "), 1);
}

TEST(SvgExport, KnockoutsCutTheirSilhouetteOutOfOnePatch) {
    CanvasDocument doc = svgDocument(300, 200);
    Annotation base = at(Tool::rect, 40, 40, 120, 80);
    base.filled = true;
    base.fillColor = Color::rgba(0, 0.5, 0);
    // The hole has a blue fill of its own, yet it only removes: its place must end up clear, not
    // blue.
    Annotation hole = at(Tool::rect, 80, 60, 40, 40);
    hole.filled = true;
    hole.fillColor = Color::rgba(0, 0, 1);
    hole.knockout = true;
    Annotation hole2 = hole;
    hole2.start = {50, 50};
    hole2.end = {60, 60};
    doc.setAnnotations({base, hole, hole2});
    const std::string svg = svgText(doc);
    const std::size_t group = svg.find("<g transform");
    ASSERT_NE(group, std::string::npos);
    EXPECT_EQ(countOf(svg.substr(group), "<image"), 1) << "the knockouts write nothing alone";
    const QImage patch = embeddedImage(svg, group);
    ASSERT_FALSE(patch.isNull());
    // The patch covers the base grown by 1.5 + 12, out to whole pixels; the holes are clear,
    // the base's body beside them is painted.
    const std::size_t image = svg.find("<image x=\"", group);
    // The offsets 10 and 4 skip the text up to the number, and stod stops at the closing quote.
    // The origin is 40 - 13.5 = 26.5, rounded down to 26.
    const double x0 = std::stod(svg.substr(image + 10)),
                 y0 = std::stod(svg.substr(svg.find(" y=\"", image) + 4));
    EXPECT_EQ(x0, 26);
    EXPECT_EQ(y0, 26);
    // Takes document points. At density 1 a point is a pixel, so subtracting the patch's origin is
    // enough.
    const auto pixel = [&](double x, double y) {
        return patch.pixelColor(int(x - x0), int(y - y0));
    };
    EXPECT_EQ(pixel(100, 80).alpha(), 0);
    EXPECT_EQ(pixel(55, 55).alpha(), 0);
    EXPECT_EQ(pixel(140, 110).alpha(), 255);
}

TEST(SvgExport, ExportsHaveNoBackdropForASelectionAndLeaveTheDocumentDirty) {
    CanvasDocument doc = svgDocument(300, 200);
    doc.setAnnotations({at(Tool::blur, 10, 10), at(Tool::blur, 100, 10), at(Tool::blur, 10, 100)});
    ASSERT_TRUE(doc.isDirty());
    // Both entries lie outside the valid range 0 to 2.
    doc.setSelection({7, -1});
    EXPECT_TRUE(svgText(doc, true).empty()) << "no valid selected index: no file";
    doc.setSelection({2, 0});
    const std::string svg = svgText(doc, true);
    const auto body = svgBody(svg);
    // The group's start, two patches and the group's end; a backdrop would make it five.
    ASSERT_EQ(body.size(), 4u);
    EXPECT_TRUE(startsWith(body[0], "<g transform"));
    EXPECT_EQ(countOf(svg, "<image"), 2);
    EXPECT_TRUE(doc.isDirty()) << "a selection export is no save of the document";
    EXPECT_FALSE(svgText(doc).empty());
    EXPECT_TRUE(doc.isDirty()) << "nor is an export of the whole canvas";
}

TEST(SvgExport, TinyCanvasGivesNoFile) {
    // One side that is too small is enough to refuse the export; the height of 300 does not help.
    CanvasDocument doc = svgDocument(1, 300);
    EXPECT_TRUE(svgText(doc).empty());
}

TEST(SvgExport, PatchesCoverShadowsAndTurns) {
    Annotation plain = at(Tool::blur, 100, 100, 100, 50);
    plain.lineWidth = 0;
    Annotation shadowed = at(Tool::rect, 100, 100, 100, 50);
    shadowed.shadowsOn = true;
    ShadowSpec drop;
    drop.offsetX = 0;
    drop.offsetY = 10;
    drop.blur = 20;
    shadowed.shadows = {drop};
    Annotation longShadow = shadowed;
    longShadow.shadows[0].type = ShadowSpec::Kind::long_;
    longShadow.shadows[0].offsetY = 5000;
    Annotation faint = shadowed;
    faint.shadows[0].opacity = 0.001; // not visible: no margin
    Annotation turned = plain;
    turned.rotation = M_PI / 2;
    struct Case {
        const char *name;
        Annotation a;
        QRectF expect;
    };
    // Stroke and padding alone give 1.5 + 12 = 13.5 on each side, as in the faint case. The
    // visible drop shadow widens all four sides by 82, although it is offset only downwards. The
    // long shadow's offset of 5000 is held to a margin of 1200: 100 - 1200 = -1100 and 100 + 2 x
    // 1200 = 2500.
    const Case cases[] = {
        {"plain", plain, QRectF(88, 88, 124, 74)},
        {"drop shadow", shadowed, QRectF(100 - 82, 100 - 82, 100 + 164, 50 + 164)},
        {"long shadow capped", longShadow, QRectF(-1100, -1100, 2500, 2450)},
        {"faint shadow", faint, QRectF(86.5, 86.5, 127, 77)},
        // The turned box's corners span 74 x 124 about the centre (150, 125), grown by 12.
        {"turned", turned, QRectF(88, 51, 124, 148)},
    };
    // The turned case also keeps the unturned box. Across, the turned one spans only 101 to 199,
    // so left 88 and width 124 come from the plain rectangle; top 51 and height 148 come from the
    // turn.
    for (const Case &c : cases) {
        const auto r = SvgExport::patchCoverRect({c.a}, {0});
        ASSERT_TRUE(r) << c.name;
        EXPECT_NEAR(r->left(), c.expect.left(), 1e-6) << c.name;
        EXPECT_NEAR(r->top(), c.expect.top(), 1e-6) << c.name;
        EXPECT_NEAR(r->width(), c.expect.width(), 1e-6) << c.name;
        EXPECT_NEAR(r->height(), c.expect.height(), 1e-6) << c.name;
    }
    // An index past the end of the list and an empty index list both give no rectangle.
    EXPECT_FALSE(SvgExport::patchCoverRect({plain}, {1}));
    EXPECT_FALSE(SvgExport::patchCoverRect({plain}, {}));
}

TEST(SvgExport, PatchOutsideTheCanvasLeavesAnEmptyEntry) {
    CanvasDocument doc = svgDocument(300, 200);
    doc.setAnnotations({at(Tool::blur, 2000, 2000)});
    const auto body = svgBody(svgText(doc));
    ASSERT_EQ(body.size(), 4u);
    // The patch's line stays in the group as an empty string, so the body still has four entries.
    EXPECT_EQ(body[2], "");
}

// Masks are looked up by identifier once per export: every one of many clipped shapes is still
// written inside its mask's clip, and the mask is not drawn on its own.
TEST(SvgExport, ManyClippedShapesAreEachWrittenInTheirMask) {
    CanvasDocument doc = svgDocument(200, 200);
    constexpr int count = 2000;
    std::vector<Annotation> list;
    list.reserve(count + 1);
    for (int i = 0; i < count; ++i) {
        // 50 columns and 40 rows, 4 points apart. Columns from x = 104 on lie outside the 100 x
        // 100 mask and must still be written with their clip.
        Annotation a = at(Tool::rect, double(i % 50) * 4, double(i / 50) * 4, 2, 2);
        a.clipMaskUID = 7;
        list.push_back(a);
    }
    Annotation mask = at(Tool::rect, 0, 0, 100, 100);
    mask.maskUID = 7;
    // The mask comes last in the list, so the lookup has to find it for shapes that stand before
    // it.
    list.push_back(mask);
    doc.setAnnotations(std::move(list));
    const std::string svg = svgText(doc);
    EXPECT_EQ(countOf(svg, "clip-path=\"url("), count);
}
