/*
 * Checks cropping, turning and mirroring of a captured card, both its pixels and the annotations
 * drawn on it. The croppedCapture and transformedCapture calls return a new capture or nothing,
 * while applyCrop and transformCard pass theirs to callbacks. Pixels are compared with what
 * ImageMagick makes of the same input, so its convert and compare programs must be on the path.
 * Marks are checked by looking up the pixel they were placed on in the resulting image.
 */
#include "canvas/interaction/CardTransforms.h"

#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace pictavo {
namespace {

using O = CardTransforms::Orientation;

// Noise, so that any misplaced pixel shows in the comparison.
QImage noise(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    QRandomGenerator rng(43);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | (rng.generate() & 0xffffffu));
    return image;
}

Annotation box(Tool tool, QRectF r) {
    return Annotation(tool, r.topLeft(), r.bottomRight(), Color::rgba(1, 0, 0));
}

// Runs ImageMagick's convert on `input` with `args` and compares its result with `ours`; the
// number of differing pixels (compare -metric AE).
long magickDifference(const QImage &input, const QStringList &args, const QByteArray &ours) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), theirs = dir.filePath("theirs.png"),
                  mine = dir.filePath("ours.png");
    EXPECT_TRUE(input.save(in, "PNG"));
    QFile f(mine);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The PNG bytes are written as they came, so the comparison covers the encoding as well as the
    // transform. Closing the file flushes it before compare opens it.
    f.write(ours);
    f.close();
    QProcess convert;
    convert.start("convert", QStringList{in} + args + QStringList{theirs});
    EXPECT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QProcess compare;
    compare.start("compare", {"-metric", "AE", mine, theirs, dir.filePath("diff.png")});
    EXPECT_TRUE(compare.waitForFinished(60000));
    // compare prints its metric on standard error, and exits with 1 when images merely differ, so
    // the printed count decides. Only the first word is parsed, in case more follows the number.
    const QString out = QString::fromUtf8(compare.readAllStandardError()).trimmed();
    bool ok = false;
    const long n = out.split(' ').first().toLong(&ok);
    EXPECT_TRUE(ok) << out.toStdString();
    // A count that could not be read becomes -1, which can't pass for zero differences.
    return ok ? n : -1;
}

class CardTransformsTest : public ::testing::Test {
protected:
    // Members are built in this order: the document needs the pixels and the transforms need the
    // document. Tests later assign a new value to doc, and transforms must work on that new
    // content.
    QImage pixels = noise(1200, 800);
    CanvasDocument doc{CapturedImage(pixels, QSizeF(1200, 800))};
    CardTransforms transforms{doc};
    std::vector<CapturedImage> handed;
    std::vector<QString> toasts;

    void SetUp() override {
        transforms.onReplaceCapture = [this](const CapturedImage &c) { handed.push_back(c); };
        transforms.showToast = [this](const QString &t) { toasts.push_back(t); };
    }
};

