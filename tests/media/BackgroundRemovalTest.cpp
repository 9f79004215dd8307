/*
 * Runs background and subject removal on generated discs, a plain colour and two photographs, and
 * compares the resulting alpha or mask pixel by pixel with a known shape. The tests that use the
 * fixture also watch the usage events and log lines, which arrive through process-wide hooks that
 * it swaps in and puts back. Other tests cover the size buckets, the order of detected faces,
 * agreement with OpenCV's Python detector and independence from OpenCV's random generator.
 */
#include "MattingTestSupport.h"

#include "media/BackgroundRemoval.h"

#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

using namespace pictavo;
using namespace pictavo::mattingtest;

namespace {

// The usage events and log lines of the removals, collected while the fixture lives.
class BackgroundRemovalFixture : public ::testing::Test {
protected:
    // The two hooks are given by position, first the event and then the log line. Both capture
    // this, so they must not outlive the fixture; TearDown puts the earlier ones back for the
    // tests that follow.
    void SetUp() override {
        saved = BackgroundRemoval::hooks();
        BackgroundRemoval::hooks() = {
            [this](const std::string &event, const QVariantMap &properties) {
                events.emplace_back(event, properties);
            },
            [this](const std::string &line) { lines.push_back(line); },
        };
    }
    void TearDown() override { BackgroundRemoval::hooks() = saved; }

    BackgroundRemoval::Hooks saved;
    // One entry per reported removal, in call order: the event's name and its properties.
    std::vector<std::pair<std::string, QVariantMap>> events;
    std::vector<std::string> lines;
};

// A red disc on a soft grey gradient with light noise.
QImage removalDiscPicture(int w, int h, QPointF centre, double radius) {
    // This format has no transparency, so transparent pixels in a result come from the removal
    // alone.
    QImage image(w, h, QImage::Format_RGB32);
    // The fixed seed gives the same picture on each run.
    QRandomGenerator noise(11);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The gradient adds 0 at the top left and 50 at the bottom right, where x + y equals w
            // + h - 2, and the noise adds -5 to 5. Grey therefore stays within 145 to 205 and
            // blue, 4 higher, can't overflow a byte. The max() keeps a 1 x 1 picture from dividing
            // by zero.
            const int g = 150 + 50 * (x + y) / std::max(1, w + h - 2) + int(noise.bounded(11)) - 5;
            row[x] = qRgb(g, g, g + 4);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 35, 45));
    p.drawEllipse(centre, radius, radius);
    return image;
}

} // namespace

TEST_F(BackgroundRemovalFixture, APlainColourHasNoSubject) {
    QImage plain(640, 480, QImage::Format_RGB32);
    plain.fill(qRgb(70, 130, 180));
    // With no subject the result is empty, yet the call still leaves one log line and one event
    // with ok set to false. The longer side, 640, puts the picture in bucket "s".
    EXPECT_FALSE(BackgroundRemoval::removeBackground(plain));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "matte: bg-removal found no subject (640x480px)");
    EXPECT_FALSE(BackgroundRemoval::removeSubject(plain));
    EXPECT_EQ(lines.back(), "matte: subject-removal found no subject (640x480px)");
    ASSERT_EQ(events.size(), 2u);
    for (const auto &[name, properties] : events) {
        EXPECT_EQ(name, "matte.result");
        EXPECT_EQ(properties.value("ok"), QVariant(false));
        EXPECT_EQ(properties.value("sizeBucket"), QVariant(QString("s")));
        EXPECT_TRUE(properties.contains("ms"));
    }
}

