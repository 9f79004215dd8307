// The card crop over the control server, in pixels: what the card shows of the capture after
// `bgCrop` (the crop tool's exit with `tool`, the four sides without) equals ImageMagick's crop
// of the same capture.
#include "DispatcherFixture.h"

#include "canvas/card/CardImages.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// The fixed seed gives the same picture on each run. Random neighbouring pixels make even a shift
// by one pixel show up, and full opacity keeps the colours exact when the premultiplied format is
// converted.
QImage noise(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, 0xff000000u | (random.generate() & 0xffffffu));
    return image;
}

// ImageMagick's crop of `input` to `geometry` (WxH+X+Y), read back.
QImage magickCrop(const QImage &input, const QString &geometry) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in.png"), out = dir.filePath("out.png");
    EXPECT_TRUE(input.save(in, "PNG"));
    QProcess convert;
    // Needs ImageMagick's convert on the search path. +repage drops the offset that the crop would
    // otherwise leave in the file. If the tool fails, the returned image does not have the
    // expected size and the caller's size check stops the comparison.
    convert.start("convert", {in, "-crop", geometry, "+repage", out});
    EXPECT_TRUE(convert.waitForFinished(60000));
    EXPECT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    return QImage(out).convertToFormat(QImage::Format_ARGB32);
}

class BgCropPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The size in points equals the size in pixels, so a fraction of a side is the same
        // fraction of the pixels.
        editor =
            &host.openCapture("/work/docs/noise.png", CapturedImage(pixels, QSizeF(pixels.size())));
        dispatcher.emplace(host, log, dates, [](const json &, const std::string &) {
            return json{{"ok", true}};
        });
    }
    // Reads the picture the card is drawn from, without padding or annotations, in the same format
    // that magickCrop returns, so that pixels compare directly.
    QImage cardPicture() {
        CanvasView &view = editor->view;
        return view.cardImages()
            .effectiveImageBase(view.document(), view.viewState())
            .convertToFormat(QImage::Format_ARGB32);
    }
    QImage pixels = noise(240, 160);
    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    std::optional<Dispatcher> dispatcher;
};

TEST_F(BgCropPixelsTest, TheCroppedCardEqualsImageMagicksCropOfTheCapture) {
    struct Case {
        json request;
        const char *geometry;
    };
    // For a 240 x 160 capture, left 0.25 cuts 60 columns and leaves 180. Left 2 is held to 0.9,
    // which cuts 216 and leaves 24. In the third case the sides leave 240 * (1 - 0.75) = 60 by 160
    // * (1 - 0.375) = 100.
    const Case cases[] = {
        // The crop tool's exit keeps the left crop only, whatever else is sent.
        {{{"tool", true}, {"left", 0.25}, {"top", 0.5}, {"right", 0.5}}, "180x160+60+0"},
        {{{"tool", true}, {"left", 2}}, "24x160+216+0"},
        {{{"top", 0.25}, {"bottom", 0.125}, {"left", 0.5}, {"right", 0.25}}, "60x100+120+40"},
        {{{"left", 0}}, "240x160+0+0"},
    };
    // The cases run on the same card, yet each geometry refers to the whole capture: a crop
    // replaces the one before it. The last case brings the full picture back, so sides left out
    // count as 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.dump());
        json request = c.request;
        request["cmd"] = "bgCrop";
        const json reply = dispatcher->handle(request.dump());
        ASSERT_EQ(reply["ok"], true) << reply.dump();
        EXPECT_TRUE(reply.contains("canvasW") && reply.contains("canvasH"));
        const QImage ours = cardPicture(), theirs = magickCrop(pixels, c.geometry);
        // The sizes have to agree first, because the loop reads both images at the same
        // coordinates.
        ASSERT_EQ(ours.size(), theirs.size());
        // The match must be exact; the worst difference only helps to tell a rounding error from a
        // shifted picture when the test fails.
        int differing = 0, worst = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                if (a == b)
                    continue;
                ++differing;
                worst =
                    std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_EQ(differing, 0) << "worst channel difference " << worst << " format "
                                << ours.format();
    }
}

} // namespace
} // namespace pictavo
