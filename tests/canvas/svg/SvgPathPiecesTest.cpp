#include "canvas/svg/SvgPathPieces.h"
#include "canvas/svg/SVGDoc.h"
#include "document/Annotation.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

QPainterPath glyphsOf(const QString &words, double size) {
    Annotation a(Tool::text, {10, 10}, {10, 10}, Color::rgba(0, 0, 0));
    a.text = words;
    a.fontSize = size;
    QPainterPath g =
        TextGlyphOutlines::textGlyphPath(a, a.start, TextLayout::computeTextMetrics(a));
    g.setFillRule(Qt::WindingFill);
    return g;
}

// Filled without antialiasing, so that pieces that cover exactly what the path covers give the
// same pixels.
QImage filled(const std::vector<QPainterPath> &paths, const QSize &size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const QPainterPath &path : paths)
        p.drawPath(path);
    return image;
}

} // namespace

// Text of holed glyphs ("B", "8", "%", "@", "Ö" hold outlines inside outlines) cut under a bound
// of a few glyphs: nothing is lost or reordered, every piece stays under the bound, and the
// pieces filled each on their own give the text's own pixels: a hole cut away from its glyph
// would fill as a blob of its own.
TEST(SvgPathPieces, PiecesOfTextCoverWhatItCoversAndStayUnderTheBound) {
    const struct {
        const char *label;
        QString words;
        double size;
        std::size_t bound;
    } cases[] = {
        {"spaced holed glyphs", QStringLiteral("B 8 % @ \u00D6 o B A D q 0 6 9 & R e"), 60, 2500},
        {"words on lines", QStringLiteral("BOOKED 80%\nqueued @ 6:09\nDOB 1968"), 40, 4000},
        {"large glyphs", QStringLiteral("8B%"), 400, 1200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const QPainterPath glyphs = glyphsOf(c.words, c.size);
        ASSERT_FALSE(glyphs.isEmpty());
        const std::string whole = SVGDoc::pathData(glyphs);
        ASSERT_GT(whole.size(), c.bound);
        const std::vector<QPainterPath> pieces = SvgPathPieces::pieces(glyphs, c.bound);
        EXPECT_GT(pieces.size(), 1u);
        std::string joined;
        for (const QPainterPath &piece : pieces) {
            const std::string data = SVGDoc::pathData(piece);
            // A piece past the bound is one glyph (or glyphs that meet) too large to cut.
            if (data.size() > c.bound) {
                EXPECT_EQ(SvgPathPieces::pieces(piece, c.bound).size(), 1u);
            }
            EXPECT_EQ(piece.fillRule(), Qt::WindingFill);
            joined += data;
        }
        EXPECT_EQ(joined, whole);
        const QSize size =
            glyphs.boundingRect().toAlignedRect().adjusted(0, 0, 20, 20).size() + QSize(20, 20);
        EXPECT_TRUE(filled({glyphs}, size) == filled(pieces, size));
    }
    // Within the bound the path comes back whole.
    const QPainterPath small = glyphsOf(QStringLiteral("B8"), 20);
    const auto one = SvgPathPieces::pieces(small);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one.front() == small);
}

// Outlines that meet are never cut apart, however small the bound: a hole written before its
// outer outline, and another glyph in between whose bounds touch the first.
TEST(SvgPathPieces, OutlinesWhoseBoundsMeetStayInOnePiece) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const auto square = [&](double x, double y, double side, bool reversed) {
        path.moveTo(x, y);
        if (reversed) {
            path.lineTo(x, y + side);
            path.lineTo(x + side, y + side);
            path.lineTo(x + side, y);
        } else {
            path.lineTo(x + side, y);
            path.lineTo(x + side, y + side);
            path.lineTo(x, y + side);
        }
        path.closeSubpath();
    };
    square(20, 20, 10, true);  // a hole ...
    square(100, 0, 10, false); // ... a glyph elsewhere ...
    square(0, 0, 50, false);   // ... and the hole's outer outline
    square(200, 0, 10, false); // apart from all of them
    square(210, 0, 10, false); // touching the one before
    const std::vector<QPainterPath> pieces = SvgPathPieces::pieces(path, 1);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].toSubpathPolygons().size(), 3);
    EXPECT_EQ(pieces[1].toSubpathPolygons().size(), 2);
    EXPECT_TRUE(filled({path}, {260, 80}) == filled(pieces, {260, 80}));
}
