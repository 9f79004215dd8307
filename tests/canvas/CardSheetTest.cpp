/*
 * Renders sixteen framed cards through CanvasRenderer and checks one pixel in each. Every pass
 * builds its own document, view state and caches, draws them into a tile as an export, tests the
 * tile's pixel at the screenshot's centre and then scales the tile into its cell of the sheet. The
 * first eight passes vary corners, rings and frames over a plain or linear-gradient background;
 * the last eight keep one card and vary the background.
 */
#include "CanvasTestSupport.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A user's background picture: a sunset-like sweep with a dark hill, to see blur and fill.
QImage userPicture() {
    QImage img(320, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(250, 170, 80));
    sky.setColorAt(1, QColor(120, 60, 160));
    p.fillRect(img.rect(), sky);
    p.setBrush(QColor(40, 50, 70));
    p.setPen(Qt::NoPen);
    // The ellipse spans x -60 to 240 and y 130 to 290, so the left and bottom edges cut it and
    // only its upper part shows as a hill.
    p.drawEllipse(QRectF(-60, 130, 300, 160));
    return img;
}

// A sheet of framed cards (corner styles, ring kinds, frames, then one card per background
// kind), written to CARD_SHEET_PNG when that variable is set so a person can look at it; every
// card must paint its screenshot.
TEST(CardSheet, EveryCardPaintsItsScreenshot) {
    QImage shot(240, 150, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 240; ++x)
            shot.setPixel(x, y, qRgb(230 - x / 8, 232 - x / 8, 240 - x / 10));
    // The dark block covers the screenshot's centre, (120, 75), which is the point probed in every
    // tile. The temporary painter ends with this statement, so the image is free again before it
    // is copied into documents.
    QPainter(&shot).fillRect(QRect(40, 30, 160, 90), QColor(30, 34, 44));
    struct Card {
        std::int64_t corner;
        double inset, inset2;
        InsetKind k1, k2;
        FrameStyle frame;
    };
    const Card cards[] = {
        {1, 0, 0, InsetKind::auto_, InsetKind::auto_, FrameStyle::none},
        {0, 14, 0, InsetKind::auto_, InsetKind::auto_, FrameStyle::none},
        {2, 14, 10, InsetKind::solid, InsetKind::gradient, FrameStyle::none},
        {3, 10, 12, InsetKind::mesh, InsetKind::image, FrameStyle::none},
        {1, 0, 16, InsetKind::auto_, InsetKind::solid, FrameStyle::none},
        {1, 0, 0, InsetKind::auto_, InsetKind::auto_, FrameStyle::macWindow},
        {1, 0, 0, InsetKind::auto_, InsetKind::auto_, FrameStyle::winWindow},
        {1, 0, 0, InsetKind::auto_, InsetKind::auto_, FrameStyle::iphone},
    };
    struct Backdrop {
        BGKind kind;
        std::int64_t wallpaper;
        double blur, brightness;
    };
    const Backdrop backdrops[] = {
        {BGKind::gradient, 0, 0, 0},    {BGKind::linearGradient, 0, 0, 0},
        {BGKind::wallpaper, 1, 0, 0},   {BGKind::wallpaper, 1, 12, -0.2},
        {BGKind::wallpaper, -1, 24, 0}, {BGKind::blurred, -1, 40, -0.4},
        {BGKind::transparent, 0, 0, 0}, {BGKind::solid, 0, 0, 0.15},
    };
    const QImage picture = userPicture();
    // Eight cards and eight backdrops fill the 4 x 4 grid exactly. A further entry would land
    // below the sheet and be lost from the saved picture, though its pixel would still be checked.
    QImage sheet(4 * 420, 4 * 420, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    int i = 0;
    for (std::size_t n = 0; n < std::size(cards) + std::size(backdrops); ++n) {
        const bool backdropRow = n >= std::size(cards);
        const Card c = backdropRow
                           ? Card{1, 0, 10, InsetKind::auto_, InsetKind::image, FrameStyle::none}
                           : cards[n];
        CanvasDocument doc(CapturedImage(shot, QSizeF(240, 150)));
        doc.framing = test::bareFraming();
        // This alternation shows only in the first eight cards; the backdrop rows replace the kind
        // below.
        doc.framing.bgKind = i % 2 ? BGKind::linearGradient : BGKind::solid;
        doc.framing.bgColor = Color::rgba(0.85, 0.88, 0.95);
        doc.framing.bgPadding = 50;
        doc.framing.bgCorner = 18;
        doc.framing.bgCornerStyle = c.corner;
        doc.framing.bgInset = c.inset;
        doc.framing.bgInset2 = c.inset2;
        doc.framing.bgInsetKind = c.k1;
        doc.framing.bgInset2Kind = c.k2;
        doc.framing.bgInsetColor = Color::rgba(1, 0.8, 0.2);
        doc.framing.bgInset2Color = Color::rgba(0.2, 0.6, 0.3);
        // Index -1 stands for the capture itself, so an image ring needs no user picture here.
        doc.framing.bgInset2Image = -1;
        doc.framing.bgInset2Blur = 6;
        doc.framing.bgFrame = c.frame;
        ShadowSpec drop;
        drop.opacity = 0.6;
        drop.blur = 10;
        drop.offsetY = 8;
        doc.framing.bgShadowSpecs = {drop};
        if (backdropRow) {
            // The backdrop index restarts after the cards: n = 10 takes backdrops[2], the
            // wallpaper with picture 1 and no blur.
            const Backdrop &b = backdrops[n - std::size(cards)];
            doc.framing.bgKind = b.kind;
            doc.framing.bgWallpaper = b.wallpaper;
            doc.framing.bgBlur = b.blur;
            doc.framing.bgBrightness = b.brightness;
            doc.framing.bgInset2Image = 1;
            doc.framing.bgInset2Blur = 4;
        }
        CanvasViewState view;
        RenderCaches caches;
        // Only index 1 has a picture. Both lookups below go through this one, so sharp and blurred
        // uses get the same pixels. They hold references to locals, so these caches must not draw
        // beyond this pass.
        const auto source = [&](std::int64_t index) -> std::optional<QImage> {
            return index == 1 ? std::optional(picture) : std::nullopt;
        };
        caches.cardImages.sources = {[&](std::int64_t index, double &scale) {
                                         scale = 1;
                                         return source(index);
                                     },
                                     source};
        const BGLayout lay = doc.layout();
        QImage tile(lay.canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the transparent backdrop would let them show
        // through.
        tile.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the tile is read and copied.
            QPainter p(&tile);
            CanvasRenderer(doc, view, caches, PainterSet::builtIn())
                .draw(p, CanvasRenderer::Options{true, 1, {}});
        }
        // The expected colour is exact, so a ring, frame, blur or brightness change that reached
        // the screenshot would fail here.
        EXPECT_EQ(tile.pixel(lay.image.center().toPoint()), qRgb(30, 34, 44)) << i;
        // The whole canvas is stretched to 400 x 400 whatever its proportions, leaving 20 pixels
        // of white between cells.
        QPainter(&sheet).drawImage(QRectF((i % 4) * 420, (i / 4) * 420, 400, 400), tile,
                                   QRectF(QPointF(0, 0), lay.canvas));
        ++i;
    }
    if (const char *out = std::getenv("CARD_SHEET_PNG")) {
        EXPECT_TRUE(sheet.save(out));
    }
}

} // namespace
} // namespace pictavo