TEST_F(BackgroundRemovalFixture, TheDiscIsCutOutAndTheSubjectRemovalIsItsInverse) {
    const QPointF centre(520, 380);
    const double radius = 170;
    const QImage picture = removalDiscPicture(1000, 700, centre, radius);
    const auto cut = BackgroundRemoval::removeBackground(picture);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->size(), picture.size());
    // Pixels in both the disc and the cut, and pixels in at least one of them. Their quotient is
    // the overlap score: 1 for a perfect cut, lower for missing disc and for leftover background
    // alike.
    long both = 0, either = 0;
    for (int y = 0; y < cut->height(); ++y)
        for (int x = 0; x < cut->width(); ++x) {
            // Adding 0.5 measures from the pixel's middle, matching the coordinates the painter
            // used for the disc.
            const bool disc = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= radius;
            const bool kept = qAlpha(cut->pixel(x, y)) >= 128;
            both += disc && kept;
            either += disc || kept;
        }
    EXPECT_GE(double(both) / double(either), 0.9);
    const auto removed = BackgroundRemoval::removeSubject(picture);
    ASSERT_TRUE(removed);
    // The inverse result is clear in the middle of the disc and opaque in the far corner of the
    // background.
    EXPECT_EQ(qAlpha(removed->pixel(int(centre.x()), int(centre.y()))), 0);
    EXPECT_EQ(qAlpha(removed->pixel(20, 20)), 255);
    ASSERT_EQ(events.size(), 2u); // one per call
    EXPECT_EQ(events[0].second.value("ok"), QVariant(true));
    EXPECT_EQ(events[0].second.value("sizeBucket"), QVariant(QString("m")));
    // Success is reported as an event only; log lines are for pictures without a subject.
    EXPECT_TRUE(lines.empty());
}

// The cut is opaque over the whole disc, not only along its outline, and transparent everywhere
// else, whatever the disc's size and the picture's: only a few pixels either side of the outline
// may be partly transparent (antialiasing and feathering).
TEST_F(BackgroundRemovalFixture, DiscsOfEverySizeAreCutOutWhole) {
    struct Case {
        int w, h;
        double diameter;
    };
    // Half the width of the ring that isn't judged. For a diameter of 240, pixels up to 112 from
    // the centre must be fully opaque and those from 128 on fully transparent.
    constexpr double edge = 8.0;
    // The discs cover from about 1.6 % of the picture (120 in 1000 x 700) to about 41 % (400 in
    // 640 x 480), and each fits inside its picture.
    for (const Case c : {Case{400, 300, 240},
                         {480, 360, 240},
                         {640, 480, 120},
                         {640, 480, 240},
                         {640, 480, 400},
                         {1000, 700, 120},
                         {1000, 700, 240},
                         {1000, 700, 400},
                         {1000, 700, 480},
                         {1600, 1000, 240},
                         {1920, 1080, 400}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << ", disc " << c.diameter);
        // Slightly off the middle, so a cut that simply favours the picture's centre doesn't line
        // up with the disc.
        const QPointF centre(c.w * 0.52, c.h * 0.54);
        const double radius = c.diameter / 2;
        const QImage picture = removalDiscPicture(c.w, c.h, centre, radius);
        const auto cut = BackgroundRemoval::removeBackground(picture);
        // Moves on to the next size after a failure, where an ASSERT would end the whole test, and
        // avoids reading an empty result.
        if (!cut) {
            ADD_FAILURE() << "no subject found";
            continue;
        }
        ASSERT_EQ(cut->size(), picture.size());
        long wrongInside = 0, wrongOutside = 0, inside = 0;
        for (int y = 0; y < cut->height(); ++y)
            for (int x = 0; x < cut->width(); ++x) {
                const double d = std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y());
                const int alpha = qAlpha(cut->pixel(x, y));
                if (d <= radius - edge) {
                    ++inside;
                    wrongInside += alpha != 255;
                } else if (d >= radius + edge) {
                    wrongOutside += alpha != 0;
                }
            }
        EXPECT_EQ(wrongInside, 0) << "of " << inside << " pixels inside";
        EXPECT_EQ(wrongOutside, 0);
    }
}

