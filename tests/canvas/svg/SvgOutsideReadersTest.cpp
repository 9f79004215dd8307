// The export of a corpus covering every tool x paint kind x shadow kind, checked by outside
// readers: xmllint parses it, and rsvg-convert's rendering is compared with exportRep() of the
// same document. Set PICTAVO_KEEP_RENDER=<folder> to keep the SVG and both PNGs.
#include "SvgCorpus.h"

#include "canvas/render/FlattenedRender.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The tools whose emitters write vectors; the rest are patches whatever their style.
bool hasVectorForm(Tool tool) {
    if (ToolInfo::isShape(tool))
        return true;
    switch (tool) {
    case Tool::arrow:
    case Tool::line:
    case Tool::leader:
    case Tool::curve:
    case Tool::pencil:
    case Tool::text:
    case Tool::counter:
    case Tool::callout:
    case Tool::highlight:
        return true;
    default:
        return false;
    }
}

// Whether the corpus cell becomes a raster patch: no emitter, a mesh or image paint, or an
// inner shadow.
bool expectPatch(Tool tool, int paintKind, int shadow) {
    return !hasVectorForm(tool) || paintKind >= 2 || shadow == 3;
}

// Share of pixels where some channel differs by more than 3 %.
double differingShare(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 1;
    const int fuzz = int(0.03 * 255);
    long long differing = 0;
    for (int r = 0; r < x.height(); ++r) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int d = std::max(
                {std::abs(qRed(p[c]) - qRed(q[c])), std::abs(qGreen(p[c]) - qGreen(q[c])),
                 std::abs(qBlue(p[c]) - qBlue(q[c])), std::abs(qAlpha(p[c]) - qAlpha(q[c]))});
            differing += d > fuzz ? 1 : 0;
        }
    }
    return double(differing) / double(x.width() * x.height());
}

int run(const QString &program, const QStringList &args, std::string *err) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    *err = p.readAllStandardError().toStdString();
    return p.exitCode();
}

struct ToolBound {
    const char *name;
    Tool tool;
    double maxShare; // differing pixels allowed against the canvas, of the whole canvas
};

// The bounds hold the edges where the two rasterisers' antialiasing differs, and the gradient
// and shadow filters, which rasterise alike only to within a few levels.
const ToolBound toolBounds[] = {
    {"rect", Tool::rect, 0.01},           {"ellipse", Tool::ellipse, 0.01},
    {"triangle", Tool::triangle, 0.01},   {"star", Tool::star, 0.01},
    {"polygon", Tool::polygon, 0.01},     {"heart", Tool::heart, 0.01},
    {"highlight", Tool::highlight, 0.01}, {"arrow", Tool::arrow, 0.01},
    {"line", Tool::line, 0.01},           {"leader", Tool::leader, 0.01},
    {"curve", Tool::curve, 0.01},         {"pencil", Tool::pencil, 0.01},
    {"text", Tool::text, 0.025},          {"counter", Tool::counter, 0.01},
    {"callout", Tool::callout, 0.01},     {"blur", Tool::blur, 0.01},
    {"magnifier", Tool::magnifier, 0.01}, {"object", Tool::object, 0.01},
};

void PrintTo(const ToolBound &b, std::ostream *os) {
    *os << b.name;
}

class SvgOutsideReaders : public testing::TestWithParam<ToolBound> {};

} // namespace

TEST_P(SvgOutsideReaders, CorpusParsesAndRendersLikeTheCanvas) {
    const ToolBound &b = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const char *keep = std::getenv("PICTAVO_KEEP_RENDER");
    const QString folder = keep ? QString::fromLocal8Bit(keep) : dir.path();
    QDir().mkpath(folder);
    static const PainterSet painters = PainterSet::builtIn();
    const std::string name(b.name);
    CanvasDocument doc = corpusDocument(b.tool);
    const std::string svg = svgText(doc);
    ASSERT_FALSE(svg.empty()) << name;
    const QString svgFile = folder + "/" + QString::fromStdString(name) + ".svg";
    const QString pngFile = folder + "/" + QString::fromStdString(name) + ".rsvg.png";
    {
        QFile f(svgFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg.data(), qint64(svg.size()));
    }
    std::string err;
    EXPECT_EQ(run("xmllint", {"--noout", svgFile}, &err), 0) << name << ": " << err;
    ASSERT_EQ(run("rsvg-convert", {svgFile, "-o", pngFile}, &err), 0) << name << ": " << err;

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
    if (keep)
        canvas->save(folder + "/" + QString::fromStdString(name) + ".canvas.png");
    RecordProperty("differingShare", std::to_string(share));
    EXPECT_LE(share, b.maxShare) << name;
}

INSTANTIATE_TEST_SUITE_P(EveryTool, SvgOutsideReaders, testing::ValuesIn(toolBounds),
                         [](const testing::TestParamInfo<ToolBound> &i) {
                             return std::string(i.param.name);
                         });
