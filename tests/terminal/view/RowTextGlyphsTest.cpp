/*
 * Renders one row of sample text twice, through the glyph atlases and OpenGL cell programs and
 * through QPainter, and compares the two images pixel by pixel. The same shaped runs feed both
 * paths, so a difference comes from placement, colour or blending rather than from shaping. For
 * each scale the test builds fresh atlases and cells, draws the background, then the grayscale and
 * the colour glyphs into a framebuffer, and reads that back for the comparison.
 */
#include "terminal/view/gpu/RowTextGlyphs.h"
#include "FrameComparison.h"
#include "GlTestContext.h"
#include "terminal/view/gpu/GlAtlasTexture.h"
#include "terminal/view/gpu/GlCellPipelines.h"
#include "terminal/view/gpu/GlDebugLog.h"

#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// The half-point cell width makes odd columns fall between device pixels at scale 1, so the
// snapping of glyph positions is exercised; at scale 2 every column edge is already whole.
constexpr double cellWidth = 8.5, rowHeight = 20, baseline = 16;
constexpr int textColumns = 34;
const QColor background(16, 18, 30);

// The shapes run parallel to the runs of the single segment: shape r belongs to run r, which is
// how the painter path finds its colour.
struct Row {
    std::vector<ViewLineSegment> segments;
    std::vector<std::shared_ptr<const ShapedRun>> shapes;
};

Row textSampleRow(ShaperCache &shaper) {
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    font.setHintingPreference(QFont::PreferNoHinting);
    Row row;
    ViewLineSegment segment;
    QFont emoji("Noto Color Emoji");
    emoji.setPixelSize(14);
    struct Run {
        QString text;
        QColor ink;
        const QFont &font;
    };
    // The runs cover plain ASCII, characters beyond ASCII, an invalid colour that must fall back
    // to the native foreground, and one emoji, which has to end up in the colour atlas.
    const Run runs[] = {
        {"user@host:~$ ls -la", QColor(230, 230, 230), font},
        {" g€λ→", QColor(255, 140, 20), font},
        {"Wj", QColor(), font}, // the view's foreground
        {QString::fromUcs4(U"\U0001F600"), QColor(80, 200, 120), emoji},
    };
    for (const auto &r : runs) {
        TextRun run;
        run.text = r.text;
        run.style.foreground = r.ink;
        segment.runs.push_back(run);
        row.shapes.push_back(shaper.shape(r.text, r.font));
    }
    row.segments.push_back(segment);
    return row;
}

// What the QPainter path paints: every glyph at its column, snapped to device pixels.
QImage textPainterRow(const Row &row, double scale, const QColor &nativeForeground) {
    QImage image(int(textColumns * cellWidth * scale), int(rowHeight * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    QPainter painter(&image);
    // Rounds a position in points to the nearest device pixel and back to points. Column 1 lies at
    // 8.5: at scale 1 it moves to 9, at scale 2 it is device pixel 17 and stays at 8.5.
    const auto snap = [scale](double v) { return std::round(v * scale) / scale; };
    std::int64_t counter = 0;
    for (std::size_t r = 0; r < row.shapes.size(); ++r) {
        const QColor ink = row.segments[0].runs[r].style.foreground;
        painter.setPen(ink.isValid() ? ink : nativeForeground);
        // Counts glyphs across all pieces of a run and so must not restart with each piece;
        // otherwise a run split over several fonts would draw its pieces on top of each other.
        std::int64_t index = 0;
        for (const auto &piece : row.shapes[r]->pieces) {
            QGlyphRun run;
            run.setRawFont(piece.font);
            QList<quint32> glyphs;
            QList<QPointF> positions;
            for (std::size_t i = 0; i < piece.glyphs.size(); ++i, ++index) {
                glyphs.push_back(piece.glyphs[i]);
                // The x position comes from the column grid alone, one glyph to a column; only the
                // vertical offset is taken from the shaper.
                positions.push_back(QPointF(snap(cellWidth * double(counter + index)),
                                            snap(baseline + piece.positions[i].y())));
            }
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(), run);
        }
        // The next run starts in the column after this run's last glyph.
        counter += std::int64_t(row.shapes[r]->glyphCount);
    }
    return image;
}

// Text through the atlases and cell programs against the painter: glyph edges may differ by
// 1/255 (coverage blended in floating point), nothing more, at both scales; colour glyphs too.
TEST(RowTextGlyphs, TextRowEqualsThePainterFrameWithinOneStep) {
    test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    auto &gl = *context.gl();
    ShaperCache shaper;
    const Row row = textSampleRow(shaper);
    const QColor nativeForeground(120, 170, 255);
    for (const double scale : {1.0, 2.0}) {
        const QSize size(int(textColumns * cellWidth * scale), int(rowHeight * scale));
        QOpenGLFramebufferObject target(size);
        target.bind();
        auto gray =
            GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, GlyphAtlasFormat::grayscale),
                               256, 4096, GlyphAtlasFormat::grayscale);
        auto color =
            GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, GlyphAtlasFormat::bgra), 256,
                               4096, GlyphAtlasFormat::bgra);
        GlyphEntryCache cache(*gray, *color);
        std::vector<TextCell> grayCells, colorCells;
        const RowTextPlacement placement{scale, cellWidth, baseline, double(size.height()),
                                         nativeForeground};
        RowTextGlyphs::append(row.segments, row.shapes, placement, RowQuadGeometry{}, cache, *gray,
                              *color, grayCells, colorCells);
        EXPECT_EQ(colorCells.size(), 1u);
        // The sample has 23 grayscale glyphs that are not spaces, so the bound of 20 catches a
        // mostly missing row without fixing the exact number of cells.
        EXPECT_GE(grayCells.size(), 20u);
        if (cache.invalidated()) { // an atlas grew: build again with the final sides
            cache.clearInvalidated();
            grayCells.clear();
            colorCells.clear();
            RowTextGlyphs::append(row.segments, row.shapes, placement, RowQuadGeometry{}, cache,
                                  *gray, *color, grayCells, colorCells);
        }

        const auto pipelines = GlCellPipelines::create(gl);
        ASSERT_TRUE(pipelines);
        gl.glViewport(0, 0, size.width(), size.height());
        gl.glClearColor(0, 0, 0, 0);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        // An opaque quad over the whole target stands in for the painter's image fill. It has to
        // come before the text, whose partly covered edge pixels blend with what is already there.
        pipelines->drawColorCells(
            {colorCell(PixelRect{0, 0, float(size.width()), float(size.height())}, background)},
            size, GlCellPipelines::Blend::straight);
        const auto id = [](GlyphAtlas &a) {
            // The cast holds because both atlases were created above with a GlAtlasTexture.
            return static_cast<GlAtlasTexture &>(a.texture()).id();
        };
        pipelines->drawTextCells(grayCells, size, GlCellPipelines::Atlas::grayscale, id(*gray));
        pipelines->drawTextCells(colorCells, size, GlCellPipelines::Atlas::color, id(*color));
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        // Brought to the format of the painter's image, so that both frames hold their channels in
        // the same representation when compared.
        const QImage actual = target.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        target.release();

        const QImage expected = textPainterRow(row, scale, nativeForeground);
        ASSERT_EQ(actual.size(), expected.size());
        const QString name = QStringLiteral("gpu-text-s%1").arg(scale);
        const auto [worst, differing] = test::compareFrames(expected, actual, name);
        EXPECT_LE(worst, 1) << name.toStdString() << ": " << differing << " pixels differ";
    }
    // Checked once after both scales, so it also covers errors logged while the atlases and
    // programs were being built.
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

} // namespace
