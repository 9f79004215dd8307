/*
 * Compares an image drawn in row bands with the same image drawn in one call, pixel for pixel.
 * Each case is painted twice from the same background at two device pixel ratios, with painter
 * state that differs only in whether the draw goes through drawInRowBands. A counter in the draw
 * callback shows whether the work was really split, since equal pixels alone would not tell.
 */
#include "imaging/RowBandDraw.h"

#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Fixed seeds give both paints the same input. Colour channels are drawn from 0 to a, because
// premultiplied pixels may not exceed their alpha.
QImage noise(QSize size, quint32 seed) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int a = random.bounded(256);
            line[x] = qRgba(random.bounded(a + 1), random.bounded(a + 1), random.bounded(a + 1), a);
        }
    }
    return image;
}

struct BandCase {
    const char *name;
    QTransform transform;
    QRegion clip; // empty: none
    QPainter::CompositionMode mode;
    double opacity;
    bool inBands; // whether the draw is split at all
};

} // namespace

// An image drawn band by band gives the pixels of one draw of it: scaled and smoothed, through
// a clip of several rectangles, erasing, translucent, and on a device with its own pixel ratio.
TEST(RowBandDraw, BandsGiveThePixelsOfOneDraw) {
    // Rows 65 to 90 and 230 to 250 lie between the rectangles. Scaled by 2 the target spans y 4 to
    // 304 and meets all three at ratio 1.
    QRegion pieces = QRegion(10, 5, 150, 60) + QRegion(40, 90, 200, 140) + QRegion(0, 250, 90, 60);
    const BandCase cases[] = {
        {"plain, several clip rectangles", QTransform::fromTranslate(7, 3), pieces,
         QPainter::CompositionMode_SourceOver, 1, true},
        {"scaled by 2", QTransform::fromScale(2, 2), pieces, QPainter::CompositionMode_SourceOver,
         1, true},
        {"scaled by 1.37, translucent", QTransform::fromScale(1.37, 1.37).translate(2.5, 1.25),
         QRegion(5, 5, 200, 280), QPainter::CompositionMode_SourceOver, 0.6, true},
        {"erasing, no clip", QTransform(), QRegion(), QPainter::CompositionMode_DestinationOut, 1,
         true},
        {"turned", QTransform().translate(120, 20).rotate(17), pieces,
         QPainter::CompositionMode_SourceOver, 1, false},
    };
    const QImage picture = noise({140, 150}, 7);
    const QImage under = noise({260, 320}, 11);
    for (const double ratio : {1.0, 2.0}) {
        for (const BandCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at ratio " + std::to_string(ratio));
            int calls = 0;
            const auto paint = [&](bool banded) {
                // The copy detaches when changed, so under stays intact for the next paint.
                QImage out = under;
                out.setDevicePixelRatio(ratio);
                QPainter p(&out);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.setRenderHint(QPainter::Antialiasing);
                // Setting an empty region would clip everything away. The clip also goes in before
                // the transform, so it is not scaled or turned with the image.
                if (!c.clip.isEmpty())
                    p.setClipRegion(c.clip);
                p.setTransform(c.transform);
                p.setCompositionMode(c.mode);
                p.setOpacity(c.opacity);
                const QRectF target(4, 2, 140, 150);
                if (banded)
                    drawInRowBands(p, target, [&] {
                        ++calls;
                        // Draws the whole target on every call. The noise is translucent, so a row
                        // blended by two bands would differ from the single draw.
                        p.drawImage(target, picture);
                    });
                else
                    p.drawImage(target, picture);
                return out;
            };
            const QImage once = paint(false);
            // Guards against a case where nothing is drawn, which would make the comparison below
            // pass trivially.
            ASSERT_NE(once, under);
            EXPECT_EQ(paint(true), once);
            // Read after the banded paint, as the single draw leaves calls at 0. The turned case
            // must come through in one call.
            EXPECT_EQ(calls > 1, c.inBands) << calls;
        }
    }
}
