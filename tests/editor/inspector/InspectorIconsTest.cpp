// The drawn inspector pictures: pixel probes at their coordinates (y up), the mirrored line end
// against ImageMagick's own flop, and a sheet of every picture for the eye.
#include "editor/inspector/InspectorIcons.h"
#include "LookGrab.h"

#include "canvas/icons/SymbolNames.h"
#include "canvas/painters/IconLibrary.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using namespace InspectorIcons;

// The alpha at point (x, y) of an icon of height h points, y measured upwards.
int alphaAt(const QImage &img, double x, double y) {
    const double dpr = img.devicePixelRatio();
    const double h = img.height() / dpr;
    const int px = int(std::floor(x * dpr)), py = int(std::floor((h - y) * dpr));
    if (px < 0 || py < 0 || px >= img.width() || py >= img.height())
        return 0;
    return qAlpha(img.pixel(px, py));
}

struct Probe {
    double x, y;
    bool ink;
};

void expectProbes(const QImage &img, std::initializer_list<Probe> probes, const char *what) {
    for (const Probe &p : probes)
        EXPECT_EQ(alphaAt(img, p.x, p.y) > 128, p.ink)
            << what << " at (" << p.x << ", " << p.y << ") dpr " << img.devicePixelRatio();
}

TEST(InspectorIcons, SizesAndInkAtTheirCoordinates) {
    for (double dpr : {1.0, 2.0}) {
        EXPECT_EQ(lineEndIcon(0, false, dpr).size(), QSize(int(28 * dpr), int(16 * dpr)));
        EXPECT_EQ(textBoxModeIcon(0, dpr).size(), QSize(int(30 * dpr), int(20 * dpr)));
        // The none end: a shaft from (7, 8) to (25, 8), nothing left of it.
        expectProbes(lineEndIcon(0, false, dpr),
                     {{7.5, 8, true},
                      {16, 8, true},
                      {24.5, 8, true},
                      {5.5, 8, false},
                      {16, 11, false},
                      {26.5, 8, false}},
                     "none");
        EXPECT_EQ(alphaAt(lineEndIcon(0, false, dpr), 4, 8), 0);
        // Circle ends: the open ring is clear inside, the filled one inked.
        expectProbes(lineEndIcon(3, false, dpr), {{5, 8, false}, {1.2, 8, true}, {12, 8, true}},
                     "open circle");
        expectProbes(lineEndIcon(4, false, dpr), {{5, 8, true}}, "filled circle");
        // The triangle is filled from its tip at x = 5 to its base at x = 12.2.
        expectProbes(lineEndIcon(2, false, dpr), {{9, 8, true}, {11.5, 10, true}, {6, 11, false}},
                     "triangle");
        // The shape tool: the square's stroke is cut in a clear ring around the circle.
        const QImage tool = shapeToolIcon(dpr);
        expectProbes(tool,
                     {{1.4, 8, true},      // the square's left side
                      {5.4, 12.8, true},   // its top side, away from the circle
                      {10.5, 9.6, true},   // the circle's top
                      {10.5, 5.5, false}}, // inside the circle
                     "shape tool");
        // The gap: where the square alone would be inked and the picture is clear, every pixel
        // lies within the cut (radius 5.5), and some lie in the ring between the circle's
        // stroke (radius 4.1 + 0.75) and the cut's edge.
        QImage square(tool.size(), QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        {
            QPainter p(&square);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.translate(0, 16);
            p.scale(1, -1);
            p.setPen(QPen(Qt::black, 1.5));
            p.drawRoundedRect(QRectF(1.4, 4.8, 8, 8), 2, 2);
        }
        int ring = 0;
        for (int y = 0; y < square.height(); ++y)
            for (int x = 0; x < square.width(); ++x)
                if (qAlpha(square.pixel(x, y)) > 200 && qAlpha(tool.pixel(x, y)) < 30) {
                    const double d = std::hypot((x + 0.5) / dpr - 10.5, 16 - (y + 0.5) / dpr - 5.5);
                    EXPECT_LT(d, 5.5 + 1 / dpr);
                    ring += d > 4.85 ? 1 : 0;
                }
        // The ring is 0.65 points wide: whole pixels fall in it at 2× only.
        if (dpr >= 2) {
            EXPECT_GT(ring, 0);
        }
        // Shape kinds: the circle's ring at x = 3 and a clear centre; code 7 draws the circle.
        expectProbes(shapeKindIcon(0, dpr), {{3.1, 8, true}, {8, 8, false}}, "circle");
        EXPECT_EQ(shapeKindIcon(7, dpr), shapeKindIcon(0, dpr));
        expectProbes(shapeKindIcon(1, dpr), {{3.1, 8, true}, {8, 3.1, true}}, "square");
        // Corner styles: code 5 draws the rounded corner.
        EXPECT_EQ(cornerStyleIcon(5, dpr), cornerStyleIcon(0, dpr));
        expectProbes(cornerStyleIcon(2, dpr),
                     {{6.75, 8, true}, {9.4, 13.9, true}, {17, 16.5, true}}, "bevel");
        // Dashes: code 9 is solid; the dashed line has gaps; the taper widens to the right.
        EXPECT_EQ(dashStyleIcon(9, dpr), dashStyleIcon(0, dpr));
        const QImage dashed = dashStyleIcon(1, dpr);
        expectProbes(dashed, {{5, 8, true}, {10, 8, false}, {14, 8, true}}, "dashed");
        expectProbes(dashStyleIcon(3, dpr), {{22, 10.5, true}, {5, 10.5, false}}, "tapered");
        // Text boxes: 0 and 4 are the bars alone; 1 frames both bars once.
        EXPECT_EQ(textBoxModeIcon(4, dpr), textBoxModeIcon(0, dpr));
        expectProbes(textBoxModeIcon(0, dpr), {{15, 13, true}, {15, 7, true}, {5.8, 8, false}},
                     "bars");
        expectProbes(textBoxModeIcon(1, dpr), {{5.8, 8, true}, {5.8, 14, true}}, "one box");
        expectProbes(textBoxModeIcon(2, dpr), {{5.8, 8, true}, {5.8, 14, false}}, "two boxes");
        // Line kinds: the arrow draws like the line.
        EXPECT_EQ(lineKindIcon(Tool::arrow, dpr), lineKindIcon(Tool::line, dpr));
        expectProbes(lineKindIcon(Tool::leader, dpr), {{6, 13, true}, {6, 3, false}}, "leader");
    }
}

TEST(InspectorIcons, TheMirroredEndIsTheFlopOfTheUnmirrored) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (int end = 0; end <= 4; ++end)
        for (double dpr : {1.0, 2.0}) {
            const QString plain = dir.filePath(QStringLiteral("plain.png"));
            const QString mirrored = dir.filePath(QStringLiteral("mirrored.png"));
            const QString flopped = dir.filePath(QStringLiteral("flopped.png"));
            ASSERT_TRUE(lineEndIcon(end, false, dpr).save(plain));
            ASSERT_TRUE(lineEndIcon(end, true, dpr).save(mirrored));
            ASSERT_EQ(QProcess::execute(QStringLiteral("convert"),
                                        {plain, QStringLiteral("-flop"), flopped}),
                      0);
            QProcess compare;
            compare.start(QStringLiteral("compare"),
                          {QStringLiteral("-metric"), QStringLiteral("AE"), mirrored, flopped,
                           QStringLiteral("null:")});
            ASSERT_TRUE(compare.waitForFinished());
            EXPECT_EQ(QString::fromUtf8(compare.readAllStandardError()).trimmed(),
                      QStringLiteral("0"))
                << "end " << end << " dpr " << dpr;
        }
    // The mirrored arrow: the chevron at the right, the shaft from x = 3 to 23.
    const QImage arrow = lineEndIcon(1, true, 2);
    expectProbes(arrow, {{3.5, 8, true}, {22.5, 8, true}, {16, 11, true}, {12, 11, false}},
                 "mirrored arrow");
}

