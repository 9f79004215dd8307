/*
 * Exercises framing a placed picture: rendering it into a device or window frame as PNG, refitting
 * the object's rectangle to its picture's aspect, and deciding which annotations can take a frame.
 * Rendering is judged from outside, by decoding the PNG and looking at its size and at single
 * pixels. The flat colour of the test pictures tells picture from chrome.
 */
#include "canvas/card/FramedObject.h"
#include "canvas/state/CanvasDocument.h"

#include "CanvasTestSupport.h"
#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace pictavo {
namespace {

QImage picture(int w, int h, QColor c = QColor(200, 30, 30)) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Both a refusal and data that cannot be decoded end as a null image, so a size check on the
// result fails instead of the test crashing.
QImage framed(const QImage &img, FrameStyle style, std::int64_t colour = 0) {
    const auto png = FramedObject::renderFramedObjectPNG(img, style, colour);
    return png ? QImage::fromData(*png, "PNG") : QImage();
}

TEST(FramedObject, FramedPictureSizes) {
    struct Case {
        const char *name;
        QSize in;
        FrameStyle style;
        QSize out;
    };
    // Picture pixels count as points here, so the sizes follow the frame metrics. A device takes
    // its screen height from the picture's width: the Android picture is 650 high, but its screen
    // is 300 x 20 / 9 = 667, and with a border of 9 on both sides the result is 318 x 685.
    const Case cases[] = {
        // A phone screenshot: bezel round(0.035 x 1170) = 41 around a 1170 x 2535 screen.
        {"iphone", {1170, 2532}, FrameStyle::iphone, {1252, 2617}},
        // A window keeps the picture and puts a 26-pixel bar above it.
        {"mac window", {400, 300}, FrameStyle::macWindow, {400, 326}},
        {"windows window", {400, 300}, FrameStyle::winWindow, {400, 326}},
        {"android", {300, 650}, FrameStyle::android, {318, 685}},
        {"ipad", {300, 400}, FrameStyle::ipad, {320, 420}},
        {"macbook", {400, 250}, FrameStyle::macbook, {437, 279}},
        {"imac", {400, 225}, FrameStyle::imac, {416, 317}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(framed(picture(c.in.width(), c.in.height()), c.style).size(), c.out);
    }
}

TEST(FramedObject, NothingToFrame) {
    EXPECT_FALSE(FramedObject::renderFramedObjectPNG(picture(40, 30), FrameStyle::none, 0));
    EXPECT_FALSE(FramedObject::renderFramedObjectPNG(QImage(), FrameStyle::iphone, 0));
    // A panorama in a phone frame would be gigapixels: refused rather than allocated.
    EXPECT_FALSE(FramedObject::renderFramedObjectPNG(picture(9000, 2), FrameStyle::iphone, 0));
}

TEST(FramedObject, PictureFillsTheScreenUnderTheChrome) {
    // A window: the picture exactly below the bar, the bar itself is chrome.
    QImage shot = picture(400, 300);
    // One blue row marks the picture's top edge, so a shift by a single pixel shows. The bar
    // covers rows 0 to 25, which makes row 26 the first of the picture. The temporary painter ends
    // with this statement, before the image is read.
    QPainter(&shot).fillRect(QRect(0, 0, 400, 1), QColor(0, 0, 220));
    const QImage win = framed(shot, FrameStyle::macWindow);
    ASSERT_FALSE(win.isNull());
    EXPECT_EQ(win.pixel(200, 26), qRgb(0, 0, 220)) << "the picture's first row";
    EXPECT_EQ(win.pixel(200, 200), qRgb(200, 30, 30));
    EXPECT_NE(win.pixel(200, 10), qRgb(200, 30, 30)) << "the bar";
    // A phone: the screen is filled, its rounded corners and the bezel are not the picture.
    const QImage phone = framed(picture(300, 650), FrameStyle::iphone);
    // The border is 0.035 x 300 = 10.5, rounded to 11, so the screen starts at (11, 11). The probe
    // at (12, 12) is inside the screen's box but cut off by its rounding, and x = 5 lies within
    // the border.
    ASSERT_EQ(phone.size(), QSize(322, 672));
    EXPECT_EQ(phone.pixel(161, 400), qRgb(200, 30, 30));
    EXPECT_NE(phone.pixel(12, 12), qRgb(200, 30, 30)) << "outside the screen's corner";
    EXPECT_NE(phone.pixel(5, 400), qRgb(200, 30, 30)) << "the bezel";
}

TEST(FramedObject, ColourIndexIsClampedIntoTheDeviceList) {
    const QImage shot = picture(300, 650);
    const QImage first = framed(shot, FrameStyle::iphone, 0);
    const QImage second = framed(shot, FrameStyle::iphone, 1);
    // Index 99 has to match index 2, which ties this test to a list that ends there: adding a
    // finish means raising this number too.
    const QImage last = framed(shot, FrameStyle::iphone, 2);
    EXPECT_NE(first, second) << "finishes differ";
    EXPECT_EQ(framed(shot, FrameStyle::iphone, -4), first);
    EXPECT_EQ(framed(shot, FrameStyle::iphone, 99), last);
    // Frames without finishes ignore the index.
    EXPECT_EQ(framed(shot, FrameStyle::android, 0), framed(shot, FrameStyle::android, 5));
}

// The corners are kept in drawing order, so start may lie below and to the right of end. Passing
// no PNG makes an object without a picture.
Annotation object(QPointF start, QPointF end, std::optional<QByteArray> png) {
    Annotation a(Tool::object, start, end, Color::rgba(1, 1, 1));
    a.imagePNG = std::move(png);
    return a;
}

TEST(FramedObject, FitKeepsCentreAndArea) {
    const QByteArray wide = test::pngBytes(picture(150, 100)); // aspect 1.5
    struct Case {
        const char *name;
        Annotation a;
        std::int64_t index;
        QPointF start, end; // expected
    };
    // Keeping the area means W x H = 90000 and the aspect means W / H = 1.5, so W squared is
    // 135000. Around the centre (150, 150) the rectangle then runs from about (-33.7, 27.5) to
    // (333.7, 272.5).
    const double W = std::sqrt(300 * 300 * 1.5), H = 300 * 300 / W; // 367.4 x 244.9
    // A refitted rectangle is written top left first, whatever way it was drawn. Where nothing is
    // refitted, the stored corners must stay as they were, including their direction.
    const Case cases[] = {
        {"square to 1.5", object({0, 0}, {300, 300}, wide), 0, QPointF(150 - W / 2, 150 - H / 2),
         QPointF(150 + W / 2, 150 + H / 2)},
        {"drawn from the bottom right ends top-left first", object({300, 300}, {0, 0}, wide), 0,
         QPointF(150 - W / 2, 150 - H / 2), QPointF(150 + W / 2, 150 + H / 2)},
        {"already at the aspect: corners kept", object({300, 200}, {0, 0}, wide), 0,
         QPointF(300, 200), QPointF(0, 0)},
        {"too thin", object({0, 0}, {1, 300}, wide), 0, QPointF(0, 0), QPointF(1, 300)},
        {"no picture", object({0, 0}, {300, 300}, std::nullopt), 0, QPointF(0, 0),
         QPointF(300, 300)},
        {"not a picture", object({0, 0}, {300, 300}, QByteArray("not a png")), 0, QPointF(0, 0),
         QPointF(300, 300)},
        {"index out of range", object({0, 0}, {300, 300}, wide), 3, QPointF(0, 0),
         QPointF(300, 300)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new document per case keeps one fit from affecting the next. The capture is just 10 x
        // 10, so the expected corners also show that the fit does not clamp to the picture below.
        CanvasDocument doc(CapturedImage(picture(10, 10), QSizeF(10, 10)));
        doc.setAnnotations({c.a});
        FramedObject::fitObjectRectToImageAspect(doc, c.index);
        const Annotation &got = doc.annotations()[0];
        EXPECT_NEAR(got.start.x(), c.start.x(), 1e-9);
        EXPECT_NEAR(got.start.y(), c.start.y(), 1e-9);
        EXPECT_NEAR(got.end.x(), c.end.x(), 1e-9);
        EXPECT_NEAR(got.end.y(), c.end.y(), 1e-9);
    }
    // Ties the rounded figures in the comment above to the computed ones.
    EXPECT_NEAR(W, 367.4, 0.05);
    EXPECT_NEAR(H, 244.9, 0.05);
}

TEST(FramedObject, WhichAnnotationsTakeAFrame) {
    CanvasDocument doc(CapturedImage(picture(10, 10), QSizeF(10, 10)));
    Annotation kept = object({0, 0}, {10, 10}, std::nullopt);
    // This object has lost its current picture but still holds the unframed original, and that
    // alone is enough to frame it.
    kept.objectFrameOriginalPNG = test::pngBytes(picture(4, 4));
    doc.setAnnotations({object({0, 0}, {10, 10}, test::pngBytes(picture(4, 4))), kept,
                        object({0, 0}, {10, 10}, std::nullopt),
                        Annotation(Tool::rect, {0, 0}, {10, 10}, Color::rgba(1, 0, 0))});
    EXPECT_TRUE(FramedObject::canTakeFrame(doc, 0));
    EXPECT_TRUE(FramedObject::canTakeFrame(doc, 1));
    EXPECT_FALSE(FramedObject::canTakeFrame(doc, 2)) << "an icon object has no picture";
    EXPECT_FALSE(FramedObject::canTakeFrame(doc, 3));
    // Index 4 is one past the end and -1 lies before the start; the index is signed, so both
    // bounds have to be tested before the list is read.
    EXPECT_FALSE(FramedObject::canTakeFrame(doc, 4));
    EXPECT_FALSE(FramedObject::canTakeFrame(doc, -1));
}

} // namespace
} // namespace pictavo
