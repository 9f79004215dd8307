/*
 * Draws one contact sheet and checks its parts on the way. A striped picture with fixed noise is
 * the backdrop; the same list of annotations is rendered over it twice, once with smart invert and
 * once with its mode set to 0, and the two results must differ. The picture, whole or cut to an
 * ellipse, then goes through the halftone filter in eight forms, which must succeed and keep the
 * size of their source. The checks run whether or not the sheet is saved.
 */
#include "canvas/painters/HalftoneStylize.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"
#include "document/Annotation.h"

#include "CanvasTestSupport.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cstdint>

namespace pictavo {
namespace {

// A photograph-like picture: a sky-to-ground gradient with fine noise, crossed by wide diagonal
// stripes of black, white, red and deep blue.
QImage stripedPhoto(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A fixed seed keeps the noise the same on every run. The generator relies on unsigned
    // wrap-around at 32 bits, and its top four bits give 0 to 15, so the noise runs from -8 to 7.
    // One value goes to all three channels, which changes brightness rather than hue.
    std::uint32_t state = 7;
    const QRgb bands[] = {qRgb(12, 12, 14), qRgb(245, 245, 240), qRgb(200, 35, 30),
                          qRgb(20, 40, 120)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 28) - 8;
            // Bands are 45 pixels wide along x + y and repeat after 360. Odd bands take a fixed
            // colour, even ones the gradient: at x + y = 150, 150 / 45 = 3, which is odd, so
            // bands[1], the near-white, is used.
            const int band = ((x + y) / 45) % 8;
            QRgb c = band % 2 ? bands[band / 2]
                              : qRgb(120 + y * 100 / h, 160 + x * 60 / w, 210 - y * 90 / h);
            image.setPixel(x, y,
                           qRgb(std::clamp(qRed(c) + noise, 0, 255),
                                std::clamp(qGreen(c) + noise, 0, 255),
                                std::clamp(qBlue(c) + noise, 0, 255)));
        }
    return image;
}

SmartInvert inverting(std::int64_t mode, std::int64_t style) {
    SmartInvert si;
    si.mode = mode;
    si.invertStyle = style;
    si.sensitivity = 60;
    return si;
}

Annotation text(QPointF at, const QString &s, Color c, std::int64_t mode, std::int64_t style) {
    Annotation a(Tool::text, at, at, c);
    a.text = s;
    a.fontSize = 34;
    a.smartInvert = inverting(mode, style);
    return a;
}

// Fill and stroke share one colour, so both roles start from the same contrast with the backdrop.
Annotation shape(Tool tool, QRectF r, Color c, std::int64_t mode, std::int64_t style) {
    Annotation a(tool, r.topLeft(), r.bottomRight(), c);
    a.filled = true;
    a.fillColor = c;
    a.lineWidth = 6;
    a.smartInvert = inverting(mode, style);
    return a;
}

QImage render(const QImage &photo, const std::vector<Annotation> &annotations) {
    CanvasDocument doc(CapturedImage{photo, QSizeF(photo.size()), false});
    doc.framing = test::bareFraming();
    doc.setAnnotations(annotations);
    const CanvasViewState view;
    return FlattenedRender::renderFlattenedImage(doc, view, PainterSet::builtIn(), 2)
        .value_or(QImage());
}

// Smart-invert texts and shapes over the striped picture beside the same annotations plainly
// (two of them halftone-stylized), and the halftone forms of the picture; written to
// PICTAVO_INVERT_SHEET when that names a path so a person can look at it.
TEST(SmartInvertSheet, InvertedAnnotationsAndHalftoneForms) {
    const QImage photo = stripedPhoto(420, 260);
    Annotation ringed = text({20, 150}, QStringLiteral("Ring 反転"), Color::rgba(1, 1, 1), 1, 1);
    ringed.outlineWidth = 4;
    ringed.outlineColor = Color::rgba(0, 0, 0);
    Annotation stroked =
        shape(Tool::star, {300, 140, 100, 100}, Color::rgba(0.05, 0.05, 0.05), 1, 1);
    stroked.filled = false;
    std::vector<Annotation> inverted = {
        text({20, 10}, QStringLiteral("Black auto flip"), Color::rgba(0.05, 0.05, 0.05), 1, 1),
        text({20, 60}, QStringLiteral("Red always B/W"), Color::rgba(0.8, 0.14, 0.12), 2, 3),
        text({20, 105}, QStringLiteral("Blue difference"), Color::rgba(0.08, 0.16, 0.47), 1, 0),
        ringed,
        shape(Tool::rect, {300, 15, 100, 50}, Color::rgba(0.05, 0.05, 0.05), 1, 1),
        shape(Tool::ellipse, {290, 75, 120, 55}, Color::rgba(0.96, 0.96, 0.94), 2, 2),
        stroked,
        shape(Tool::heart, {200, 190, 70, 60}, Color::rgba(0.8, 0.14, 0.12), 1, 1),
    };
    // Index 5 is the ellipse, the one entry with style 2, which paints this fixed colour. The
    // indices here and below (1 the red text, 7 the heart) follow the order of the list, so
    // inserting an entry means adjusting them.
    inverted[5].smartInvert.fixedColor = Color::rgba(1, 0.8, 0);
    std::vector<Annotation> plain = inverted;
    for (Annotation &a : plain)
        a.smartInvert.mode = 0;
    plain[1].halftoneOn = plain[7].halftoneOn = true; // the stylized forms of a text and a shape
    plain[1].halftoneDotSize = plain[7].halftoneDotSize = 5;
    const QImage a = render(photo, inverted), b = render(photo, plain);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(b.isNull());
    EXPECT_NE(a, b);

    // A source with transparent surroundings for the last two forms, which pass mask = true. The
    // painter's own block ends the painting before the filter reads the image.
    QImage disc(photo.size(), QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    {
        QPainter p(&disc);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addEllipse(QRectF(60, 20, 300, 220));
        p.setClipPath(clip);
        p.drawImage(0, 0, photo);
    }
    struct Form {
        std::int64_t style, colorMode, fade;
        bool mono, mask;
        std::optional<QColor> fg, bg;
        const QImage *source;
    };
    const Form forms[] = {
        {0, 1, 0, false, false, {}, {}, &photo},
        {1, 1, 0, false, false, {}, {}, &photo},
        {2, 1, 0, false, false, {}, {}, &photo},
        {3, 1, 0, false, false, {}, {}, &photo},
        {4, 0, 0, false, false, {}, {}, &photo},
        {0, 1, 0, false, false, QColor(20, 30, 110), QColor(250, 235, 200), &photo},
        {0, 0, 1, true, true, {}, {}, &disc},
        {0, 1, 2, false, true, {}, {}, &disc},
    };
    const int tw = 420, th = 260;
    // The width holds four columns of 420 and five gaps of 10, 1730 in all. The two renders fill
    // 840 × 520 each at the top, and two rows of forms start at y = 550, 270 apart. Form 5 lands
    // in column 1 of row 1, at (440, 820).
    QImage sheet(4 * tw + 50, 2 * th + 30 + 2 * (th + 10) + 10,
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(200, 200, 200));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(10, 10, 2 * tw, 2 * th), a);
    p.drawImage(QRectF(2 * tw + 30, 10, 2 * tw, 2 * th), b);
    int i = 0;
    // Dot size and angles are the same for all forms, so the cells differ only by what the table
    // lists.
    for (const Form &f : forms) {
        HalftoneSettings s;
        s.style = f.style;
        s.colorMode = f.colorMode;
        s.dotSize = 9;
        s.angle = 20;
        s.fade = f.fade;
        s.fadeAngle = 30;
        s.fg = f.fg;
        s.bg = f.bg;
        const auto out = applyHalftoneFilter(*f.source, s, f.mask, f.mono);
        ASSERT_TRUE(out) << i;
        EXPECT_EQ(out->size(), f.source->size()) << i;
        p.drawImage(QPointF(10 + (i % 4) * (tw + 10), 2 * th + 30 + (i / 4) * (th + 10)), *out);
        ++i;
    }
    // Painting has to end before the sheet is saved.
    p.end();
    if (const char *path = std::getenv("PICTAVO_INVERT_SHEET")) {
        EXPECT_TRUE(sheet.save(path));
    }
}

} // namespace
} // namespace pictavo
