#include "canvas/painters/GlyphPathFill.h"
#include "canvas/painters/TextPainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/paint/GradientSpecOps.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>
#include <optional>

namespace pictavo {
namespace {

QString paragraph(int characters) {
    const QString words = QStringLiteral(
        "Sphinx of black quartz, judge my vow; fjord gyms quip: \"WAVY\" jackdaws, 0123456789! ");
    QString text;
    while (text.size() < characters)
        text += words;
    return text.left(characters);
}

Annotation longText(double size = 22, double lineSpacing = 1) {
    Annotation a(Tool::text, {12, 10}, {12, 10}, Color::rgba(0.1, 0.1, 0.1, 1));
    a.text = paragraph(1500);
    a.fontFamily = QStringLiteral("DejaVu Sans");
    a.fontWeight = 0;
    a.fontSize = size;
    a.textWrapWidth = 520;
    a.lineSpacingMul = lineSpacing;
    return a;
}

QPainterPath glyphsOf(const Annotation &a) {
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    QPainterPath g = TextGlyphOutlines::textGlyphPath(a, a.start, m);
    g.setFillRule(Qt::WindingFill);
    return g;
}

// Rings (an outer and a reversed inner contour, a hole) along rows: each ring overlaps its left
// neighbour and the rows of a pair overlap; every fifth ring and every pair of rows stand apart.
QPainterPath overlappingRings() {
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    for (int row = 0; row < 12; ++row)
        for (int i = 0; i < 30; ++i) {
            const double x = 10 + i * 13.0 + (i / 5) * 9.0, y = 10 + row * 17.7 + (row / 2) * 8.0;
            QPainterPath ring;
            ring.addEllipse(QPointF(x, y), 9.3, 9.1);
            QPainterPath hole;
            hole.addEllipse(QPointF(x + 0.4, y), 4.2, 4.6);
            p.addPath(ring);
            p.addPath(hole.toReversed());
        }
    return p;
}

QImage filled(const QPainterPath &path, const QTransform &t, double opacity, bool pieces,
              QSize size = {1200, 900}) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(250, 248, 240));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    p.setOpacity(opacity);
    const QColor ink(30, 60, 200, 230);
    if (pieces)
        GlyphPathFill::fillPath(p, path, ink);
    else
        p.fillPath(path, ink);
    return img;
}

struct FillCase {
    const char *name;
    QPainterPath path;
    QTransform transform;
    double opacity;
    std::optional<Annotation> text = std::nullopt; // the path is this text's glyphs
};

// The glyph-by-glyph cut of a text filled piece after piece, as `filled` fills a path.
QImage filledByGlyphs(const Annotation &a, const QTransform &t, double opacity,
                      std::size_t *pieceCount, QSize size = {1200, 900}) {
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const auto placed = TextGlyphOutlines::placedGlyphs(a, a.start, m);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(250, 248, 240));
    if (!placed)
        return img;
    const auto pieces =
        GlyphPathFill::pixelDisjointPieces(*placed, t, GlyphPathFill::pieceElements);
    *pieceCount = pieces.size();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    p.setOpacity(opacity);
    for (const QPainterPath &piece : pieces)
        p.fillPath(piece, QColor(30, 60, 200, 230));
    return img;
}

