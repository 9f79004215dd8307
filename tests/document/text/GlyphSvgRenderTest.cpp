// Glyph outlines written as SVG and rendered by rsvg-convert, an outside reader: the PNG is
// checked for ink where each sample should be. Set PICTAVO_GRAB_DIR=<folder> to keep the SVG
// and PNG for a person to look at (in its GlyphSvgRender folder).
#include "LookGrab.h"
#include "TestEnvironment.h"
#include "TextTestSupport.h"
#include "document/shapes/CalloutGeometry.h"
#include "document/text/TextBoxOutlines.h"
#include "document/text/TextGlyphOutlines.h"
#include "document/text/TextLayout.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace pictavo;
using test::textAnnotation;

namespace {

QString svgPath(const QPainterPath &p) {
    QString d;
    for (int i = 0; i < p.elementCount(); ++i) {
        const auto e = p.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            d += QString("M%1 %2").arg(e.x).arg(e.y);
            break;
        case QPainterPath::LineToElement:
            d += QString("L%1 %2").arg(e.x).arg(e.y);
            break;
        case QPainterPath::CurveToElement: {
            const auto c2 = p.elementAt(i + 1), end = p.elementAt(i + 2);
            d += QString("C%1 %2 %3 %4 %5 %6")
                     .arg(e.x)
                     .arg(e.y)
                     .arg(c2.x)
                     .arg(c2.y)
                     .arg(end.x)
                     .arg(end.y);
            i += 2;
            break;
        }
        default:
            break;
        }
    }
    return d;
}

struct Sample {
    QRectF area;
    QPainterPath box;
    QPainterPath glyphs;
};

Sample sample(Annotation a, QPointF at) {
    a.start = at;
    const TextMetrics m = TextLayout::computeTextMetrics(a);
    const QPointF origin = at + QPointF(m.padX, m.padY);
    Sample s;
    s.glyphs = TextGlyphOutlines::textGlyphPath(a, origin, m);
    if (!a.vertical && a.textPathMode == 0) {
        const auto rects = TextBoxOutlines::perLineBoxRects(origin, m, a.textAlign, m.padX, m.padY,
                                                            a.textBoxStyle);
        s.box = TextBoxOutlines::textBoxPath(a.textBoxStyle, rects, a.cornerRadius, std::nullopt);
    }
    s.area = s.glyphs.boundingRect();
    return s;
}

} // namespace

TEST(GlyphSvgRender, SamplesRenderWithInk) {
    std::vector<Sample> samples;
    Annotation jp = textAnnotation(QString::fromUtf8("日本語のテキスト\n改行、句読点。"),
                                   "Noto Sans CJK JP", 28);
    jp.textBoxStyle = 2;
    jp.cornerRadius = 8;
    samples.push_back(sample(jp, {20, 20}));
    Annotation mixed =
        textAnnotation(QString::fromUtf8("Mixed 混在 text ✓ 123"), "DejaVu Sans", 26);
    mixed.isItalic = true;
    samples.push_back(sample(mixed, {20, 150}));
    Annotation vertical = textAnnotation(QString::fromUtf8("縦書き、テスト。\nラーメン（大）ぁ"),
                                         "Noto Sans CJK JP", 26);
    vertical.vertical = true;
    samples.push_back(sample(vertical, {480, 20}));
    Annotation arc = textAnnotation(QString::fromUtf8("Text on an arc 円弧"), "DejaVu Sans", 24);
    arc.textPathMode = 2;
    arc.textPathCurvature = 2.2;
    arc.textAlign = 1;
    samples.push_back(sample(arc, {20, 260}));
    Annotation curve =
        textAnnotation(QString::fromUtf8("Along a curve, 曲線に沿って"), "Noto Sans CJK JP", 20);
    curve.textPathMode = 1;
    curve.points = {{40, 460}, {180, 380}, {320, 470}, {520, 400}};
    samples.push_back(sample(curve, {20, 380}));

    QString svg = "<svg xmlns='http://www.w3.org/2000/svg' width='640' height='520'>"
                  "<rect width='640' height='520' fill='white'/>";
    for (const Sample &s : samples) {
        if (!s.box.isEmpty())
            svg += "<path fill='#cfe3ff' d='" + svgPath(s.box) + "'/>";
        svg += "<path fill='black' fill-rule='nonzero' d='" + svgPath(s.glyphs) + "'/>";
    }
    if (const auto cp = CalloutGeometry::calloutGeometry([] {
            Annotation c(Tool::callout, {420, 300}, {500, 340}, Color::rgba(0, 0, 0, 1));
            c.text = "Callout";
            c.calloutTail = {400, 400};
            return c;
        }());
        cp.fillTailPath)
        svg += "<path fill='#ffd27a' d='" + svgPath(cp.platePath.united(*cp.fillTailPath)) + "'/>";
    svg += "</svg>";

    const std::filesystem::path dir = test::tempHome();
    const QString svgFile = QString::fromStdString((dir / "glyphs.svg").string());
    const QString pngFile = QString::fromStdString((dir / "glyphs.png").string());
    QFile f(svgFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(svg.toUtf8());
    f.close();
    QProcess rsvg;
    rsvg.start("rsvg-convert", {svgFile, "-o", pngFile});
    if (!rsvg.waitForFinished(30000) || rsvg.exitStatus() != QProcess::NormalExit)
        GTEST_SKIP() << "rsvg-convert not available";
    ASSERT_EQ(rsvg.exitCode(), 0) << rsvg.readAllStandardError().toStdString();
    QImage png(pngFile);
    ASSERT_FALSE(png.isNull());
    for (const Sample &s : samples) {
        ASSERT_FALSE(s.glyphs.isEmpty());
        int dark = 0;
        const QRect r = s.area.toAlignedRect().intersected(png.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(png.pixel(x, y)) < 80 ? 1 : 0;
        EXPECT_GT(dark, r.width() * r.height() / 40) << "sample at " << r.x() << "," << r.y();
    }
    if (const QString keep = test::lookGrabFolder(QStringLiteral("GlyphSvgRender"));
        !keep.isEmpty()) {
        QFile::remove(keep + "/glyphs.svg");
        QFile::remove(keep + "/glyphs.png");
        QFile::copy(svgFile, keep + "/glyphs.svg");
        QFile::copy(pngFile, keep + "/glyphs.png");
    }
}