// Every picture on one sheet at 2×, tinted as the controls show them; written to
// PICTAVO_GRAB_DIR when set.
TEST(InspectorIcons, SheetOfEveryPicture) {
    std::vector<QImage> icons;
    for (int i = 0; i < 4; ++i)
        icons.push_back(shapeKindIcon(i));
    for (int i = 0; i < 3; ++i)
        icons.push_back(cornerStyleIcon(i));
    icons.push_back(shapeToolIcon());
    for (Tool t : {Tool::line, Tool::curve, Tool::leader})
        icons.push_back(lineKindIcon(t));
    for (int i = 0; i < 4; ++i)
        icons.push_back(dashStyleIcon(i));
    for (int i = 0; i < 4; ++i)
        icons.push_back(textBoxModeIcon(i));
    for (int e = 0; e <= 4; ++e)
        for (bool m : {false, true})
            icons.push_back(lineEndIcon(e, m));
    const int cell = 40, columns = 6;
    const int rows = int((icons.size() + columns - 1) / columns);
    QImage sheet(columns * cell * 2, rows * cell * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(QColor(0x2a, 0x2a, 0x2e));
    {
        QPainter p(&sheet);
        for (std::size_t i = 0; i < icons.size(); ++i) {
            QImage tinted = icons[i];
            {
                QPainter t(&tinted);
                t.setCompositionMode(QPainter::CompositionMode_SourceIn);
                t.fillRect(QRect(QPoint(0, 0), tinted.size()), QColor(0xe8, 0xe8, 0xec));
            }
            const QSizeF s = tinted.deviceIndependentSize();
            const double x = double(i % columns) * cell + (cell - s.width()) / 2;
            const double y = double(i / columns) * cell + (cell - s.height()) / 2;
            p.drawImage(QPointF(x, y), tinted);
        }
    }
    for (const QImage &icon : icons) {
        bool ink = false;
        for (int y = 0; y < icon.height() && !ink; ++y)
            for (int x = 0; x < icon.width() && !ink; ++x)
                ink = qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_TRUE(ink);
    }
    test::saveLookGrab(sheet, QStringLiteral("InspectorIcons"), QStringLiteral("inspector-icons"));
}

// Every platform symbol name of the table draws its outline icon: a misspelt icon name on
// either side would leave a blank button. The names the inspector rows ask for are among them.
TEST(InspectorIcons, EverySymbolOfTheTableDrawsAnIcon) {
    const QStringList names = Icons::symbolNames();
    for (const char *asked : {"italic", "text.alignleft", "text.aligncenter", "text.alignright",
                              "arrow.up.to.line", "arrow.down.and.line.horizontal.and.arrow.up",
                              "square.on.square", "diamond.fill", "drop.fill", "hexagon.fill",
                              "square.grid.3x3.fill"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(asked))) << asked;
    for (const QString &name : names) {
        const QImage icon = IconLibrary::symbolImage(name, Qt::black, 16);
        EXPECT_FALSE(icon.isNull()) << name.toStdString();
    }
}

} // namespace
} // namespace pictavo
