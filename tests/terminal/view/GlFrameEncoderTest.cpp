// The frame encoder leaves out backgrounds of the clear colour: what the GPU then holds is what
// it held with them drawn, pixel for pixel.
#include "GlTestContext.h"

#include "terminal/view/gpu/FrameDamage.h"
#include "terminal/view/gpu/GlCellPipelines.h"
#include "terminal/view/gpu/GlFrameEncoder.h"
#include "terminal/view/gpu/GlImageTextures.h"
#include "terminal/view/gpu/RowQuadGeometry.h"

#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

namespace pictavo::term {
namespace {

QImage drawFrame(QOpenGLFunctions_3_3_Core &gl, const RowDrawData &row, const QColor &clear,
                 QSize drawable) {
    auto pipelines = GlCellPipelines::create(gl);
    GlImageTextures images(gl);
    FrameDrawData frame;
    frame.clearColor = clear;
    frame.rows.push_back({0, &row, 0, spanOf(row)});
    QOpenGLFramebufferObject target(drawable);
    target.bind();
    GlFrameEncoder(*pipelines, images).draw(frame, {0, drawable.height()}, drawable, 0, 0);
    QImage image = target.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    target.release();
    return image;
}

TEST(GlFrameEncoder, BackgroundsOfTheClearColourLeaveWhatDrawingThemLeft) {
    test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    const QSize drawable(96, 40);
    const QColor grey(30, 30, 30), red(200, 10, 10), glass(40, 120, 200, 100);
    // Runs over the grey default background, a red run and a translucent one, cut at
    // fractional pixels.
    RowDrawData row;
    const float edges[] = {0, 13.5f, 27.25f, 40, 61.75f, 96};
    const QColor colours[] = {grey, red, grey, glass, grey};
    for (int i = 0; i < 5; ++i)
        row.backgroundCells.push_back(colorCell({edges[i], 4, edges[i + 1], 30}, colours[i]));
    row.decorationCells.push_back(colorCell({5, 20, 90, 22}, QColor(250, 250, 250)));
    // The same cells drawn over a black clear: nothing of them is left out, and a grey cell
    // under them all stands for the grey clear.
    RowDrawData drawn = row;
    drawn.backgroundCells.insert(drawn.backgroundCells.begin(), colorCell({0, 0, 96, 40}, grey));
    const QImage skipped = drawFrame(*context.gl(), row, grey, drawable);
    const QImage full = drawFrame(*context.gl(), drawn, Qt::black, drawable);
    ASSERT_FALSE(skipped.isNull());
    EXPECT_EQ(skipped, full);
    EXPECT_EQ(skipped.pixelColor(2, 10), grey);
    EXPECT_EQ(skipped.pixelColor(20, 10), red);
}

} // namespace
} // namespace pictavo::term
