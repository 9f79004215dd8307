// Every tool of the shape, highlight, line and pencil painters with every paint kind, drawn
// into one sheet of tiles. Each tile's picture is pinned by a coarse digest (mean colours of a
// 4 x 4 grid), compared with a small tolerance so antialiasing noise does not count.
//
// To look at the sheet or regenerate the digests on purpose, run with PICTAVO_PAINTER_SHEET
// set to a PNG path: the sheet is written there and the digest table is printed.
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace pictavo;

namespace {

constexpr int kTileW = 120, kTileH = 90;
constexpr int kGrid = 4;

// The order sets the rows of the sheet and the place of each digest in the table. Inserting or
// moving a tool shifts the digests after it, so the table must change along with this list.
const Tool kTools[] = {Tool::rect,    Tool::ellipse, Tool::triangle,  Tool::star,
                       Tool::polygon, Tool::heart,   Tool::highlight, Tool::line,
                       Tool::arrow,   Tool::leader,  Tool::curve,     Tool::pencil};
// These names appear in the printed table and in failure messages. What a column draws is decided
// by its index in sample(), so both must keep the same order.
const char *const kPaintColumns[] = {"solid", "linear", "mesh", "image", "pattern", "rings+dash"};
constexpr int kColumnCount = 6;

bool isLineTool(Tool t) {
    return t == Tool::line || t == Tool::arrow || t == Tool::leader || t == Tool::curve ||
           t == Tool::pencil;
}

// Describes the tile for one tool and column. Line tools get a thicker stroke and no fill, while
// the others, highlight included, are filled. The points lie 18 from the tile's edges, from (18,
// 18) to (102, 72), which leaves room for strokes and outline rings.
Annotation sample(Tool tool, int column) {
    const QPointF s(18, 18), e(kTileW - 18, kTileH - 18);
    Annotation a(tool, s, e, Color::rgba(0.85, 0.15, 0.2));
    a.lineWidth = isLineTool(tool) ? 8 : 5;
    a.filled = !isLineTool(tool);
    a.fillColor = Color::rgba(0.2, 0.45, 0.9);
    a.cornerRadius = 10;
    a.headEnd = tool == Tool::arrow ? 1 : 0;
    a.headStart = tool == Tool::arrow ? 4 : 0;
    if (tool == Tool::leader)
        a.points = {s, QPointF(60, 20), e}; // a placed leader's points run end to end
    // A curve keeps its ends in start and end, so its list holds just the one interior point,
    // unlike the leader and the pencil, whose lists include both ends.
    if (tool == Tool::curve)
        a.points = {QPointF(50, 70)};
    if (tool == Tool::pencil)
        a.points = {s, {40, 60}, {60, 30}, {80, 65}, e};
    // Columns 0 to 3 are used directly as the paint kind. Columns 4 and 5 fall back to kind 0 and
    // differ from the first column by the pattern, dash, outline and opacity set further down.
    const std::int64_t kind = column <= 3 ? column : 0;
    a.fillKind = a.strokeKind = kind;
    a.fillGradientStops = {{{1, 0.8, 0.1, 1}, 0}, {{0.5, 0.1, 0.8, 1}, 1}};
    a.strokeGradientStops = {{{0.1, 0.7, 0.3, 1}, 0}, {{0.9, 0.2, 0.1, 1}, 1}};
    a.gradientAngle = 30;
    a.fillMesh = 3;
    a.strokeMesh = 7;
    if (column == 4) {
        a.fillPattern = 1;
        a.patternScale = 10;
        a.dashStyle = 2;
    }
    if (column == 5) {
        a.dashStyle = 1;
        a.outlineWidth = 3;
        a.outline2Width = 2;
        a.opacity = 0.8;
    }
    return a;
}

// Draws all tiles into one image of 720 x 1080 pixels, tools downwards and paints across. One
// renderer and one set of caches serve the whole sheet.
QImage renderSheet() {
    QImage sheet(kTileW * kColumnCount, kTileH * int(std::size(kTools)),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(235, 235, 235));
    static const CanvasDocument document(CapturedImage{QImage(), QSizeF(kTileW, kTileH), true});
    const CanvasViewState view;
    RenderCaches caches;
    const PainterSet painters = PainterSet::builtIn();
    CanvasRenderer renderer(document, view, caches, painters);
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (std::size_t row = 0; row < std::size(kTools); ++row) {
        for (int col = 0; col < kColumnCount; ++col) {
            // Saving and restoring around each tile keeps the translations from adding up and
            // removes the clip again before the next tile.
            p.save();
            p.translate(col * kTileW, int(row) * kTileH);
            // The clip is set after the translation, so it is in tile coordinates. It stops a wide
            // effect from colouring a neighbour and changing that tile's digest.
            p.setClipRect(QRect(0, 0, kTileW, kTileH));
            renderer.drawAnnotation(p, sample(kTools[row], col), QRectF(0, 0, kTileW, kTileH),
                                    std::int64_t(row));
            p.restore();
        }
    }
    return sheet;
}

using Digest = std::array<int, kGrid * kGrid * 4>;

// Reduces a tile to 64 numbers: 16 cells row by row, with the mean red, green, blue and alpha of
// each. The cell at gx 2, gy 1 fills the places 24 to 27.
Digest digestOf(const QImage &sheet, int row, int col) {
    Digest d{};
    // Integer division gives cells of 30 x 22 pixels. Four cells cover 88 of the 90 pixel rows, so
    // the last two rows of a tile are not part of its digest.
    const int cw = kTileW / kGrid, ch = kTileH / kGrid;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            long sum[4] = {0, 0, 0, 0};
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x) {
                    // QImage::pixel returns unpremultiplied colour, so the means are of plain
                    // colour values.
                    const QRgb c =
                        sheet.pixel(col * kTileW + gx * cw + x, row * kTileH + gy * ch + y);
                    sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c), sum[3] += qAlpha(c);
                }
            for (int k = 0; k < 4; ++k)
                d[std::size_t((gy * kGrid + gx) * 4 + k)] = int(sum[k] / (cw * ch));
        }
    return d;
}

