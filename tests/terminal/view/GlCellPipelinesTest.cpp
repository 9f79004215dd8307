#include "terminal/view/gpu/GlCellPipelines.h"
#include "FrameComparison.h"
#include "GlTestContext.h"
#include "terminal/view/draw/RunDecorations.h"
#include "terminal/view/gpu/GlAtlasTexture.h"
#include "terminal/view/gpu/GlDebugLog.h"
#include "terminal/view/gpu/RowCustomGlyphs.h"

#include <QOpenGLFramebufferObject>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

const DecorationFont glFont{2, 1, 6};
const QSizeF glCell(9, 19);
constexpr int glColumns = 16;

struct RowContent {
    std::vector<CustomGlyphItem> box, block;
    QColor background{20, 30, 60};
    QColor highlight{200, 190, 40};
    int highlightColumn = 2;
};

RowContent sampleRow() {
    RowContent row;
    // Straight lines and blocks in opaque inks. Antialiased shapes (arcs, diagonals, powerline
    // triangles) and translucent inks where strokes overlap are blended differently by the
    // painter, which composes every stroke onto the frame, than by one coverage bitmap.
    const char32_t boxes[] = {0x250C, 0x2500, 0x252C, 0x2550, 0x2551,
                              0x2502, 0x253C, 0x256C, 0x2504, 0x254D};
    const QColor inks[] = {QColor(Qt::white), QColor(255, 120, 0), QColor(90, 220, 140)};
    int column = 0;
    for (const char32_t cp : boxes)
        row.box.push_back({column, 1, cp, inks[column % 3]}), ++column;
    for (const char32_t cp : {0x2580, 0x2592, 0x259E, 0x2588, 0x2596})
        row.block.push_back({column, 1, cp, inks[column % 3]}), ++column;
    return row;
}

QImage painterRow(const RowContent &row, double scale, bool antiAlias) {
    QImage image(int(glColumns * glCell.width() * scale), int(glCell.height() * scale),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(row.background);
    QPainter painter(&image);
    painter.fillRect(
        QRectF(glCell.width() * row.highlightColumn, 0, glCell.width(), glCell.height()),
        row.highlight);
    RunDecorations::drawBoxDrawings(painter, row.box, QPointF(0, 0), glCell, scale, glFont);
    RunDecorations::drawBlockElements(painter, row.block, QPointF(0, 0), glCell, scale, antiAlias);
    return image;
}

QImage gpuRow(QOpenGLFunctions_3_3_Core &gl, const RowContent &row, double scale, bool antiAlias) {
    const QSize size(int(glColumns * glCell.width() * scale), int(glCell.height() * scale));
    QOpenGLFramebufferObject target(size);
    target.bind();
    auto gray =
        GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, GlyphAtlasFormat::grayscale), 256,
                           4096, GlyphAtlasFormat::grayscale);
    auto color = GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, GlyphAtlasFormat::bgra),
                                    256, 4096, GlyphAtlasFormat::bgra);
    GlyphEntryCache cache(*gray, *color);
    const auto pipelines = GlCellPipelines::create(gl);
    EXPECT_TRUE(pipelines);
    if (!pipelines)
        return {};

    const double cw = glCell.width() * scale, ch = glCell.height() * scale;
    const std::vector<ColorCell> backgrounds{
        colorCell(PixelRect{0, 0, float(size.width()), float(ch)}, row.background),
        colorCell(PixelRect{float(cw * row.highlightColumn), 0,
                            float(cw * (row.highlightColumn + 1)), float(ch)},
                  row.highlight)};
    std::vector<TextCell> glyphs;
    const RowPixels pixels{scale, cw, ch, int(std::lround(ch)), 0};
    RowCustomGlyphs::append(row.box, row.block, pixels,
                            RunDecorations::boxBaseThickness(scale, glFont), antiAlias,
                            RowQuadGeometry{}, cache, *gray, glyphs);
    EXPECT_EQ(glyphs.size(), row.box.size() + row.block.size());
    // A growth would have replaced the texture; this row fits the first side.
    EXPECT_EQ(gray->size(), 256);

    gl.glViewport(0, 0, size.width(), size.height());
    gl.glClearColor(0, 0, 0, 0);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    pipelines->drawColorCells(backgrounds, size, GlCellPipelines::Blend::straight);
    // Read after the row is built: a growth allocates a new texture.
    const unsigned textureId = static_cast<GlAtlasTexture &>(gray->texture()).id();
    pipelines->drawTextCells(glyphs, size, GlCellPipelines::Atlas::grayscale, textureId);
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    QImage image = target.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    target.release();
    return image;
}

// The same row of backgrounds, box-drawing and block glyphs through the cell pipelines and
// through QPainter: identical pixels, at both scales, with block glyphs aliased or antialiased.
TEST(GlCellPipelines, CustomGlyphRowEqualsThePainterFrame) {
    test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    const RowContent row = sampleRow();
    for (const double scale : {1.0, 2.0})
        for (const bool antiAlias : {false, true}) {
            const QImage expected = painterRow(row, scale, antiAlias);
            const QImage actual = gpuRow(*context.gl(), row, scale, antiAlias);
            ASSERT_EQ(actual.size(), expected.size());
            const QString name = QStringLiteral("gpu-row-s%1-aa%2").arg(scale).arg(antiAlias);
            const auto [worst, differing] = test::compareFrames(expected, actual, name);
            // Partial coverage (antialiased block edges, shades) blends in floating point on the
            // GPU and in 8-bit steps in the painter: at most 1/255 apart. Hard edges are exact.
            EXPECT_LE(worst, antiAlias ? 1 : 0) << name.toStdString() << " " << differing;
        }
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

} // namespace