TEST_F(CardTransformsTest, PixelsEqualImageMagick) {
    struct Case {
        const char *name;
        std::function<std::optional<CapturedImage>(CardTransforms &)> run;
        QStringList args;
        QSizeF size;
    };
    // One point is one pixel here, so the crop rectangle in points is also ImageMagick's geometry.
    // Its +repage drops the offset that a crop leaves on the virtual canvas, and the quarter turn
    // swaps the sides to 800 x 1200.
    const std::vector<Case> cases = {
        {"crop",
         [](CardTransforms &t) { return t.croppedCapture(QRectF(130, 70, 500, 333)); },
         {"-crop", "500x333+130+70", "+repage"},
         QSizeF(500, 333)},
        {"turn",
         [](CardTransforms &t) { return t.transformedCapture(O::turnClockwise); },
         {"-rotate", "90"},
         QSizeF(800, 1200)},
        {"mirror",
         [](CardTransforms &t) { return t.transformedCapture(O::mirrorHorizontal); },
         {"-flop"},
         QSizeF(1200, 800)},
        {"upside",
         [](CardTransforms &t) { return t.transformedCapture(O::mirrorVertical); },
         {"-flip"},
         QSizeF(1200, 800)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CapturedImage> out = c.run(transforms);
        ASSERT_TRUE(out && out->editable);
        EXPECT_EQ(out->pointSize, c.size);
        EXPECT_EQ(out->editable->basePointWidth, c.size.width());
        EXPECT_EQ(out->editable->basePointHeight, c.size.height());
        EXPECT_EQ(magickDifference(pixels, c.args, out->editable->baseImagePNG), 0);
    }
}

// A mark over one pixel stays over that pixel, whatever the card does.
TEST_F(CardTransformsTest, MarksStayOnTheirPixel) {
    const QPoint target(900, 100);
    pixels.setPixel(target, 0xffff0000u);
    // QImage copies detach on writing, so the document made in the fixture still has the plain
    // noise; it has to be rebuilt to contain the red pixel.
    doc = CanvasDocument(CapturedImage(pixels, QSizeF(1200, 800)));
    Annotation rect = box(Tool::rect, QRectF(880, 95, 41, 11)); // wide, centred on the pixel
    rect.rotation = 0.3;
    Annotation pencil = box(Tool::pencil, QRectF(890, 90, 20, 20));
    // The second point is the middle of the target pixel, as is the rectangle's centre: 880 + 41 /
    // 2 = 900.5 and 95 + 11 / 2 = 100.5. Half-pixel positions keep the floor below unambiguous
    // after a mirror.
    pencil.points = {QPointF(880, 90), QPointF(900.5, 100.5)};
    doc.setAnnotations({rect, pencil});

    const std::vector<std::pair<const char *, std::function<std::optional<CapturedImage>()>>> runs =
        {
            {"crop", [&] { return transforms.croppedCapture(QRectF(850, 60, 200, 100)); }},
            {"turn", [&] { return transforms.transformedCapture(O::turnClockwise); }},
            {"mirror", [&] { return transforms.transformedCapture(O::mirrorHorizontal); }},
            {"upside", [&] { return transforms.transformedCapture(O::mirrorVertical); }},
        };
    for (const auto &[name, run] : runs) {
        SCOPED_TRACE(name);
        const std::optional<CapturedImage> out = run();
        ASSERT_TRUE(out && out->editable);
        const QImage image = QImage::fromData(out->editable->baseImagePNG);
        const Annotation &r = out->editable->annotations[0];
        // Averaging the corners works even if a transform swaps start and end. Cropping at (850,
        // 60) moves the centre to (50.5, 40.5), pixel (50, 40); the horizontal mirror takes x to
        // 1200 - 900.5 = 299.5, pixel 299.
        const QPointF centre = (r.start + r.end) / 2;
        EXPECT_EQ(image.pixel(int(std::floor(centre.x())), int(std::floor(centre.y()))),
                  0xffff0000u);
        const QPointF tip = out->editable->annotations[1].points[1];
        EXPECT_EQ(image.pixel(int(std::floor(tip.x())), int(std::floor(tip.y()))), 0xffff0000u);
    }
    // The wide mark turns with the image: a quarter turn adds a quarter to its own turn, a
    // mirror reverses it and flips the drawing.
    const Annotation turned =
        transforms.transformedCapture(O::turnClockwise)->editable->annotations[0];
    EXPECT_NEAR(turned.rotation, 0.3 + std::numbers::pi / 2, 1e-9);
    // The box keeps its own width of 41. Swapping its sides as well as adding the quarter turn
    // would turn the mark twice.
    EXPECT_NEAR(std::abs(turned.end.x() - turned.start.x()), 41, 1e-9);
    const Annotation mirrored =
        transforms.transformedCapture(O::mirrorHorizontal)->editable->annotations[0];
    EXPECT_NEAR(mirrored.rotation, -0.3, 1e-9);
    EXPECT_TRUE(mirrored.flipH);
    EXPECT_FALSE(mirrored.flipV);
}

// A rectangle reaching past the image, or between pixels of a 2x capture, is cut to whole
// pixels inside the image; pixels and point size agree.
TEST(CardCrop, CutToTheImageAndToWholePixels) {
    CanvasDocument doc(CapturedImage(noise(400, 200), QSizeF(200, 100)));
    doc.setAnnotations({box(Tool::rect, QRectF(50, 50, 10, 10))});
    CardTransforms t(doc);
    struct Case {
        QRectF rect;
        QSizeF points;
        QSize pixels;
        QPointF shift;
    };
    // With two pixels per point, edges are cut to the image and then widened to whole pixels. In
    // the last case x runs from 20.6 to 80.6 pixels, which becomes 20 to 81: 61 pixels, or 30.5
    // points, shifted by 10 points.
    const Case cases[] = {
        {QRectF(-20, -10, 70, 40), QSizeF(50, 30), QSize(100, 60), QPointF(0, 0)},
        {QRectF(150, 80, 100, 100), QSizeF(50, 20), QSize(100, 40), QPointF(-150, -80)},
        {QRectF(10.3, 5.2, 30, 20), QSizeF(30.5, 20.5), QSize(61, 41), QPointF(-10, -5)},
    };
    for (const Case &c : cases) {
        const std::optional<CapturedImage> out = t.croppedCapture(c.rect);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->pointSize, c.points);
        EXPECT_EQ(out->cgImage.size(), c.pixels);
        EXPECT_EQ(QImage::fromData(out->editable->baseImagePNG).size(), c.pixels);
        // In the second case the mark ends up at (-100, -30), outside the crop, and is still kept.
        EXPECT_EQ(out->editable->annotations[0].start, QPointF(50, 50) + c.shift);
    }
    // A rectangle wholly outside the image, one without width and one with NaN all give no
    // capture.
    EXPECT_FALSE(t.croppedCapture(QRectF(300, 10, 20, 20)));
    EXPECT_FALSE(t.croppedCapture(QRectF(10, 10, 0, 20)));
    EXPECT_FALSE(t.croppedCapture(QRectF(std::nan(""), 10, 20, 20)));
}