// Writes two digits per value, 128 for a digest. The buffer holds two digits and the terminator,
// which is enough because a mean of 8-bit channels lies between 0 and 255.
std::string hex(const Digest &d) {
    std::string s;
    char buf[3];
    for (int v : d) {
        std::snprintf(buf, sizeof buf, "%02x", v);
        s += buf;
    }
    return s;
}

// The inverse of hex(). A text that is too short leaves the remaining values at 0, and testing the
// first digit before the second keeps the loop from reading past the terminator. Characters that
// are not hex digits make std::stoi throw.
Digest parse(const char *text) {
    Digest d{};
    for (std::size_t i = 0; i < d.size() && text[2 * i] && text[2 * i + 1]; ++i)
        d[i] = std::stoi(std::string(text + 2 * i, 2), nullptr, 16);
    return d;
}

// Row by row (tools), column by column (paints).
const char *const kDigests[] = {
#include "PainterSheetDigests.inc"
};

} // namespace

TEST(PainterSheet, EveryToolWithEveryPaintKeepsItsPicture) {
    const QImage sheet = renderSheet();
    const QByteArray out = qgetenv("PICTAVO_PAINTER_SHEET");
    // The picture and the table are written before the size check below, so they also come out
    // when the table does not yet match the list of tools.
    if (!out.isEmpty()) {
        sheet.save(QString::fromLocal8Bit(out));
        for (std::size_t row = 0; row < std::size(kTools); ++row)
            for (int col = 0; col < kColumnCount; ++col)
                std::printf("\"%s\", // %d %s\n", hex(digestOf(sheet, int(row), col)).c_str(),
                            int(kTools[row]), kPaintColumns[col]);
    }
    // 12 tools times 6 columns need 72 digests. Stopping here on a mismatch keeps the index below
    // within the table.
    ASSERT_EQ(std::size(kDigests), std::size(kTools) * kColumnCount);
    for (std::size_t row = 0; row < std::size(kTools); ++row)
        for (int col = 0; col < kColumnCount; ++col) {
            const Digest got = digestOf(sheet, int(row), col);
            // The table is flat, one row of six after another: row 2, column 3 is entry 15.
            const Digest want = parse(kDigests[row * kColumnCount + std::size_t(col)]);
            // The largest difference of any single channel mean decides, so a change confined to
            // one cell is not averaged away by the other 15.
            int worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::abs(got[i] - want[i]));
            EXPECT_LE(worst, 3) << "tool " << int(kTools[row]) << ", " << kPaintColumns[col];
        }
}
