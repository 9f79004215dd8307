// Blur styles and magnifiers over a photograph-like capture, one tile each. Every tile must
// differ from the bare capture inside its effect (the halftone style, whose filter is not
// wired yet, must not). To look at the sheet, run with PICTAVO_EFFECT_SHEET set to a PNG path.
#include "BelowTestSupport.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace pictavo;
using namespace pictavo::test;

namespace {

// Sizes are in points and kScale is the pixels per point, so the sheet gives one tile 400 by 300
// pixels.
constexpr int kW = 200, kH = 150, kScale = 2, kColumns = 4;

struct Tile {
    const char *label;
    std::vector<Annotation> annotations;
    QRectF effect;       // where the effect shows, in points
    bool changes = true; // whether it changes the capture there
};

// Takes the annotation by value and returns the changed copy, so a lens can be built, outlined and
// set up further in one go.
Annotation ringed(Annotation a, double width, Color c) {
    a.outlineWidth = width;
    a.outlineColor = c;
    return a;
}

std::vector<Tile> tiles() {
    // Leaves 30 points free on all four sides of the 200 by 150 tile: 30 + 140 + 30 across and 30
    // + 90 + 30 down.
    const QRectF box(30, 30, 140, 90);
    Annotation rounded = blurBox(box, 0, 16);
    rounded.cornerRadius = 20;
    rounded.opacity = 0.5;
    Annotation oval = ringed(lens({50, 25, 100, 100}, 2), 4, Color::rgba(0.1, 0.3, 0.9));
    oval.isSquare = false;
    oval.outlineKind = 1;
    oval.outlineGradientStops = {{{1, 0.6, 0.1, 1}, 0}, {{0.8, 0.1, 0.6, 1}, 1}};
    Annotation square = ringed(lens({50, 25, 100, 100}, 3), 3, Color::rgba(1, 1, 1));
    square.cornerRadius = 14;
    Annotation scope = ringed(lens({20, 50, 40, 40}, 2), 2, Color::rgba(1, 0.8, 0));
    scope.magScope = true;
    scope.isSquare = false;
    // The scope's effect is looked for between these two points, 10 points in, at (110, 30, 70,
    // 70), and not at the lens's own rectangle (20, 50, 40, 40). Move the points and the tile's
    // effect rectangle below has to move with them.
    scope.magMonitorStart = {100, 20};
    scope.magMonitorEnd = {190, 110};
    scope.outline2Width = 3;
    scope.fillColor = Color::rgba(1, 0.8, 0);
    scope.lineWidth = 6;
    scope.widthEnd = 2;
    scope.dashStyle = 3;
    const Annotation red = solidRect({80, 60, 40, 30}, Color::rgba(0.9, 0.15, 0.2));
    // Annotations are listed in the order they are handed to the document. The rounded blur is
    // probed 20 points in from its box, as much as its corner radius, at (50, 50, 100, 50), which
    // keeps its cut corners out of the comparison.
    return {
        {"pixellate", {red, blurBox(box, 0, 14)}, box},
        {"gaussian", {red, blurBox(box, 1, 12)}, box},
        {"hexagonal", {red, blurBox(box, 2, 14)}, box},
        {"crystallise", {red, blurBox(box, 3, 14)}, box},
        {"halftone", {red, blurBox(box, 4, 14)}, box},
        {"half opacity, round", {red, rounded}, box.adjusted(20, 20, -20, -20)},
        {"lens, gradient ring", {red, oval}, QRectF(60, 35, 80, 80)},
        {"square lens x3", {red, square}, QRectF(60, 35, 80, 80)},
        {"scope", {red, scope}, QRectF(110, 30, 70, 70)},
        {"lens over a blur, blur over a lens",
         {blurBox({10, 10, 80, 60}, 0, 10), red,
          ringed(lens({20, 80, 60, 60}, 0.5), 2, Color::rgba(0, 0, 0)),
          blurBox({40, 100, 60, 40}, 1, 8)},
         QRectF(25, 85, 50, 50)},
    };
}

// Builds a new document for each call, so no tile can carry annotations over from the one before.
QImage drawTile(const std::vector<Annotation> &annotations, double scale = kScale) {
    CanvasDocument doc = photoDocument(kW, kH);
    doc.setAnnotations(annotations);
    return drawDocument(doc, scale);
}

} // namespace

TEST(EffectSheet, EveryEffectShowsOverThePhotograph) {
    const std::vector<Tile> all = tiles();
    const QImage bare = drawTile({});
    // Rounds up so that a part-filled last row still gets its space: 10 tiles give (10 + 3) / 4 =
    // 3 rows.
    const int rows = int(all.size() + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kW * kScale, rows * (kH + 16) * kScale,
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the label strips and the last row's two empty cells
    // are not covered by any tile.
    sheet.fill(QColor(40, 40, 44));
    QPainter p(&sheet);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Tile &t = all[i];
        const QImage tile = drawTile(t.annotations);
        // From points to the tile's pixels: (30, 30, 140, 90) becomes (60, 60, 280, 180).
        const QRect probe(t.effect.topLeft().toPoint() * kScale, t.effect.size().toSize() * kScale);
        if (t.changes) {
            EXPECT_GT(worstDistance(tile, bare, probe), 40) << t.label;
        } else {
            // What lies below comes at one pixel per point: compared at that density.
            EXPECT_LE(worstDistance(drawTile(t.annotations, 1),
                                    drawTile({t.annotations.front()}, 1),
                                    t.effect.toAlignedRect().adjusted(1, 1, -1, -1)),
                      1)
                << t.label;
        }
        // Tile 5 goes to column 1 of row 1, at pixel (400, 332), as a row is 150 points of tile
        // plus 16 of label at two pixels each.
        const QPoint at(int(i % kColumns) * kW * kScale, int(i / kColumns) * (kH + 16) * kScale);
        p.drawImage(at, tile);
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(11 * kScale);
        p.setFont(font);
        p.drawText(QRect(at + QPoint(4, kH * kScale), QSize(kW * kScale - 8, 16 * kScale)),
                   Qt::AlignVCenter | Qt::AlignLeft, t.label);
    }
    p.end();
    // Unset or empty, the variable leaves the sheet unwritten; when it is set, a failed save fails
    // the test.
    if (const QByteArray out = qgetenv("PICTAVO_EFFECT_SHEET"); !out.isEmpty()) {
        EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(out)));
    }
}