TEST_F(CardTransformsTest, PayloadCarriesTheDocumentButNotTheOldOriginal) {
    EditablePayload loaded;
    loaded.baseImageOriginalPNG = QByteArray("old pixels");
    loaded.bgCanvasW = 1500;
    loaded.bgCanvasH = 900;
    doc = CanvasDocument(CapturedImage(pixels, QSizeF(1200, 800), loaded, std::nullopt, false));
    // Padding and counter starts are changed after loading, so the result must take them from the
    // document and not from the payload it was loaded with.
    doc.framing.bgPadding = 17;
    doc.counterStartNumbers = {4, 1, 1};
    const std::optional<CapturedImage> turned = transforms.transformedCapture(O::turnClockwise);
    ASSERT_TRUE(turned);
    EXPECT_FALSE(turned->editable->baseImageOriginalPNG);
    EXPECT_EQ(turned->editable->bgPadding, 17);
    EXPECT_EQ(turned->editable->counterStartNumbers, (std::vector<std::int64_t>{4, 1, 1}));
    EXPECT_EQ(turned->editable->bgCanvasW, 0); // the canvas follows the turned card again
    EXPECT_FALSE(turned->isBlankCanvas);
    EXPECT_FALSE(turned->sourceURL);
}

TEST_F(CardTransformsTest, CommandsHandOverOrToastTheFailure) {
    transforms.applyCrop(QRectF(10, 10, 100, 50));
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].pointSize, QSizeF(100, 50));
    transforms.applyCrop(QRectF(5000, 10, 100, 50));
    EXPECT_EQ(handed.size(), 1u);
    // The list is compared before transformCard runs, so it pins down one success toast and one
    // failure toast for the two crops only.
    EXPECT_EQ(toasts, (std::vector<QString>{QString::fromUtf8("切り抜きました"),
                                            QString::fromUtf8("切り抜きに失敗しました")}));
    transforms.transformCard(O::mirrorVertical);
    EXPECT_EQ(handed.size(), 2u);

    // In video mode the rectangle goes to the video crop, the capture stays.
    std::optional<QRectF> videoCrop;
    transforms.onVideoCrop = [&](const QRectF &r) { videoCrop = r; };
    // A set videoTime is what puts the document in video mode.
    doc.videoTime = 1.5;
    // A drag up and to the left gives negative sizes. The rectangle is normalised before it is
    // passed on: x from 40 - 20 = 20 and y from 30 - 10 = 20, with size 20 x 10.
    transforms.applyCrop(QRectF(40, 30, -20, -10));
    EXPECT_EQ(videoCrop, QRectF(20, 20, 20, 10));
    EXPECT_EQ(handed.size(), 2u);
}

} // namespace
} // namespace pictavo
