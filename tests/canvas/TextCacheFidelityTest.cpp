// A text blitted from the raster cache looks like the same text painted directly: same place,
// same size, same layers, at the scales and turns the canvas draws at.
#include "canvas/painters/TextPainter.h"
#include "canvas/painters/TextRasterCache.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

const CanvasDocument &doc() {
    static const CanvasDocument d(CapturedImage{QImage(), QSizeF(400, 300), true});
    return d;
}

QImage draw(const Annotation &a, const QTransform &t, TextRasterCache *cache) {
    QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(t);
    if (cache)
        EXPECT_TRUE(TextPainter::drawTextFromCache(p, a, 0, &doc(), *cache));
    else
        TextPainter::drawTextDirect(p, a, 1, 0, &doc());
    return image;
}

// The ink of a picture on white: its mass (darkness summed over the channels) and the centre of
// that mass, in device pixels.
struct Ink {
    double mass = 0;
    QPointF centre;
};

Ink inkOf(const QImage &image) {
    Ink ink;
    double sx = 0, sy = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            const double w = 765 - qRed(c) - qGreen(c) - qBlue(c);
            ink.mass += w;
            sx += w * x;
            sy += w * y;
        }
    if (ink.mass > 0)
        ink.centre = QPointF(sx / ink.mass, sy / ink.mass);
    return ink;
}

TEST(TextRasterCache, BlitMatchesTheDirectPaint) {
    struct Case {
        const char *name;
        QTransform transform;
        void (*style)(Annotation &);
    };
    QTransform turned;
    turned.translate(250, 20);
    turned.scale(2, 2);
    turned.rotate(30);
    const Case cases[] = {
        {"plain at 2x", QTransform::fromScale(2, 2), [](Annotation &) {}},
        {"at 1.5x", QTransform::fromScale(1.5, 1.5), [](Annotation &) {}},
        {"turned 30 degrees", turned, [](Annotation &) {}},
        {"outlined, underlined, in a box", QTransform::fromScale(2, 2),
         [](Annotation &a) {
             a.outlineWidth = 3;
             a.outlineColor = Color::rgba(0.9, 0.2, 0.1, 1);
             a.textUnderline = 2;
             a.filled = true;
             a.fillColor = Color::rgba(0.95, 0.9, 0.5, 1);
         }},
        {"legacy shadow", QTransform::fromScale(2, 2),
         [](Annotation &a) { a.hasTextShadow = true; }},
    };
    for (const Case &c : cases) {
        Annotation a(Tool::text, {20.3, 30.6}, {20.3, 30.6}, Color::rgba(0.1, 0.1, 0.3, 1));
        a.text = QStringLiteral("Cached text\nsecond line");
        a.fontSize = 26;
        c.style(a);
        TextRasterCache cache;
        const QImage direct = draw(a, c.transform, nullptr);
        const QImage filled = draw(a, c.transform, &cache); // the miss paints and stores
        const QImage blitted = draw(a, c.transform, &cache);
        ASSERT_EQ(cache.hits(), 1u) << c.name;
        const Ink reference = inkOf(direct);
        ASSERT_GT(reference.mass, 765 * 500) << c.name;
        for (const QImage *cached : {&filled, &blitted}) {
            // The blit keeps the ink and its place: an unturned blit lands on whole device
            // pixels (up to half a pixel off), a turned one is resampled. A shift by half a
            // point, a wrong scale or a missing layer moves far more.
            const Ink ink = inkOf(*cached);
            EXPECT_NEAR(ink.mass, reference.mass, 0.02 * reference.mass) << c.name;
            EXPECT_NEAR(ink.centre.x(), reference.centre.x(), 0.6) << c.name;
            EXPECT_NEAR(ink.centre.y(), reference.centre.y(), 0.6) << c.name;
        }
    }
}

} // namespace
} // namespace pictavo
