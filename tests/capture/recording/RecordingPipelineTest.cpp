// A recording's two threads with stand-in stages: the hand-over queue's drop policy, frames
// written at the slots of the moments they were taken while the encoder lags, the counts of
// what was dropped or skipped, and failures of either thread.
#include "capture/recording/RecordingPipeline.h"

#include <QColor>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

using namespace pictavo;

namespace {

QImage numberedFrame(int n) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | unsigned(n))));
    return image;
}

// The frame numbered `n` in `spare`'s memory when it can be written without a copy.
QImage refilledFrame(QImage *spare, int n, bool *reused) {
    *reused = spare && !spare->isNull() && spare->isDetached();
    if (!*reused)
        return numberedFrame(n);
    QImage image = std::move(*spare);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | unsigned(n))));
    return image;
}

int frameNumber(const QImage &image) {
    return int(image.pixel(0, 0) & 0xffffffu);
}

// Stages that number each frame and note when it was taken and where it was written.
struct StandInStages {
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::vector<double> takenAt; // by frame number, seconds from the first grab
    std::vector<std::pair<int, std::int64_t>> written; // frame number, slot
    std::vector<std::string> failures;
    int grabsIntoSpares = 0;
    Clock::time_point first;
    std::chrono::milliseconds encodeTime{0};
    int failWriteAt = -1;
    int failGrabAt = -1;

    RecordingPipeline::Stages stages() {
        RecordingPipeline::Stages s;
        s.grab = [this](QImage *spare, std::string *error) -> QImage {
            std::lock_guard lock(mutex);
            const int n = int(takenAt.size());
            if (n == failGrabAt) {
                *error = "the X server refused";
                return {};
            }
            if (n == 0)
                first = Clock::now();
            takenAt.push_back(std::chrono::duration<double>(Clock::now() - first).count());
            bool reused = false;
            QImage frame = refilledFrame(spare, n, &reused);
            grabsIntoSpares += reused ? 1 : 0;
            return frame;
        };
        s.write = [this](const QImage &image, std::int64_t slot, std::string *error) {
            std::this_thread::sleep_for(encodeTime);
            std::lock_guard lock(mutex);
            if (int(written.size()) == failWriteAt) {
                *error = "disk full";
                return false;
            }
            written.emplace_back(frameNumber(image), slot);
            return true;
        };
        s.failed = [this](const std::string &e) {
            std::lock_guard lock(mutex);
            failures.push_back(e);
        };
        return s;
    }
};

} // namespace