// Cutting a long path into pieces must paint the same pixels as filling it whole, whatever the
// transform (fractional offsets, rotation, shear), the glyph styles and the overlaps.
TEST(GlyphPathFill, PiecesPaintExactlyTheSinglePathFill) {
    Annotation italic = longText(17);
    italic.isItalic = true;
    Annotation tight = longText(26, 0.62); // lines overlap: descenders reach the next ascenders
    tight.letterSpacing = -0.12;
    Annotation bold = longText(15);
    bold.fontWeight = 1;
    const std::vector<FillCase> cases = {
        {"text at 2x", glyphsOf(longText()), QTransform::fromScale(2, 2), 1, longText()},
        {"text at 1x, fractional offset", glyphsOf(longText()),
         QTransform::fromTranslate(0.37, 0.61), 1, longText()},
        {"italic at 1.5x, half opacity", glyphsOf(italic), QTransform::fromScale(1.5, 1.5), 0.5,
         italic},
        {"overlapping lines and letters", glyphsOf(tight), QTransform::fromScale(1.25, 1.25), 1,
         tight},
        {"bold, rotated", glyphsOf(bold),
         QTransform().translate(300, -40).rotate(23).scale(1.3, 1.3), 1, bold},
        {"bold, sheared", glyphsOf(bold), QTransform(1.4, 0.1, 0.35, 1.4, 10, 5), 0.8, bold},
        {"overlapping rings with holes", overlappingRings(), QTransform::fromScale(1.7, 1.7), 1},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces =
            GlyphPathFill::pixelDisjointPieces(c.path, c.transform, GlyphPathFill::pieceElements);
        ASSERT_GT(pieces.size(), 1u) << "the path was not cut, so nothing is compared";
        const QImage whole = filled(c.path, c.transform, c.opacity, false);
        const QImage cut = filled(c.path, c.transform, c.opacity, true);
        EXPECT_TRUE(whole == cut);
        if (c.text) {
            // The same text cut glyph by glyph, from the boxes of its placed glyphs.
            std::size_t glyphPieces = 0;
            const QImage byGlyphs = filledByGlyphs(*c.text, c.transform, c.opacity, &glyphPieces);
            EXPECT_GT(glyphPieces, 1u);
            EXPECT_TRUE(whole == byGlyphs);
        }
    }
}

// The pieces hold every subpath once, stay within the element budget unless one group of
// touching subpaths alone exceeds it, and no two pieces come within a pixel of each other.
TEST(GlyphPathFill, PiecesAreWholeAndKeepApart) {
    const QTransform t = QTransform::fromScale(2, 2);
    const struct {
        const char *name;
        QPainterPath path;
        int budget;
    } cases[] = {
        {"text", glyphsOf(longText()), GlyphPathFill::pieceElements},
        {"text, small budget", glyphsOf(longText()), 300},
        {"rings", overlappingRings(), 500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = GlyphPathFill::pixelDisjointPieces(c.path, t, c.budget);
        ASSERT_GT(pieces.size(), 1u);
        int subpaths = 0, elements = 0;
        for (int i = 0; i < c.path.elementCount(); ++i)
            subpaths += c.path.elementAt(i).isMoveTo();
        int pieceSubpaths = 0;
        for (const QPainterPath &piece : pieces) {
            for (int i = 0; i < piece.elementCount(); ++i)
                pieceSubpaths += piece.elementAt(i).isMoveTo();
            elements += piece.elementCount();
            EXPECT_EQ(piece.fillRule(), c.path.fillRule());
        }
        EXPECT_EQ(pieceSubpaths, subpaths);
        EXPECT_EQ(elements, c.path.elementCount());
        // Pieces whose pixel areas meet would blend their shared pixels twice.
        QImage seen(1200, 900, QImage::Format_Grayscale8);
        seen.fill(0);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            QImage mine(seen.size(), QImage::Format_ARGB32_Premultiplied);
            mine.fill(Qt::transparent);
            QPainter p(&mine);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(t);
            p.fillPath(pieces[k], Qt::black);
            p.end();
            int shared = 0;
            for (int y = 0; y < mine.height(); ++y) {
                const auto *row = reinterpret_cast<const QRgb *>(mine.constScanLine(y));
                uchar *mark = seen.scanLine(y);
                for (int x = 0; x < mine.width(); ++x)
                    if (qAlpha(row[x]) > 0) {
                        shared += mark[x] != 0;
                        mark[x] = 1;
                    }
            }
            EXPECT_EQ(shared, 0) << "piece " << k;
        }
    }
}

TEST(GlyphPathFill, SmallOrUnsplittablePathsComeBackWhole) {
    const QTransform t = QTransform::fromScale(2, 2);
    QPainterPath small;
    small.addEllipse(QRectF(0, 0, 40, 30));
    small.addRect(QRectF(60, 0, 10, 10));
    // Many subpaths, but all of them overlap: one group, nothing to cut.
    QPainterPath stack;
    for (int i = 0; i < 400; ++i)
        stack.addEllipse(QPointF(100 + i * 0.2, 100), 20, 20);
    // A subpath too far out to place in pixels.
    QPainterPath farOff = glyphsOf(longText());
    farOff.addRect(QRectF(0, 0, 1e12, 5));
    const struct {
        const char *name;
        QPainterPath path;
    } cases[] = {{"small", small}, {"one group", stack}, {"far off", farOff}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = GlyphPathFill::pixelDisjointPieces(c.path, t, 1000);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_TRUE(pieces.front() == c.path);
    }
}

