// A movie's frames fetched on a thread of their own, over a movie made by ffmpeg whose grey level
// encodes the frame number: the exact frame is ffmpeg's at that time, a far seek first shows the
// keyframe before it, the frames after an answer are ready without a request, and a burst of
// requests ends on the last one.
#include "video/playback/FrameFetcher.h"

#include "../sources/MediaFixtures.h"

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using namespace pictavo;

namespace {

bool ffmpeg(const QStringList &args) {
    return test::runToolToItsEnd("ffmpeg", QStringList{"-loglevel", "error", "-y"} + args).ok;
}

int grey(const QImage &image) {
    return qGray(image.pixel(image.width() / 2, image.height() / 2));
}

class FetchedFrames : public ::testing::Test {
protected:
    void SetUp() override {
        movie = dir.filePath("grey.mp4");
        // 10 frames a second, a keyframe every 20; frame n is grey 4n (a frame of 0.1 s is
        // told from its neighbours by 4 levels, far above the encoder's error).
        if (!ffmpeg({"-f", "lavfi", "-i",
                     "color=c=black:s=64x32:r=10:d=6,geq=lum='N*4':cb=128:cr=128", "-pix_fmt",
                     "yuv420p", "-g", "20", "-bf", "0", movie}))
            GTEST_SKIP() << "ffmpeg is missing";
        fetcher = FrameFetcher::open(movie.toStdString(), 0.017, [this](const auto &answer) {
            std::lock_guard lock(mutex);
            answers.push_back(answer);
        });
        ASSERT_TRUE(fetcher);
    }

    // ffmpeg's own frame at t, as its grey level.
    int ffmpegGrey(double t) {
        const QString still = dir.filePath(QStringLiteral("at%1.png").arg(t));
        EXPECT_TRUE(ffmpeg({"-ss", QString::number(t), "-i", movie, "-frames:v", "1", still}));
        return grey(QImage(still));
    }

    std::vector<FrameFetcher::Answer> answersTo(std::uint64_t request) {
        std::lock_guard lock(mutex);
        std::vector<FrameFetcher::Answer> out;
        for (const auto &a : answers)
            if (a.request == request)
                out.push_back(a);
        return out;
    }

    QTemporaryDir dir;
    QString movie;
    std::mutex mutex;
    std::vector<FrameFetcher::Answer> answers;
    std::unique_ptr<FrameFetcher> fetcher;
};

TEST_F(FetchedFrames, TheExactFrameIsFFmpegsInAnyOrderAndAFarSeekShowsItsKeyframeFirst) {
    // Jumping back and forth; between two frames the earlier one shows.
    for (double t : {3.9, 0.5, 5.0, 2.05, 1.2, 4.45}) {
        const std::uint64_t id = fetcher->request(t);
        const auto exact = fetcher->awaitExact(id, 10000);
        ASSERT_TRUE(exact) << t;
        EXPECT_TRUE(exact->exact);
        const double onFrame = std::floor(t * 10 + 1e-6) / 10;
        EXPECT_NEAR(exact->pts, onFrame, 1e-6) << t;
        EXPECT_NEAR(grey(exact->image), ffmpegGrey(onFrame), 2) << "at " << t;
    }
    ASSERT_TRUE(fetcher->awaitExact(fetcher->request(0), 10000));
    // 5.9 lies 19 frames after the keyframe at 4.0: that keyframe came first, then 5.9.
    const std::uint64_t id = fetcher->request(5.9);
    ASSERT_TRUE(fetcher->awaitExact(id, 10000));
    const auto got = answersTo(id);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].exact);
    EXPECT_NEAR(got[0].pts, 4.0, 1e-6);
    EXPECT_NEAR(grey(got[0].image), ffmpegGrey(4.0), 2);
    EXPECT_TRUE(got[1].exact);
    EXPECT_NEAR(got[1].pts, 5.9, 1e-6);
}

