// Pictures drawn with the grid: strips under and over the text by z-index, and pictures shown
// through placeholder cells, each cell its own piece.
#include "DrawTestSupport.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/graphics/KittyPlaceholderDecoder.h"
#include "terminal/view/ImagePlacer.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawnTerminal;

namespace {

// Builds a strip carrying a Kitty placement, with `picture` rendered into it. The strip's size is
// cut to whole pixels, while render() gets the uncut height. The tests pass z = -1 for a picture
// under the text and z = 0 for one over it.
std::shared_ptr<ViewImageStrip> stripOf(const QImage &picture, QSizeF size, std::int64_t z,
                                        std::uint32_t id) {
    KittyImageStrip::Placement p;
    p.isKitty = true;
    p.imageId = id;
    p.zIndex = z;
    auto strip = std::make_shared<ViewImageStrip>(std::int64_t(size.width()),
                                                  std::int64_t(size.height()), 0, 0, p);
    strip->render(picture, size.height());
    return strip;
}

// Four columns and two rows of colours, 2 × 4 pixels each.
const QRgb pieceColors[2][4] = {{0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00},
                                {0xffff00ff, 0xff00ffff, 0xffffffff, 0xff808080}};

// Builds an 8 × 8 opaque picture, row by row in the byte order red, green, blue, alpha, with one
// flat colour for each placeholder cell.
std::shared_ptr<const KittyGraphicsPayload> piecesPayload() {
    auto payload = std::make_shared<KittyGraphicsPayload>();
    payload->kind = KittyGraphicsPayload::Kind::rgba;
    payload->width = 8;
    payload->height = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Integer division picks the piece: pixel x = 5, y = 6 gives column 2 and row 1, which
            // is white.
            const QRgb c = pieceColors[y / 4][x / 2];
            payload->bytes.insert(
                payload->bytes.end(),
                {std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)), 255});
        }
    return payload;
}

// Placeholder cells for image 7 (its id in the foreground colour), 4 columns × 2 rows.
std::string placeholderBytes() {
    auto utf8 = [](char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); };
    std::string s = "\x1b[38;5;7m";
    for (int r = 0; r < 2; ++r) {
        // Cursor positions count from 1, so r = 0 sends "2;3" and the picture starts at row 1,
        // column 2 counted from 0. The sampling in the placeholder test relies on this offset.
        s += "\x1b[" + std::to_string(r + 2) + ";3H";
        // A cell is the placeholder character followed by two combining marks, first for the
        // picture's row and then for its column; swapping them would show other pieces.
        for (int c = 0; c < 4; ++c)
            s += utf8(KittyPlaceholder::placeholder) +
                 utf8(KittyPlaceholder::diacritics[std::size_t(r)]) +
                 utf8(KittyPlaceholder::diacritics[std::size_t(c)]);
    }
    return s + "\x1b[0m";
}

// The parameter is the scale between cell units and image pixels, so sampled positions are
// multiplied by it and it is part of the golden picture's name.
class TerminalImagesDraw : public ::testing::TestWithParam<double> {};

TEST_P(TerminalImagesDraw, StripsUnderAndOverTheText) {
    DrawnTerminal t(12, 3, GetParam());
    t.terminal.feed("\x1b[1mUNDER\x1b[0m\r\n\x1b[1mOVER\x1b[0m\r\nplain row");
    const QSizeF cell = t.painter.cell();
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 120, 60));
    // Six cells cover the five letters of "UNDER" and leave the sixth blank, so the later sample
    // at column 5.5 meets picture colour and no glyph.
    const QSizeF size(cell.width() * 6, cell.height());
    Buffer &buffer = t.terminal.activeBuffer();
    // Lines are addressed from the top of the buffer, so yBase() is added to reach the first and
    // second screen rows.
    buffer.attachImage(stripOf(picture, size, -1, 1), buffer.yBase());
    buffer.attachImage(stripOf(picture, size, 0, 2), buffer.yBase() + 1);
    const QImage image = t.render();

    const double s = GetParam();
    // Counts the bright pixels within the picture's width on one row. The picture's colour has
    // lightness (120 + 40) / 2 = 80, well below 150, so only letters are counted.
    auto textPixels = [&](int row) {
        int n = 0;
        for (int y = int(row * cell.height() * s); y < int((row + 1) * cell.height() * s); ++y)
            for (int x = 0; x < int(size.width() * s); ++x)
                n += QColor(image.pixel(x, y)).lightness() > 150;
        return n;
    };
    // The picture under the text leaves the letters visible; over it, it hides them.
    EXPECT_GT(textPixels(0), 20);
    EXPECT_EQ(textPixels(1), 0);
    EXPECT_EQ(image.pixel(int(5.5 * cell.width() * s), int(1.5 * cell.height() * s)),
              qRgb(40, 120, 60));
    pictavo::term::test::expectMatchesGolden(image, "images-z-order@" +
                                                        std::to_string(int(GetParam())) + "x");
}

TEST_P(TerminalImagesDraw, PlaceholderCellsEachShowTheirPieceOfThePicture) {
    DrawnTerminal t(10, 4, GetParam());
    auto &state = t.terminal.kittyGraphics().state();
    KittyPlacementRecord record;
    record.imageId = 7;
    record.placementId = 1;
    record.cols = 4;
    record.rows = 2;
    // A virtual placement draws nothing at a position of its own; it gives the 4 × 2 grid that the
    // placeholder cells refer to.
    record.isVirtual = true;
    state.placementsByKey[record.key()] = record;
    state.imagesById[7] = KittyGraphicsImage{piecesPayload(), 256, 1};
    t.terminal.feed(placeholderBytes());

    const QImage image = t.render();
    const QSizeF cell = t.painter.cell();
    const double s = GetParam();
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c) {
            // Sampling the middle keeps clear of blended cell edges. For r = 1 and c = 3 the point
            // is 5.5 cells across and 2.5 down, where the grey piece is expected.
            const QPointF centre((2 + c + 0.5) * cell.width(), (1 + r + 0.5) * cell.height());
            EXPECT_EQ(image.pixel(int(centre.x() * s), int(centre.y() * s)), pieceColors[r][c])
                << "cell " << c << "," << r;
        }
    // Drawn again, the picture comes from the cache, not from a second decode.
    t.render();
    EXPECT_EQ(t.painter.placeholderImages().decodes(), 1u);
    pictavo::term::test::expectMatchesGolden(image, "placeholder-4x2@" +
                                                        std::to_string(int(GetParam())) + "x");
}

INSTANTIATE_TEST_SUITE_P(Scales, TerminalImagesDraw, ::testing::Values(1.0, 2.0));

} // namespace