TEST(FrameQueue, FullQueueDropsItsOldestAndAClosedOneHandsOutWhatWaits) {
    FrameQueue queue(3);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(queue.push({numberedFrame(i), i / 30.0}));
    EXPECT_EQ(queue.dropped(), 2);
    EXPECT_EQ(queue.highWater(), 3u);
    queue.close();
    EXPECT_FALSE(queue.push({numberedFrame(9), 1.0}));
    std::vector<int> out;
    while (auto f = queue.pop())
        out.push_back(frameNumber(f->image));
    EXPECT_EQ(out, (std::vector<int>{2, 3, 4}));

    FrameQueue thrown(4);
    thrown.push({numberedFrame(1), 0});
    thrown.discard();
    EXPECT_FALSE(thrown.pop().has_value());
    EXPECT_EQ(thrown.dropped(), 0);

    // A waiting encoder wakes when the capture closes the queue.
    FrameQueue waiting(2);
    std::thread encoder([&] { EXPECT_FALSE(waiting.pop().has_value()); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    waiting.close();
    encoder.join();
}

TEST(FrameQueue, CapacityIsHalfASecondWithinItsMemoryBound) {
    struct Case {
        QSize frame;
        int fps;
        std::size_t capacity;
    };
    for (const Case &c :
         {Case{{1920, 1080}, 30, 15}, Case{{1920, 1080}, 120, 32}, Case{{3840, 2160}, 60, 8},
          Case{{200, 100}, 1, 2}, Case{{16384, 16384}, 30, 2}})
        EXPECT_EQ(FrameQueue::capacityFor(c.frame, c.fps), c.capacity)
            << c.frame.width() << "x" << c.frame.height() << "@" << c.fps;
}

TEST(RecordingPipeline, LaggingEncoderDropsFramesButWritesEachAtItsCaptureSlot) {
    StandInStages fake;
    fake.encodeTime = std::chrono::milliseconds(60); // half the pace of 30 fps
    RecordingPipeline pipeline(30, 4, fake.stages());
    ASSERT_FALSE(pipeline.start().has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    pipeline.stopCapture();
    const std::int64_t grabbedAtStop = pipeline.counts().grabbed;
    const RecordingPipeline::Counts c = pipeline.drain();

    std::lock_guard lock(fake.mutex);
    EXPECT_TRUE(fake.failures.empty());
    EXPECT_EQ(c.grabbed, grabbedAtStop);
    EXPECT_EQ(c.written, std::int64_t(fake.written.size()));
    EXPECT_EQ(c.written + c.dropped, c.grabbed);
    EXPECT_GT(c.dropped, 0);
    // The encoder got through every frame it was given at its own pace, and the queue's last
    // frames after the stop.
    EXPECT_GE(c.written, 15);
    std::int64_t previous = -1;
    for (const auto &[number, slot] : fake.written) {
        // The slot is the moment the frame was taken, not the moment it was encoded: at half
        // the pace, encoding order alone would squeeze 1.5 s of screen into 0.75 s of movie.
        const double takenInSlots = fake.takenAt[size_t(number)] * 30.0;
        EXPECT_LE(double(slot), takenInSlots + 0.05) << number;
        EXPECT_GT(double(slot) + 1.0, takenInSlots) << number;
        EXPECT_GT(slot, previous);
        previous = slot;
    }
    EXPECT_NEAR(double(c.lastSlot), 45.0, 6.0);
    EXPECT_GT(c.missingPercent(), 20.0);
}

TEST(RecordingPipeline, EncoderThatKeepsUpLosesNoFrame) {
    StandInStages fake;
    fake.encodeTime = std::chrono::milliseconds(5);
    RecordingPipeline pipeline(60, 8, fake.stages());
    ASSERT_FALSE(pipeline.start().has_value());
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const RecordingPipeline::Counts c = pipeline.drain();
    EXPECT_EQ(c.dropped, 0);
    EXPECT_EQ(c.written, c.grabbed);
    // Every slot up to the last has its frame, or was skipped by a capture thread held up.
    EXPECT_EQ(c.written + c.skipped, c.lastSlot + 1);
    EXPECT_NEAR(double(c.lastSlot), 48.0, 6.0);
    // The pictures the encoder is done with come back to the capture to be refilled: a new one
    // is allocated only while none has been written yet.
    std::lock_guard lock(fake.mutex);
    EXPECT_GE(fake.grabsIntoSpares, c.grabbed - 3);
    // Refilling did not write into a picture still waiting: every frame kept its own number.
    for (std::size_t i = 0; i < fake.written.size(); ++i)
        EXPECT_EQ(fake.written[i].first, int(i)) << i;
}

TEST(RecordingPipeline, FailuresStopTheThreadsAndAreReportedOnce) {
    {
        StandInStages fake;
        fake.failGrabAt = 0;
        RecordingPipeline pipeline(30, 4, fake.stages());
        EXPECT_EQ(pipeline.start(), std::optional<std::string>("the X server refused"));
        EXPECT_TRUE(fake.written.empty());
        EXPECT_TRUE(fake.failures.empty()); // the start's error, not a stopped stream
    }
    {
        StandInStages fake;
        RecordingPipeline::Stages stages = fake.stages();
        stages.open = [](std::string *error) {
            *error = "cannot open the X display";
            return false;
        };
        RecordingPipeline pipeline(30, 4, stages);
        EXPECT_EQ(pipeline.start(), std::optional<std::string>("cannot open the X display"));
    }
    for (const bool writeFails : {true, false}) {
        StandInStages fake;
        (writeFails ? fake.failWriteAt : fake.failGrabAt) = 5;
        RecordingPipeline pipeline(60, 4, fake.stages());
        ASSERT_FALSE(pipeline.start().has_value());
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // The capture has ended by itself: nothing is grabbed any more.
        const std::int64_t grabbed = pipeline.counts().grabbed;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(pipeline.counts().grabbed, grabbed) << writeFails;
        const RecordingPipeline::Counts c = pipeline.drain();
        std::lock_guard lock(fake.mutex);
        EXPECT_EQ(fake.failures,
                  (std::vector<std::string>{writeFails ? "disk full" : "the X server refused"}));
        EXPECT_EQ(c.written, 5);
    }
}