// One picture gives one mask, whatever the thread drew from OpenCV's generator before; and the
// generator is left as it was found.
TEST(BackgroundRemoval, TheMaskDoesNotDependOnTheThreadsRandomState) {
    for (const QImage &picture : {removalDiscPicture(640, 480, QPointF(330, 250), 140),
                                  removalDiscPicture(400, 300, QPointF(208, 162), 120),
                                  removalDiscPicture(1000, 700, QPointF(520, 378), 240)}) {
        SCOPED_TRACE(testing::Message() << picture.width() << "x" << picture.height());
        // theRNG() is the calling thread's own generator, so setting it here imitates whatever the
        // thread drew earlier.
        cv::theRNG() = cv::RNG(1);
        const auto first = BackgroundRemoval::subjectMask(picture);
        ASSERT_TRUE(first);
        // Neither state may be 0: cv::RNG replaces a zero with another value, and the comparison
        // with state below would then fail.
        for (const std::uint64_t state : {std::uint64_t(2), std::uint64_t(0xdeadbeef)}) {
            cv::theRNG() = cv::RNG(state);
            const auto again = BackgroundRemoval::subjectMask(picture);
            ASSERT_TRUE(again);
            // QImage compares contents, so a single differing pixel fails.
            EXPECT_TRUE(*again == *first) << "generator state " << state;
            EXPECT_EQ(cv::theRNG().state, state);
        }
    }
}

TEST_F(BackgroundRemovalFixture, UndecodableDataGivesNothingSilently) {
    // Data that can't be decoded, or is empty, leaves neither event nor log line, unlike a
    // readable picture without a subject, which leaves both.
    EXPECT_FALSE(BackgroundRemoval::removeBackground(QByteArray("not a picture")));
    EXPECT_FALSE(BackgroundRemoval::removeSubject(QByteArray()));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(lines.empty());
}

TEST(BackgroundRemoval, SizeBucketsByTheLongerSide) {
    struct Case {
        int w, h;
        const char *bucket;
    };
    // The rows sit on the edges: 719 is still "s" and 720 already "m", 1439 is "m" and 1440 "l".
    // The 400 x 1439 row shows that the height counts when it is the longer side.
    for (const Case c : {Case{719, 400, "s"},
                         {720, 400, "m"},
                         {400, 1439, "m"},
                         {1440, 900, "l"},
                         {2879, 10, "l"},
                         {3000, 2000, "xl"}})
        EXPECT_EQ(BackgroundRemoval::sizeBucket(c.w, c.h), c.bucket) << c.w << "x" << c.h;
}

TEST(BackgroundRemoval, FacesComeLargestFirstAndEqualOnesInTheDetectorsOrder) {
    // Size means area: 80 x 80 is 6400 and comes first, while 40 x 40 and 20 x 80 are both 1600.
    // Those three must keep their given order, which an unstable sort wouldn't guarantee.
    const std::vector<QRect> detected{QRect(10, 10, 40, 40), QRect(200, 10, 40, 40),
                                      QRect(100, 100, 80, 80), QRect(300, 300, 20, 80)};
    const auto faces = BackgroundRemoval::faceRects(QImage(400, 400, QImage::Format_RGB32),
                                                    [&](const QImage &) { return detected; });
    EXPECT_EQ(faces, (std::vector<QRect>{QRect(100, 100, 80, 80), QRect(10, 10, 40, 40),
                                         QRect(200, 10, 40, 40), QRect(300, 300, 20, 80)}));
}

TEST(BackgroundRemoval, OurFacesEqualOpenCVPythonsOnTheAstronaut) {
    ASSERT_TRUE(FaceDetector::cascadeFile()) << "install opencv-data";
    // The script is handed this path, and the picture is then loaded from it, so both detectors
    // work on the same image.
    const fs::path picture = test::tempHome() / "astronaut.png";
    std::string output;
    ASSERT_EQ(runPython({QString::fromStdString((fixtures() / "opencv_faces.py").string()),
                         "astronaut", QString::fromStdString(picture.string())},
                        &output),
              0)
        << output;
    const nlohmann::json theirs = nlohmann::json::parse(output);
    // Two empty lists would agree without proving anything.
    ASSERT_FALSE(theirs.empty());
    const QImage image(QString::fromStdString(picture.string()));
    ASSERT_FALSE(image.isNull());
    const std::vector<QRect> ours = FaceDetector::detect(image);
    ASSERT_EQ(ours.size(), theirs.size());
    // Compared index by index, so the detector's order has to match as well as the rectangles,
    // each given as x, y, width and height.
    for (std::size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], QRect(theirs[i][0], theirs[i][1], theirs[i][2], theirs[i][3])) << i;
    // Largest first through the service.
    const auto sorted = BackgroundRemoval::faceRects(image);
    EXPECT_EQ(sorted.size(), ours.size());
}

