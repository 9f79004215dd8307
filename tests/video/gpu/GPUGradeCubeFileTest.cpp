// The tone curve's colour cube, the one the GPU grade samples, written as a .cube file and
// applied by FFmpeg's lut3d filter with trilinear reads, gives the picture the CPU grade gives
// with the same curve: the cube holds the curve, in the order cube readers expect.
#include "video/gpu/GPUGradeBox.h"

#include "document/Annotation.h"
#include "video/playback/CurveCube.h"

#include "../../platform/EncodedImageReaders.h"
#include "../sources/MediaFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Red and green ramps across and down, blue in patches, a grey ramp along the bottom rows.
QImage cubeTestCard() {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            image.setPixel(
                x, y, y >= 224 ? qRgb(x, x, x) : qRgb(x, y, ((x / 32) * 37 + (y / 32) * 61) % 256));
    return image;
}

// The cube in the text form lut3d reads: red varying fastest, as the cube's own order.
bool writeCubeFile(const CurveCube &cube, const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "LUT_3D_SIZE " << CurveCube::dimension << "\n";
    out.setRealNumberPrecision(8);
    for (int b = 0; b < CurveCube::dimension; ++b)
        for (int g = 0; g < CurveCube::dimension; ++g)
            for (int r = 0; r < CurveCube::dimension; ++r) {
                const auto e = cube.entry(r, g, b);
                out << e[0] << ' ' << e[1] << ' ' << e[2] << "\n";
            }
    return out.status() == QTextStream::Ok;
}

} // namespace

TEST(GPUGradeCube, CurveCubeThroughFfmpegLut3dEqualsTheCpuGrade) {
    const std::vector<std::vector<std::vector<double>>> curves = {
        {{0, 0.05}, {0.3, 0.45}, {0.7, 0.8}, {1, 0.95}}, // lifted shadows, soft highlights
        {{0, 0}, {0.25, 0.1}, {0.75, 0.9}, {1, 1}},      // an S curve
        {{0, 1}, {1, 0}},                                // inverted
    };
    QTemporaryDir dir;
    const QString card = dir.filePath("card.png");
    ASSERT_TRUE(cubeTestCard().save(card));
    for (std::size_t k = 0; k < curves.size(); ++k) {
        SCOPED_TRACE(k);
        Annotation a(Tool::rect, {0, 0}, {256, 256}, Color::rgba(0, 0, 0, 1));
        a.clipColorCurve = curves[k];
        GPUGradeBox box;
        box.push(a);
        ASSERT_EQ(box.values().cube.size(), CurveCube::byteCount);
        const QString cubeFile = dir.filePath(QString("curve%1.cube").arg(k));
        ASSERT_TRUE(writeCubeFile(CurveCube(box.values().cube), cubeFile));
        const QString out = dir.filePath(QString("lut%1.png").arg(k));
        const QString ran = test::runTool("ffmpeg", {"-v", "error", "-y", "-i", card, "-vf",
                                                     "lut3d=file=" + cubeFile + ":interp=trilinear",
                                                     "-pix_fmt", "rgb24", out});
        ASSERT_FALSE(ran.startsWith("FAILED")) << ran.toStdString();
        const QImage theirs(out);
        ASSERT_FALSE(theirs.isNull());
        const QImage ours = box.apply(cubeTestCard());
        EXPECT_GE(test::psnr(ours, theirs), 45.0);
    }
}