TEST_F(FetchedFrames, TheFramesAfterAnAnswerAreReadyAndPlayingOnKeepsThemComing) {
    EXPECT_FALSE(fetcher->ready(1.0)) << "nothing decoded yet";
    ASSERT_TRUE(fetcher->awaitExact(fetcher->request(1.0), 10000));
    // Playing on frame by frame: each frame is found ready (the fetcher decodes ahead of the
    // reads), and it is the exact one.
    for (int n = 11; n < 20; ++n) {
        const double t = n / 10.0;
        std::optional<FrameFetcher::Answer> hit;
        for (int wait = 0; wait < 500 && !hit; ++wait) {
            hit = fetcher->ready(t);
            if (!hit)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(hit) << t;
        EXPECT_NEAR(hit->pts, t, 1e-6);
        EXPECT_NEAR(grey(hit->image), ffmpegGrey(t), 2) << t;
    }
    EXPECT_EQ(fetcher->lastRequest(), 1u) << "no request while playing on";
    // A time far from the ready frames is not served from them.
    EXPECT_FALSE(fetcher->ready(5.0));
}

TEST_F(FetchedFrames, ABurstOfRequestsEndsOnTheLastOne) {
    std::uint64_t last = 0;
    for (double t : {5.9, 0.3, 4.7, 1.9, 3.3, 5.1, 2.8})
        last = fetcher->request(t);
    const auto exact = fetcher->awaitExact(last, 10000);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->request, last);
    EXPECT_NEAR(exact->pts, 2.8, 1e-6);
    EXPECT_NEAR(grey(exact->image), ffmpegGrey(2.8), 2);
    // Nothing of an older request arrives after the last one's exact frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(mutex);
    ASSERT_FALSE(answers.empty());
    EXPECT_EQ(answers.back().request, last);
    EXPECT_TRUE(answers.back().exact);
}

// A movie without alpha comes as opaque images (drawn without blending) whose pixels are the
// premultiplied ones unchanged; a movie with alpha keeps its premultiplied alpha, transparent
// where the movie is.
TEST(FetchedFrameFormat, OpaqueOnlyWhereTheMovieHasNoAlpha) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QStringList encode;
        QImage::Format format;
        int alpha; // of the frame's top-left pixel, read from its bytes
    };
    const std::vector<Case> cases = {
        {"plain.mp4",
         {"-f", "lavfi", "-i", "color=c=0x336699:s=64x32:r=10:d=1", "-pix_fmt", "yuv420p"},
         QImage::Format_RGB32,
         255},
        {"alpha.mov",
         {"-f", "lavfi", "-i", "color=c=0x33669900:s=64x32:r=10:d=1,format=rgba", "-c:v", "qtrle"},
         QImage::Format_ARGB32_Premultiplied,
         0},
    };
    for (const Case &c : cases) {
        const QString movie = dir.filePath(c.name);
        if (!ffmpeg(c.encode + QStringList{movie}))
            GTEST_SKIP() << "ffmpeg is missing";
        auto fetcher = FrameFetcher::open(movie.toStdString(), 0.017, [](const auto &) {});
        ASSERT_TRUE(fetcher) << c.name;
        const auto exact = fetcher->awaitExact(fetcher->request(0.5), 10000);
        ASSERT_TRUE(exact) << c.name;
        EXPECT_EQ(exact->image.format(), c.format) << c.name;
        EXPECT_EQ(exact->image.constScanLine(0)[3], c.alpha) << c.name;
        if (c.alpha == 255) { // the colour itself, give or take the encoder's rounding
            const QRgb px = exact->image.pixel(10, 10);
            EXPECT_NEAR(qRed(px), 0x33, 4) << c.name;
            EXPECT_NEAR(qGreen(px), 0x66, 4) << c.name;
            EXPECT_NEAR(qBlue(px), 0x99, 4) << c.name;
        }
    }
}

} // namespace
