/*
 * Pins down the exact text that SVGDoc and its element and transform builders write, since one
 * changed character can alter or break the exported drawing. The first tests take the formatting
 * helpers for numbers, colours and paths; later ones build elements and definitions on top of
 * them. Definitions collect in defs() and body elements in the order they are appended, until
 * finish() wraps both in the root element. Ids are numbered per document, so a test that expects a
 * certain id starts with a new SVGDoc.
 */
#include "canvas/svg/SVGDoc.h"

#include "document/GradientSpec.h"
#include "document/paint/GradientSpecOps.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;

namespace {

// The size is passed explicitly so that the copy does not stop at a zero byte.
std::string text(const QByteArray &b) {
    return std::string(b.constData(), std::size_t(b.size()));
}

} // namespace

// num writes two decimals and num4 four, and a whole value loses its decimals. What rounds to zero
// is a bare "0" without a sign: -0.004 gives "0" from num but "-0.0040" from num4. Infinity and
// NaN also become "0", because SVG has no notation for them.
TEST(SVGDoc, NumberFormatsRoundHalfAwayAndDropWholePoints) {
    struct Case {
        double v;
        const char *num, *num4;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // 7.125 and 0.125 are exact in binary, so they are true halves: rounding half to even would
    // give -7.12 and 0.12 instead of -7.13 and 0.13.
    const Case cases[] = {
        {3, "3", "3"},
        {2.5, "2.50", "2.5000"},
        {-7.125, "-7.13", "-7.1250"},
        {0.004, "0", "0.0040"},
        {-0.004, "0", "-0.0040"},
        {-0.0, "0", "0"},
        {0.5, "0.50", "0.5000"},
        {45, "45", "45"},
        {0.125, "0.13", "0.1250"},
        {1e7 + 0.25, "10000000.25", "10000000.2500"},
        {0.00005, "0", "0.0001"},
        {-0.00004, "0", "0"},
        {inf, "0", "0"},
        {-inf, "0", "0"},
        {std::nan(""), "0", "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SVGDoc::num(c.v), c.num) << c.v;
        EXPECT_EQ(SVGDoc::num4(c.v), c.num4) << c.v;
    }
}

// An opacity of 0.999 or more is taken as opaque and the attribute is left out, which is SVG's
// default. The test is made before rounding, so 0.9985 is still written, as "0.999". Negative
// values and NaN become 0.
TEST(SVGDoc, OpacityAndColourTexts) {
    const auto opacity = [](const char *name, double v) {
        return SvgElement("p").opacity(name, v).text();
    };
    EXPECT_EQ(opacity("opacity", 0.999), "<p/>");
    EXPECT_EQ(opacity("opacity", 3), "<p/>");
    EXPECT_EQ(opacity("opacity", 0.5), "<p opacity=\"0.500\"/>");
    EXPECT_EQ(opacity("fill-opacity", -1), "<p fill-opacity=\"0.000\"/>");
    EXPECT_EQ(opacity("o", 0.9985), "<p o=\"0.999\"/>");
    EXPECT_EQ(opacity("o", std::nan("")), "<p o=\"0.000\"/>");
    struct Case {
        Color c;
        const char *hex;
    };
    // Channels are clamped to 0...1, scaled by 255 and rounded: 0.5 is 127.5 and gives 80, 0.002
    // is 0.51 and gives 01, 0.0019 is 0.48 and gives 00. Alpha never appears in the hex text; it
    // has to travel in an opacity attribute.
    const Case cases[] = {
        {Color::rgba(1.2, 0.5, -0.3), "#ff8000"},
        {Color::rgba(1, 0, 0, 0.2), "#ff0000"},
        {Color::rgba(0.999, 0.002, 0.0019), "#ff0100"},
        {Color::rgba(std::nan(""), 17, 0.0627), "#00ff10"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SVGDoc::hex(c.c), c.hex);
}

// QPainterPath stores no close command: closeSubpath() and addRect() just add a line back to the
// start. The writer therefore recognises a closed subpath by its last point equalling its first,
// drops that final line and writes Z in its place.
TEST(SVGDoc, PathDataWritesAbsoluteCommandsAndClosesSubpaths) {
    QPainterPath tri;
    tri.moveTo(0, 0);
    tri.lineTo(10, 0);
    tri.lineTo(10, 10);
    tri.closeSubpath();
    EXPECT_EQ(SVGDoc::pathData(tri), "M0 0L10 0L10 10Z");

    QPainterPath rect;
    rect.addRect(QRectF(1.5, 2, 3, 4));
    EXPECT_EQ(SVGDoc::pathData(rect), "M1.50 2L4.50 2L4.50 6L1.50 6Z");

    QPainterPath open; // a polyline that does not come back stays open
    open.moveTo(0, 0);
    open.lineTo(5, 5);
    open.moveTo(1, 1);
    // The curve itself must stay, unlike a closing line, because Z alone would draw a straight
    // edge.
    open.cubicTo(2, 2, 3, 3, 1, 1); // a curve back to its start closes too
    EXPECT_EQ(SVGDoc::pathData(open), "M0 0L5 5M1 1C2 2 3 3 1 1Z");

    QPainterPath quad; // Qt keeps quadratic curves as cubics
    quad.moveTo(0, 0);
    // The cubic's control points lie two thirds of the way from each end to the quadratic's (3,
    // 3): (2, 2) and (4, 2).
    quad.quadTo(3, 3, 6, 0);
    EXPECT_EQ(SVGDoc::pathData(quad), "M0 0C2 2 4 2 6 0");
    EXPECT_EQ(SVGDoc::pathData(QPainterPath()), "");
}

// The scale applies to width and height only; the viewBox stays in points, so the content needs no
// scaling of its own. Pixel sizes are whole numbers, so 10.5 becomes 11 while the viewBox keeps
// 10.50.
TEST(SVGDoc, FreshDocumentFinishesAsPixelSizedRoot) {
    SVGDoc doc;
    EXPECT_EQ(text(doc.finish({100, 50}, 2)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"200\" height=\"100\" "
              "viewBox=\"0 0 100 50\">\n\n</svg>\n");
    SVGDoc odd;
    const std::string t = text(odd.finish({10.5, 3}, 1));
    EXPECT_NE(t.find("width=\"11\" height=\"3\" viewBox=\"0 0 10.50 3\""), std::string::npos);
}

// The callback runs between the opening and the closing tag, so whatever it appends, further
// groups included, ends up inside. groups() opens its list from first to last and closes it in
// reverse; with an empty list the content is written unwrapped.
TEST(SVGDoc, GroupsCloseAroundWhatTheirContentAppends) {
    SVGDoc doc;
    doc.group(SvgElement("g").attr("transform", "scale(2)"), [&] {
        doc.group(SvgElement("g"), [&] { doc.append(SvgElement("path").attr("d", "M0 0")); });
    });
    doc.groups({SvgElement("g").attr("a", "1"), SvgElement("g")},
               [&] { doc.append(SvgElement("rect")); });
    doc.groups({}, [&] { doc.append("<circle/>"); });
    const std::string t = text(doc.finish({4, 4}, 1));
    EXPECT_NE(t.find("\n<g transform=\"scale(2)\">\n<g>\n<path d=\"M0 0\"/>\n</g>\n</g>\n<g "
                     "a=\"1\">\n<g>\n<rect/>\n</g>\n</g>\n<circle/>\n</svg>\n"),
              std::string::npos)
        << t;
}

TEST(SvgElement, AttributeValuesCannotEndTheAttributeOrOpenMarkup) {
    struct Case {
        const char *value;
        const char *written;
    };
    // Tab, line feed and carriage return go out as character references because an XML reader
    // turns the raw characters into spaces inside an attribute. XML 1.0 forbids the bell character
    // even as a reference, so it is replaced by U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {"plain", "<e v=\"plain\"/>"},
        {"a\" onload=\"x", "<e v=\"a&quot; onload=&quot;x\"/>"},
        {"<script>&", "<e v=\"&lt;script&gt;&amp;\"/>"},
        {"tab\tline\ncr\r", "<e v=\"tab&#9;line&#10;cr&#13;\"/>"},
        {"bell\x07", "<e v=\"bell\xEF\xBF\xBD\"/>"},
        {"\xC3\xA9", "<e v=\"\xC3\xA9\"/>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SvgElement("e").attr("v", c.value).text(), c.written) << c.value;
    // The QString overload has to follow the same escaping rules as the one for plain strings.
    EXPECT_EQ(SvgElement("g").attr("aria-label", QStringLiteral("x\u0001\"<")).text(),
              "<g aria-label=\"x\xEF\xBF\xBD&quot;&lt;\"/>");
    EXPECT_EQ(SvgElement("g").ref("mask", "m1").child(SvgElement("rect").rect(0, 0.5, 2, 3)).text(),
              "<g mask=\"url(#m1)\"><rect x=\"0\" y=\"0.50\" width=\"2\" height=\"3\"/></g>");
    // The third argument of translate sets four decimals instead of the usual two; scale always
    // shows four here unless the factor is whole.
    EXPECT_EQ(SvgTransform().translate(1.23456, 2, 4).scale(0.5).value(),
              "translate(1.2346 2) scale(0.5000)");
    // SVG applies the list from right to left, so the order of the calls must be kept: the last
    // translate moves the pivot to the origin and the first one moves it back.
    EXPECT_EQ(
        SvgTransform().translate(1.234, -2).rotate(90).scale(-1, 1).translate(-1.234, 2).value(),
        "translate(1.23 -2) rotate(90) scale(-1 1) translate(-1.23 2)");
}

// The letter tells the kind, but the number comes from one counter, hence c1, m2, g3. References
// by url(#id) depend on these ids being unique in the document.
TEST(SVGDoc, DefinitionsShareOneIdSequence) {
    SVGDoc doc;
    EXPECT_EQ(doc.addClipPath({"M0 0L1 0L1 1Z", "M2 2L3 2L3 3Z"}, true), "c1");
    // White keeps and black hides in a mask, so a white rectangle over the whole region comes
    // first and the given black shapes cut holes into it.
    EXPECT_EQ(doc.addMask(QRectF(-1, 0, 10.5, 4), {"<path d=\"M0 0\" fill=\"#000\"/>"}), "m2");
    GradientSpec spec;
    // The stops are given in reverse and one lies beyond the end. They come out sorted by offset
    // with 1.4 brought down to 1, and only the half transparent one gets a stop-opacity.
    spec.stops = {makeGradientStop(Color::rgba(0, 0, 1, 0.5), 1.4),
                  makeGradientStop(Color::rgba(1, 0, 0), 0)};
    EXPECT_EQ(doc.addLinearGradient(spec, QRectF(10, 0, 100, 20), 0), "g3");
    ASSERT_EQ(doc.defs().size(), 3u);
    EXPECT_EQ(doc.defs()[0], "<clipPath id=\"c1\"><path d=\"M0 0L1 0L1 1Z\" clip-rule=\"evenodd\"/>"
                             "<path d=\"M2 2L3 2L3 3Z\" clip-rule=\"evenodd\"/></clipPath>");
    EXPECT_EQ(doc.defs()[1],
              "<mask id=\"m2\" maskUnits=\"userSpaceOnUse\" x=\"-1\" y=\"0\" width=\"10.50\" "
              "height=\"4\"><rect x=\"-1\" y=\"0\" width=\"10.50\" height=\"4\" fill=\"#fff\"/>"
              "<path d=\"M0 0\" fill=\"#000\"/></mask>");
    EXPECT_EQ(doc.defs()[2],
              "<linearGradient id=\"g3\" gradientUnits=\"userSpaceOnUse\" x1=\"10\" y1=\"0\" "
              "x2=\"110\" y2=\"0\"><stop offset=\"0.000\" stop-color=\"#ff0000\"/>"
              "<stop offset=\"1.000\" stop-color=\"#0000ff\" stop-opacity=\"0.500\"/>"
              "</linearGradient>");
    const std::string t = text(doc.finish({1, 1}, 1));
    EXPECT_NE(t.find("<defs><clipPath id=\"c1\">"), std::string::npos);
    EXPECT_NE(t.find("</linearGradient></defs>\n"), std::string::npos);
}

// The rectangle's corners are projected on the direction, and the smallest and largest projections
// give the two ends. At 45 degrees the largest is 14.14, and 14.14 times 0.7071 is 10 on each
// axis.
TEST(SVGDoc, GradientVectorCoversTheRectangleAlongItsDirection) {
    SVGDoc doc;
    GradientSpec spec;
    spec.stops = {makeGradientStop(Color::rgba(0, 0, 0), 0),
                  makeGradientStop(Color::rgba(1, 1, 1), 1)};
    doc.addLinearGradient(spec, QRectF(0, 0, 100, 50), 90);
    EXPECT_NE(doc.defs()[0].find("x1=\"0\" y1=\"0\" x2=\"0\" y2=\"50\""), std::string::npos)
        << doc.defs()[0];
    doc.addLinearGradient(spec, QRectF(0, 0, 10, 10), 45); // projections 0 ... 14.14
    EXPECT_NE(doc.defs()[1].find("x1=\"0\" y1=\"0\" x2=\"10\" y2=\"10\""), std::string::npos)
        << doc.defs()[1];
}

TEST(SVGDoc, ShadowFilterMarginsAndMergeOrder) {
    struct Case {
        std::vector<SVGDoc::ShadowRecord> specs;
        const char *region;
        const char *merge;
    };
    // The margin is 8 plus the largest offset plus three times the blur: 8 + 30 + 15 = 53 for the
    // second case and 8 + 2 + 3 = 13 for the third, whose negative blur adds nothing. It is added
    // on every side, or the filter region would cut the shadow off. feMerge paints its first node
    // lowest, so the records are listed in reverse, the first shadow lies above the later ones,
    // and the graphic covers them all.
    const Case cases[] = {
        {{},
         "x=\"-8\" y=\"-8\" width=\"116\" height=\"66\"",
         "<feMerge><feMergeNode in=\"SourceGraphic\"/></feMerge>"},
        {{{Color::rgba(0, 0, 0), 0.4, 10, -30, 5}},
         "x=\"-53\" y=\"-53\" width=\"206\" height=\"156\"",
         "<feMerge><feMergeNode in=\"s0\"/><feMergeNode in=\"SourceGraphic\"/></feMerge>"},
        {{{Color::rgba(0, 0, 0), 1, 0, 0, -4}, {Color::rgba(1, 0, 0, 0.1), 2, 1, 2, 1}},
         "x=\"-13\" y=\"-13\" width=\"126\" height=\"76\"",
         "<feMerge><feMergeNode in=\"s1\"/><feMergeNode in=\"s0\"/>"
         "<feMergeNode in=\"SourceGraphic\"/></feMerge>"},
    };
    for (const Case &c : cases) {
        SVGDoc doc;
        EXPECT_EQ(doc.addDropShadowFilter(c.specs, QRectF(0, 0, 100, 50)), "f1");
        EXPECT_NE(doc.defs()[0].find(std::string("filterUnits=\"userSpaceOnUse\" ") + c.region +
                                     " color-interpolation-filters=\"sRGB\">"),
                  std::string::npos)
            << doc.defs()[0];
        EXPECT_NE(doc.defs()[0].find(c.merge), std::string::npos) << doc.defs()[0];
    }
    SVGDoc doc;
    // The blurred, shifted alpha supplies only the shadow's shape; the flood supplies colour and
    // opacity and is kept where that shape is.
    doc.addDropShadowFilter({{Color::rgba(1, 0, 0, 0.1), 2, 1.5, -2, -1}}, QRectF(0, 0, 1, 1));
    // Negative blur clamps to 0; the colour's own alpha is ignored, opacity clamps to 1.
    EXPECT_NE(doc.defs()[0].find("<feGaussianBlur in=\"SourceAlpha\" stdDeviation=\"0\" "
                                 "result=\"s0b\"/><feOffset in=\"s0b\" dx=\"1.50\" dy=\"-2\" "
                                 "result=\"s0o\"/><feFlood flood-color=\"#ff0000\" "
                                 "flood-opacity=\"1.000\"/><feComposite in2=\"s0o\" "
                                 "operator=\"in\" result=\"s0\"/>"),
              std::string::npos)
        << doc.defs()[0];
}

TEST(SVGDoc, ImagesEmbedAsPlainHrefPng) {
    // An image without pixels yields no value, so callers have to test the result before embedding
    // it.
    EXPECT_FALSE(SVGDoc::png8(QImage()));
    EXPECT_FALSE(SVGDoc::png8(QImage(0, 5, QImage::Format_ARGB32)));
    // Full red survives the 16-bit format exactly, so the decoded pixel can be compared without a
    // tolerance.
    QImage px(2, 1, QImage::Format_RGB16);
    px.fill(Qt::red);
    const auto png = SVGDoc::png8(px);
    ASSERT_TRUE(png);
    const QImage back = QImage::fromData(*png, "PNG");
    EXPECT_EQ(back.size(), QSize(2, 1));
    EXPECT_EQ(back.pixelColor(1, 0), QColor(Qt::red));
    // The bytes are encoded as given, not checked for being a PNG: "ab" becomes "YWI=". Without
    // preserveAspectRatio="none" the viewer would letterbox the image instead of filling the
    // rectangle.
    const std::string e = SVGDoc::imageElement("ab", QRectF(0.5, 1, 2, 3)).text();
    EXPECT_EQ(e, "<image x=\"0.50\" y=\"1\" width=\"2\" height=\"3\" preserveAspectRatio=\"none\" "
                 "href=\"data:image/png;base64,YWI=\"/>");
}

TEST(SVGDoc, EscapedTextIsWellFormedWhateverItHolds) {
    struct Case {
        QString in;
        std::string out;
    };
    // The explicit length 6 keeps the trailing zero character in the input. An unpaired surrogate
    // has no UTF-8 form and U+FFFE is not allowed in XML, so both are replaced, while a proper
    // pair becomes one four-byte character. The expected text is split before "a" because a hex
    // escape would swallow that letter as another digit.
    const Case cases[] = {
        {QStringLiteral("a<b>&\"c'"), "a&lt;b&gt;&amp;&quot;c&apos;"},
        {QStringLiteral("]]>"), "]]&gt;"},
        {QString::fromUtf16(u"x\u0001y\u001Fz\u0000", 6),
         "x\xEF\xBF\xBDy\xEF\xBF\xBDz\xEF\xBF\xBD"},
        {QStringLiteral("tab\tline\ncr\r"), "tab&#9;line&#10;cr&#13;"},
        {QString(QChar(0xD800)) + "a" + QChar(0xDC00), "\xEF\xBF\xBD"
                                                       "a\xEF\xBF\xBD"},
        {QString::fromUtf8("\xF0\x9F\x98\x80 \xC3\xA9"), "\xF0\x9F\x98\x80 \xC3\xA9"},
        {QString::fromUtf8("bad\xC3(\xFF"), "bad\xEF\xBF\xBD(\xEF\xBF\xBD"},
        {QString(QChar(0xFFFE)), "\xEF\xBF\xBD"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SVGDoc::xmlEscaped(c.in), c.out) << c.in.toStdString();
}
