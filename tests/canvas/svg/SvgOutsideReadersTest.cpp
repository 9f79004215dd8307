// The export of a corpus covering every tool x paint kind x shadow kind, checked by outside
// readers: xmllint parses it, and rsvg-convert's rendering is compared with exportRep() of the
// same document. Set PICTAVO_GRAB_DIR=<folder> to keep the SVG and both PNGs (in its
// SvgOutsideReaders folder).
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

// Joins each group of glyph pieces back into the one path it was cut from: argv[1] in, argv[2]
// out. Fails when a group's pieces differ in anything but their path data.
const char *kJoinPieces = R"py(
import re, sys
text = open(sys.argv[1]).read()
piece = re.compile(r'<path d="([^"]*)"([^>]*)/>')
def join(group):
    found = piece.findall(group.group(1))
    if len({rest for _, rest in found}) != 1:
        sys.exit("pieces differ: " + str({rest for _, rest in found}))
    return '<path d="' + ''.join(d for d, _ in found) + '"' + found[0][1] + '/>'
joined, n = re.subn(r'<g>((?:\s*<path d="[^"]*"[^>]*/>)+)\s*</g>', join, text)
open(sys.argv[2], 'w').write(joined)
print(n)
)py";

// A text whose glyph outlines take more path data than an XML attribute may hold, ringed by an
// outline (its mask and stroke repeat the outlines): every attribute stays under the readers'
// 10 MB limit, xmllint reads the file without its huge-input switch, and rsvg-convert draws it
// as it draws the same file with each outline uncut (read with its huge-input switch): the
// outlines were cut between glyphs, never between a glyph and its holes.
TEST(SvgExtremeText, OutlinesPastTheAttributeLimitAreCutByGlyphAndRenderAlike) {
    CanvasDocument doc = svgDocument(1600, 500);
    Annotation a(Tool::text, {10, 10}, {10, 10}, Color::rgba(0.1, 0.1, 0.1));
    QString lines;
    const QString line = QStringLiteral("B8%@&QRgegBD0689aboqpd");
    for (int row = 0; row < 60; ++row) {
        for (int k = 0; k < 18; ++k)
            lines += line;
        lines += QLatin1Char('\n');
    }
    a.text = lines;
    a.fontSize = 6;
    a.outlineWidth = 0.8;
    a.outlineColor = Color::rgba(1, 0.8, 0);
    doc.setAnnotations({a});
    const std::string svg = svgText(doc);
    ASSERT_FALSE(svg.empty());
    std::size_t longest = 0, paths = 0;
    for (std::size_t open = svg.find(" d=\""); open != std::string::npos;) {
        const std::size_t close = svg.find('"', open + 4);
        ASSERT_NE(close, std::string::npos);
        longest = std::max(longest, close - open - 4);
        ++paths;
        open = svg.find(" d=\"", close + 1);
    }
    EXPECT_LT(longest, std::size_t(10'000'000));
    EXPECT_GT(paths, 6u) << "the outlines should have needed cutting";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = renderFolder(dir);
    const QString svgFile = writeSvg(folder, "extreme-text", svg);
    ASSERT_FALSE(svgFile.isEmpty());
    const ProgramRun lint = runProgram("xmllint", {"--noout", svgFile}, 120000);
    EXPECT_EQ(lint.exitCode, 0) << lint.err.substr(0, 2000);
    const QString cutPng = folder + "/extreme-text.rsvg.png";
    const ProgramRun cut = runProgram("rsvg-convert", {svgFile, "-o", cutPng}, 240000);
    ASSERT_EQ(cut.exitCode, 0) << cut.err.substr(0, 2000);

    const QString uncutFile = folder + "/extreme-text-uncut.svg";
    const ProgramRun join =
        runProgram("python3", {"-c", QString::fromUtf8(kJoinPieces), svgFile, uncutFile}, 120000);
    ASSERT_EQ(join.exitCode, 0) << join.err;
    EXPECT_EQ(std::stoi(join.out), 3) << "the mask, the outline and the fill were cut";
    const ProgramRun uncutLint = runProgram("xmllint", {"--noout", uncutFile}, 120000);
    EXPECT_NE(uncutLint.exitCode, 0) << "uncut, the file is past what readers take";
    const QString uncutPng = folder + "/extreme-text-uncut.rsvg.png";
    const ProgramRun uncut =
        runProgram("rsvg-convert", {"--unlimited", uncutFile, "-o", uncutPng}, 240000);
    ASSERT_EQ(uncut.exitCode, 0) << uncut.err.substr(0, 2000);
    const QImage cutImage(cutPng), uncutImage(uncutPng);
    ASSERT_FALSE(cutImage.isNull());
    ASSERT_EQ(cutImage.size(), uncutImage.size());
    const double share = differingShare(cutImage, uncutImage);
    RecordProperty("differingShare", std::to_string(share));
    EXPECT_LE(share, 0.001);
}
