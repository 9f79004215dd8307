// The outside-reader corpus rendered by Chromium (Qt WebEngine, offscreen) and compared with
// exportRep() of the same documents, one browser process for each pixel ratio. Set
// PICTAVO_GRAB_DIR=<folder> to keep the SVGs and both PNGs (in its SvgOutsideReaders folder).
#include "SvgOutsideReaders.h"

#include "canvas/render/FlattenedRender.h"

#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <span>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// The grab tool's exit code when the engine cannot run here at all, and the line it prints
// once it has rendered its first page.
constexpr int grabCannotStart = 3;
constexpr const char *grabReady = "svg_webengine_grab: engine ready";
constexpr int grabTimeoutSeconds = 20;

// The tool's own lines of `err`, without the engine's start-up report; the last lines when the
// tool wrote none (it crashed).
std::string toolLines(const std::string &err) {
    const QStringList lines = QString::fromStdString(err).split('\n', Qt::SkipEmptyParts);
    QStringList own = lines.filter(QRegularExpression("^svg_webengine_grab: "));
    if (own.isEmpty())
        own = lines.mid(std::max<qsizetype>(0, lines.size() - 5));
    return own.join('\n').toStdString();
}

// Exports the corpus document of each tool in `bounds` from a capture of `density` pixels per
// point, has Chromium render the SVGs on a screen of `ratio` pixels per point in one process,
// and holds each to its bound against the canvas flattened at the same scale: exportRep() on a
// plain screen. The SVG's size is the capture's in pixels. With `vectorCellsOnly` the documents
// hold only the cells that stay vectors. Skips when the engine cannot start.
void compareWithChromium(std::span<const ToolBound> bounds, int density, int ratio,
                         bool vectorCellsOnly = false) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = renderFolder(dir);
    static const PainterSet painters = PainterSet::builtIn();
    const CanvasViewState view;
    const QString suffix = (density == 1 ? QString() : QStringLiteral(".density%1").arg(density)) +
                           (ratio == 1 ? QString() : QStringLiteral(".ratio%1").arg(ratio));

    std::vector<QImage> canvases;
    QStringList args{"--timeout", QString::number(grabTimeoutSeconds), "--dpr",
                     QString::number(ratio)};
    for (const ToolBound &b : bounds) {
        CanvasDocument doc = corpusDocument(b.tool, density, vectorCellsOnly);
        const auto exported = FlattenedRender::exportRep(doc, view, painters);
        ASSERT_TRUE(exported) << b.name;
        if (!args.contains("--size"))
            args << "--size"
                 << QStringLiteral("%1x%2").arg(exported->width()).arg(exported->height());
        const auto canvas = ratio == 1 ? exported
                                       : FlattenedRender::renderFlattenedImage(doc, view, painters,
                                                                               density * ratio);
        ASSERT_TRUE(canvas) << b.name;
        canvases.push_back(*canvas);
        const QString name = b.name + suffix;
        const QString svgFile = writeSvg(folder, name, svgText(doc));
        ASSERT_FALSE(svgFile.isEmpty()) << b.name;
        args << svgFile << folder + "/" + name + ".chromium.png";
        if (keepingRenders())
            canvas->save(folder + "/" + name + ".canvas.png");
    }

    // Each page has its own time limit inside the tool; the process as a whole gets them all.
    const int pages = int(bounds.size()) + 1;
    const ProgramRun grab =
        runProgram(SVG_WEBENGINE_GRAB, args, (pages + 1) * grabTimeoutSeconds * 1000);
    ASSERT_TRUE(grab.started) << grab.err;
    const bool ready = grab.out.find(grabReady) != std::string::npos;
    if (grab.exitCode == grabCannotStart || (!grab.exited && !ready))
        GTEST_SKIP() << "Chromium (Qt WebEngine) cannot start in this environment: "
                     << toolLines(grab.err);
    ASSERT_TRUE(grab.exited) << toolLines(grab.err);
    EXPECT_EQ(grab.exitCode, 0) << toolLines(grab.err);

    for (std::size_t i = 0; i < bounds.size(); ++i) {
        const ToolBound &b = bounds[i];
        const QImage chromium(folder + "/" + b.name + suffix + ".chromium.png");
        if (chromium.isNull()) {
            ADD_FAILURE() << b.name << ": no rendering from Chromium";
            continue;
        }
        const double share = differingShare(canvases[i], chromium);
        const std::string key = std::string(b.name) + suffix.toStdString();
        testing::Test::RecordProperty("share." + key, std::to_string(share));
        std::printf("%-12s differing %.4f, bound %.3f\n", key.c_str(), share, b.chromium);
        EXPECT_LE(share, b.chromium) << key;
    }
}

} // namespace

TEST(SvgChromium, CorpusRendersLikeTheCanvas) {
    compareWithChromium(toolBounds, 1, 1);
}

// The SVG of a double-density capture is twice as large in pixels, backdrop and patches at full
// density; one tool of each emitter family keeps the run short.
TEST(SvgChromium, DoubleDensityCorpusRendersLikeTheCanvas) {
    compareWithChromium(toolBoundsOf({Tool::star, Tool::pencil, Tool::text, Tool::counter,
                                      Tool::callout, Tool::magnifier, Tool::object}),
                        2, 1);
}

// On a double-ratio screen the vectors are drawn at the screen's pixels, while the patches stay
// at the capture's and are scaled up, so only the cells without patches are compared.
TEST(SvgChromium, VectorsOnADoubleRatioScreenRenderLikeTheCanvas) {
    compareWithChromium(toolBoundsOf({Tool::ellipse, Tool::heart, Tool::arrow, Tool::leader,
                                      Tool::text, Tool::counter, Tool::callout}),
                        1, 2, true);
}