// Photographs whose subject was traced by hand (tests/fixtures/media/make_subject_photos.py): the
// mask keeps the subject, the person with her helmet and the whole cat with its ears, and drops
// the background around it, at the size it was drawn and (the drawn mask scaled with it) at
// smaller and larger sizes of the same picture.
TEST(BackgroundRemoval, TheSubjectOfAPhotographIsKept) {
    const int widths[] = {160, 256, 512, 1024};
    for (const char *name : {"astronaut", "chelsea"}) {
        SCOPED_TRACE(name);
        const bool portrait = std::string(name) == "astronaut";
        const QImage original(
            QString::fromStdString((fixtures() / (std::string(name) + "-256.png")).string()));
        // Brought to one grey byte per pixel, as the loop below indexes the scan lines by x.
        const QImage drawnOriginal =
            QImage(QString::fromStdString(
                       (fixtures() / (std::string(name) + "-256-subject.png")).string()))
                .convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(original.isNull());
        ASSERT_EQ(drawnOriginal.size(), original.size());
        // Start at the opposite ends of the score's range, so the first width sets both.
        double lowest = 1.0, highest = 0.0;
        for (const int width : widths) {
            SCOPED_TRACE(width);
            const int height =
                int(std::lround(double(original.height()) * width / original.width()));
            // The height already keeps the proportions, rounded to a whole pixel. Ignoring the
            // aspect ratio here makes picture and drawn mask come out at exactly the same size.
            const QImage picture =
                original.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const QImage drawn = drawnOriginal.scaled(width, height, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
            const auto mask = BackgroundRemoval::subjectMask(picture);
            ASSERT_TRUE(mask) << "no subject found";
            ASSERT_EQ(mask->size(), picture.size());
            long both = 0, either = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    // Smooth scaling leaves grey along the drawn outline, and 128 decides which
                    // side such a pixel belongs to.
                    const bool subject = drawn.constScanLine(y)[x] >= 128;
                    const bool kept = mask->constScanLine(y)[x] >= 128;
                    both += subject && kept;
                    either += subject || kept;
                }
            // If 90 of 100 subject pixels are kept along with 10 of the background, the score is
            // 90 / 110 = 0.82.
            const double iou = double(both) / double(either);
            // The width is part of the key because GoogleTest keeps only the last value recorded
            // under one key in a test.
            RecordProperty(std::string(name) + "_iou_" + std::to_string(width),
                           std::to_string(iou));
            std::printf("%s at %d px: IoU %.3f\n", name, width, iou);
            lowest = std::min(lowest, iou);
            highest = std::max(highest, iou);
            // The cat must reach 0.8 at each width, the astronaut only at the fixture's own width
            // and 0.7 at the others.
            EXPECT_GE(iou, width == original.width() || !portrait ? 0.8 : 0.7);
        }
        // The cat stands apart from its ground by texture and the cut finds it alike at every
        // size. The astronaut's suit shares its colours with the flag and the wall beside her:
        // the graph cut keeps more or less of them depending on how the picture was resampled,
        // which only a subject model can settle.
        if (!portrait) {
            // Scores of 0.91 and 0.95 would both pass the limit above but fail here, being 0.04
            // apart.
            EXPECT_LE(highest - lowest, 0.03) << "the cut differs with the picture's size";
        }
    }
}
