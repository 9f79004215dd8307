#include "LineTestSupport.h"
#include "LookGrab.h"
#include "SilhouetteSvg.h"
#include "TestEnvironment.h"
#include "document/geometry/LineSilhouette.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <fstream>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// A sheet of arrows: every head kind, dashes, dots, taper, wave, curve, leader, jump; each
// built in both modes (plain top half, merged bottom half).
std::vector<PolygonSet> arrowSheet(double yOffset, const SilhouetteOptions &options) {
    std::vector<Annotation> canvas;
    double y = 30 + yOffset;
    for (std::int64_t head = 1; head <= 4; ++head, y += 45)
        canvas.push_back(
            lineAnnotation(Tool::arrow, {30, y}, {330, y - 20}, 2 + 3 * head, head, 5 - head));
    Annotation dashed =
        lineAnnotation(Tool::arrow, {380, 30 + yOffset}, {680, 60 + yOffset}, 5, 0, 2);
    dashed.dashStyle = 1;
    dashed.lineCapRound = true;
    Annotation dotted =
        lineAnnotation(Tool::line, {380, 90 + yOffset}, {680, 90 + yOffset}, 6, 4, 1);
    dotted.dashStyle = 2;
    Annotation taper =
        lineAnnotation(Tool::arrow, {380, 130 + yOffset}, {680, 120 + yOffset}, 2, 0, 2);
    taper.dashStyle = 3;
    taper.widthEnd = 14;
    Annotation wave =
        lineAnnotation(Tool::arrow, {380, 180 + yOffset}, {680, 180 + yOffset}, 3, 0, 1);
    wave.waveAmplitude = 6;
    Annotation curve =
        lineAnnotation(Tool::curve, {720, 200 + yOffset}, {980, 60 + yOffset}, 6, 3, 2);
    curve.points = qpoints({{800, 20 + yOffset}, {900, 220 + yOffset}});
    Annotation leader = lineAnnotation(Tool::leader, {0, 0}, {0, 0}, 4, 4, 1);
    leader.points = qpoints({{720, 20 + yOffset}, {760, 120 + yOffset}, {980, 120 + yOffset}});
    Annotation jumper =
        lineAnnotation(Tool::arrow, {180, 5 + yOffset}, {200, 240 + yOffset}, 3, 0, 1);
    jumper.lineJump = true;
    for (Annotation *a : {&dashed, &dotted, &taper, &wave, &curve, &leader, &jumper})
        canvas.push_back(*a);
    std::vector<PolygonSet> out;
    for (std::size_t i = 0; i < canvas.size(); ++i)
        out.push_back(lineSilhouette(canvas[i], &canvas, i, options).fill);
    return out;
}

} // namespace

// Writes the sheet as SVG and PNG next to the test's temporary home (the path is printed) so a
// person can look at it; checks that rsvg-convert reads the SVG and paints every shape.
TEST(SilhouetteRenderTest, ArrowSheetRendersThroughRsvg) {
    const QString rsvg = QStandardPaths::findExecutable("rsvg-convert");
    if (rsvg.isEmpty())
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    std::vector<PolygonSet> shapes = arrowSheet(0, {false, false});
    const std::vector<PolygonSet> merged = arrowSheet(250, {true, false});
    shapes.insert(shapes.end(), merged.begin(), merged.end());

    const QString kept = lookGrabFolder(QStringLiteral("SilhouetteRender"));
    const std::string dir = kept.isEmpty() ? tempHome().string() : kept.toStdString();
    const std::string svgPath = dir + "/silhouettes.svg", pngPath = dir + "/silhouettes.png";
    std::ofstream(svgPath) << silhouetteSvg(shapes, 1000, 500);
    QProcess p;
    p.start(rsvg, {QString::fromStdString(svgPath), "-o", QString::fromStdString(pngPath)});
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::cout << "silhouette sheet: " << pngPath << "\n";

    const QImage png(QString::fromStdString(pngPath));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 1000);
    // The disc at the end of the first arrow is painted in both halves; the hole of the open
    // ring on the third is not.
    const QRgb white = QColor(Qt::white).rgb();
    EXPECT_NE(png.pixelColor(328, 11).rgb(), white);
    EXPECT_NE(png.pixelColor(328, 261).rgb(), white);
    EXPECT_EQ(png.pixelColor(30, 120).rgb(), white);
    EXPECT_EQ(png.pixelColor(30, 370).rgb(), white);
}
