// The export of a corpus covering every tool x paint kind x shadow kind, checked by outside
// readers: xmllint parses it, and rsvg-convert's rendering is compared with exportRep() of the
// same document. Set PICTAVO_KEEP_RENDER=<folder> to keep the SVG and both PNGs.
#include "SvgOutsideReaders.h"

#include "canvas/render/FlattenedRender.h"

#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

class SvgOutsideReaders : public testing::TestWithParam<ToolBound> {};

} // namespace

TEST_P(SvgOutsideReaders, CorpusParsesAndRendersLikeTheCanvas) {
    const ToolBound &b = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = renderFolder(dir);
    static const PainterSet painters = PainterSet::builtIn();
    const std::string name(b.name);
    CanvasDocument doc = corpusDocument(b.tool);
    const std::string svg = svgText(doc);
    ASSERT_FALSE(svg.empty()) << name;
    const QString svgFile = writeSvg(folder, b.name, svg);
    ASSERT_FALSE(svgFile.isEmpty()) << name;
    const QString pngFile = folder + "/" + QString::fromStdString(name) + ".rsvg.png";
    const ProgramRun lint = runProgram("xmllint", {"--noout", svgFile});
    EXPECT_EQ(lint.exitCode, 0) << name << ": " << lint.err;
    const ProgramRun rsvgRun = runProgram("rsvg-convert", {svgFile, "-o", pngFile});
    ASSERT_EQ(rsvgRun.exitCode, 0) << name << ": " << rsvgRun.err;

    // The patches, exactly where the export table says (plus the backdrop).
    int patches = 0;
    for (int shadow = 0; shadow < 4; ++shadow)
        for (int kind = 0; kind < 4; ++kind)
            patches += expectPatch(b.tool, kind, shadow) ? 1 : 0;
    EXPECT_EQ(countOf(svg, "<image"), 1 + patches) << name;

    const CanvasViewState view;
    const auto canvas = FlattenedRender::exportRep(doc, view, painters);
    ASSERT_TRUE(canvas);
    const QImage rsvg(pngFile);
    ASSERT_FALSE(rsvg.isNull()) << name;
    const double share = differingShare(*canvas, rsvg);
    if (keepingRenders())
        canvas->save(folder + "/" + QString::fromStdString(name) + ".canvas.png");
    RecordProperty("differingShare", std::to_string(share));
    EXPECT_LE(share, b.rsvg) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, SvgOutsideReaders, testing::ValuesIn(toolBounds),
                         [](const testing::TestParamInfo<ToolBound> &i) {
                             return std::string(i.param.name);
                         });

// A photographic capture (noise compresses poorly) whose PNG is larger than an XML attribute may
// be: the file is written as bands of rows, every attribute stays under the readers' 10 MB
// limit, and the bands meet without a seam, so rsvg-convert draws what the PNG export draws.
TEST(SvgLargeCapture, NoisyCaptureSplitsIntoBandsReadersAcceptAndRenderAlike) {
    QImage pixels(3000, 1600, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t seed = 12345;
    for (int y = 0; y < pixels.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = qRgb(int(seed >> 24), int(seed >> 16) & 0xff, int(seed >> 8) & 0xff);
        }
    }
    CanvasDocument doc(CapturedImage{pixels, QSizeF(3000, 1600), false});
    doc.framing = bareFraming();
    const std::string svg = svgText(doc);
    ASSERT_FALSE(svg.empty());
    EXPECT_GT(countOf(svg, "<image"), 1) << "one band would exceed the attribute limit";
    std::size_t longest = 0;
    for (std::size_t open = svg.find("=\""); open != std::string::npos;) {
        const std::size_t close = svg.find('"', open + 2);
        ASSERT_NE(close, std::string::npos);
        longest = std::max(longest, close - open - 2);
        open = svg.find("=\"", close + 1);
    }
    EXPECT_LT(longest, std::size_t(10'000'000));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = renderFolder(dir);
    const QString svgFile = writeSvg(folder, "noisy", svg);
    ASSERT_FALSE(svgFile.isEmpty());
    const QString pngFile = folder + "/noisy.rsvg.png";
    const ProgramRun lint = runProgram("xmllint", {"--noout", svgFile});
    EXPECT_EQ(lint.exitCode, 0) << lint.err;
    const ProgramRun rsvgRun = runProgram("rsvg-convert", {svgFile, "-o", pngFile}, 120000);
    ASSERT_EQ(rsvgRun.exitCode, 0) << rsvgRun.err;
    static const PainterSet painters = PainterSet::builtIn();
    const CanvasViewState view;
    const auto canvas = FlattenedRender::exportRep(doc, view, painters);
    ASSERT_TRUE(canvas);
    const QImage rsvg(pngFile);
    ASSERT_EQ(rsvg.size(), canvas->size());
    EXPECT_LE(differingShare(*canvas, rsvg), 0.0005);
}
