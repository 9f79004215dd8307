#include "MattingTestSupport.h"

#include "media/MattingStore.h"
#include "platform/ModelRunner.h"

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace pictavo;
using namespace pictavo::mattingtest;

namespace {

// A red disc on a soft grey gradient with light noise (the subject the tiny model sees).
QImage mattingDiscPicture(int w, int h, QPointF centre, double radius) {
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator noise(7);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int g = 110 + 60 * x / std::max(1, w - 1) + int(noise.bounded(9)) - 4;
            row[x] = qRgb(g, g, g);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 30, 40));
    p.drawEllipse(centre, radius, radius);
    return image;
}

} // namespace

TEST(MattingComposite, MaskValuesAndTheCutOut) {
    struct ByteCase {
        float v;
        unsigned char byte;
    };
    for (const ByteCase c : {ByteCase{1.5f, 255},
                             {std::numeric_limits<float>::quiet_NaN(), 255},
                             {-0.2f, 0},
                             {0.5f, 128},
                             {1.0f, 255},
                             {0.0f, 0},
                             {0.998f, 254}})
        EXPECT_EQ(MattingStore::maskByte(c.v), c.byte) << c.v;

    struct CutCase {
        QRgb pixel; // premultiplied ARGB
        int mask;
        bool invert;
        QRgb expected;
    };
    const CutCase cases[] = {
        {qRgba(200, 200, 200, 255), 128, false, qRgba(100, 100, 100, 128)},
        {qRgba(10, 20, 30, 255), 255, true, qRgba(0, 0, 0, 0)},
        {qRgba(10, 20, 30, 255), 0, true, qRgba(10, 20, 30, 255)},
        {qRgba(10, 20, 30, 200), 255, false, qRgba(10, 20, 30, 200)},
        {qRgba(10, 20, 30, 255), 0, false, qRgba(0, 0, 0, 0)},
    };
    for (const CutCase &c : cases) {
        QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(c.pixel);
        QImage mask(3, 2, QImage::Format_Grayscale8);
        mask.fill(c.mask);
        const auto cut = MattingStore::composite(image, mask, c.invert);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->format(), QImage::Format_RGBA8888_Premultiplied);
        const QImage back = cut->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(back.pixel(1, 1), c.expected) << c.mask << " invert " << c.invert;
    }
}

TEST(MattingComposite, ASmallMaskCutsAFullSizePicture) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.fill(qRgb(90, 120, 150));
    QImage mask(320, 320, QImage::Format_Grayscale8);
    mask.fill(0);
    for (int y = 0; y < 320; ++y)
        std::fill_n(mask.scanLine(y), 160, uchar(255)); // left half opaque
    const auto cut = MattingStore::composite(image, mask, false);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(1920, 1080));
    EXPECT_EQ(qAlpha(cut->pixel(100, 500)), 255);
    EXPECT_EQ(qAlpha(cut->pixel(1800, 500)), 0);
}

TEST(MattingInference, OurMaskEqualsOpenCVPythonOnTheSameModelAndPicture) {
    const fs::path folder = test::tempHome() / "mask-compare";
    fs::create_directories(folder);
    const QImage picture = mattingDiscPicture(500, 300, {320, 140}, 90);
    ASSERT_TRUE(picture.save(QString::fromStdString((folder / "picture.png").string())));
    std::string error;
    const auto runner = ModelRunner::load(tinyModel(), ModelRunner::Target::cpu, 320, &error);
    ASSERT_TRUE(runner) << error;
    EXPECT_EQ(runner->outputNames(), (std::vector<std::string>{"activation_out"}));
    const ModelRunner::Mask ours = runner->run(picture, "activation_out", &error);
    ASSERT_EQ(ours.width, 320) << error;
    ASSERT_EQ(ours.height, 320);
    std::string output;
    ASSERT_EQ(runPython({QString::fromStdString((fixtures() / "opencv_mask.py").string()),
                         QString::fromStdString(tinyModel().string()), "320", "activation_out",
                         QString::fromStdString((folder / "picture.png").string()),
                         QString::fromStdString((folder / "mask.png").string())},
                        &output),
              0)
        << output;
    const QImage theirs(QString::fromStdString((folder / "mask.png").string()));
    ASSERT_EQ(theirs.size(), QSize(320, 320));
    const QImage grey = theirs.convertToFormat(QImage::Format_Grayscale8);
    int worst = 0, high = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) {
            const int a =
                MattingStore::maskByte(ours.values[std::size_t(y) * 320 + std::size_t(x)]);
            worst = std::max(worst, std::abs(a - int(grey.constScanLine(y)[x])));
            high += a > 200;
        }
    EXPECT_LE(worst, 1);
    EXPECT_GT(high, 1000); // the disc is in the mask: the comparison is not of two blank masks
}

TEST(MattingInference, ApplyMattingCutsWithACachedModelOnly) {
    resetMattingState();
    const QImage picture = mattingDiscPicture(1920, 1080, {1200, 500}, 300);
    EXPECT_FALSE(MattingStore::applyMatting(picture, "vision", false));
    EXPECT_FALSE(MattingStore::applyMatting(picture, "u2net", false)); // not downloaded
    writeBytes(*MattingStore::cacheDir() / "u2net.onnx", fileBytes(tinyModel()));
    const auto cut = MattingStore::applyMatting(picture, "u2net", false);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(1920, 1080));
    EXPECT_GE(qAlpha(cut->pixel(1200, 500)), 250); // the disc stays
    EXPECT_LE(qAlpha(cut->pixel(100, 900)), 20);   // the grey goes
    const auto inverted = MattingStore::applyMatting(picture, "u2net", true);
    ASSERT_TRUE(inverted);
    EXPECT_LE(qAlpha(inverted->pixel(1200, 500)), 5);
    EXPECT_GE(qAlpha(inverted->pixel(100, 900)), 235);
    resetMattingState();
}