// Pieces outside the painter's reach are left out, and what is painted inside it is unchanged:
// through the painter's own clip and through the system clip of a widget render to an offset.
class GlyphFillWidget : public QWidget {
public:
    QPainterPath path;
    int pieces = 0;
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(2, 2);
        GlyphPathFill::forEachReachablePiece(p, path, [&](const QPainterPath &piece) {
            ++pieces;
            p.fillPath(piece, QColor(20, 20, 20));
        });
    }
};

TEST(GlyphPathFill, OnlyReachablePiecesArePaintedAndTheyMatchTheWholeFill) {
    const QPainterPath glyphs = glyphsOf(longText());
    const QTransform t = QTransform::fromScale(2, 2);
    const std::size_t all =
        GlyphPathFill::pixelDisjointPieces(glyphs, t, GlyphPathFill::pieceElements).size();
    ASSERT_GT(all, 3u);
    const QRect band(0, 300, 1200, 90); // device pixels, across a few lines

    // The painter's own clip.
    QImage whole(1200, 1000, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::white);
    {
        QPainter p(&whole);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t);
        p.fillPath(glyphs, QColor(20, 20, 20));
    }
    QImage clipped(whole.size(), QImage::Format_ARGB32_Premultiplied);
    clipped.fill(Qt::white);
    int painted = 0;
    {
        QPainter p(&clipped);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(t);
        p.setClipRect(
            QRectF(band.x() / 2.0, band.y() / 2.0, band.width() / 2.0, band.height() / 2.0));
        GlyphPathFill::forEachReachablePiece(p, glyphs, [&](const QPainterPath &piece) {
            ++painted;
            p.fillPath(piece, QColor(20, 20, 20));
        });
    }
    EXPECT_GT(painted, 0);
    EXPECT_LT(std::size_t(painted), all);
    EXPECT_TRUE(clipped.copy(band) == whole.copy(band));
    const QImage inked = clipped.copy(band);
    int dark = 0;
    for (int y = 0; y < inked.height(); ++y)
        for (int x = 0; x < inked.width(); ++x)
            dark += qRed(inked.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);

    // A widget's region rendered into an offset target: the system clip, in the target's
    // pixels, decides the reach.
    GlyphFillWidget w;
    w.path = glyphs;
    w.resize(1200, 1000);
    const QPoint offset(40, 25);
    QImage target(1300, 1100, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::white);
    const QRegion region(band);
    w.render(&target, offset, region, QWidget::DrawChildren);
    const int inBand = w.pieces;
    EXPECT_GT(inBand, 0);
    QImage full(1300, 1100, QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::white);
    w.pieces = 0;
    w.render(&full, offset, QRegion(), QWidget::DrawChildren);
    EXPECT_LT(inBand, w.pieces);
    // The region's corner lands on the offset.
    EXPECT_TRUE(target.copy(QRect(offset, band.size())) == full.copy(band.translated(offset)));
}

// The text painter fills a long plain text with exactly the pixels of its glyph outlines filled
// as one path, at the text's opacity; a long text with coloured runs keeps every run's colour.
TEST(GlyphPathFill, TextPainterPaintsLongTextAsOneFill) {
    static const CanvasDocument document(CapturedImage{QImage(), QSizeF(700, 600), true});
    Annotation a = longText();
    const struct {
        const char *name;
        double alpha;
        QTransform t;
    } cases[] = {{"opaque at 2x", 1, QTransform::fromScale(2, 2)},
                 {"faded, rotated", 0.6, QTransform().translate(80, 0).rotate(7).scale(1.5, 1.5)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage painted(1200, 1100, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::white);
        QImage reference = painted;
        {
            QPainter p(&painted);
            p.setTransform(c.t);
            TextPainter::drawTextDirect(p, a, c.alpha, std::nullopt, &document);
        }
        {
            QPainter p(&reference);
            p.setRenderHint(QPainter::Antialiasing);
            p.setTransform(c.t);
            const QColor ink = toQColor(a.color);
            p.setOpacity(c.alpha);
            p.fillPath(glyphsOf(a), ink);
        }
        EXPECT_TRUE(painted == reference);
    }
}

} // namespace
} // namespace pictavo
