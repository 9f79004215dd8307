// A recording's two threads with stand-in stages: the hand-over queue's drop policy, frames
// written at the slots of the moments they were taken while the encoder lags, the counts of
// what was dropped or skipped, and failures of either thread.
#include "capture/recording/RecordingPipeline.h"

#include <QColor>
#include <atomic>
#include <chrono>
#include <deque>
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

namespace {

// Stages with grabs in flight: each ask is answered `latency` after it was sent, in the order
// sent. The pictures note when they are let go, as a shared-memory pool takes its segments back.
struct InFlightStages {
    using Clock = std::chrono::steady_clock;
    using Receipt = RecordingPipeline::Stages::Receipt;
    struct Ask {
        int number;
        Clock::time_point ready;
    };
    std::mutex mutex;
    std::chrono::milliseconds latency{0};
    std::chrono::milliseconds encodeTime{0};
    int failSendAt = -1;
    int failReceiveAt = -1;
    std::deque<Ask> out;
    int sent = 0;
    std::size_t mostOut = 0;
    std::vector<std::pair<int, std::int64_t>> written; // frame number, slot
    std::vector<double> askedAt;                      // by frame number, from the first ask
    Clock::time_point first;
    std::vector<std::string> failures;
    // Pictures handed out and not yet let go; the most at once.
    std::atomic<int> alive{0};
    std::atomic<int> mostAlive{0};

    static void pictureGone(void *info) {
        auto *self = static_cast<InFlightStages *>(info);
        --self->alive;
    }
    QImage picture(int n) {
        auto *bits = new uchar[4 * 4 * 4]; // leaked on purpose only if the cleanup never runs
        QImage image(
            bits, 4, 4, 16, QImage::Format_RGB32,
            [](void *info) {
                auto *pair = static_cast<std::pair<InFlightStages *, uchar *> *>(info);
                delete[] pair->second;
                pictureGone(pair->first);
                delete pair;
            },
            new std::pair<InFlightStages *, uchar *>(this, bits));
        image.fill(QColor::fromRgb(QRgb(0xff000000u | unsigned(n))));
        const int now = ++alive;
        int most = mostAlive;
        while (now > most && !mostAlive.compare_exchange_weak(most, now)) {
        }
        return image;
    }

    RecordingPipeline::Stages stages(int inFlight) {
        RecordingPipeline::Stages s;
        s.inFlight = inFlight;
        s.send = [this](std::string *error) {
            std::lock_guard lock(mutex);
            if (sent == failSendAt) {
                *error = "cannot ask the X server";
                return false;
            }
            const Clock::time_point now = Clock::now();
            if (sent == 0)
                first = now;
            askedAt.push_back(std::chrono::duration<double>(now - first).count());
            out.push_back({sent++, now + latency});
            mostOut = std::max(mostOut, out.size());
            return true;
        };
        s.receive = [this](bool wait, QImage *image, std::string *error) {
            Ask ask;
            {
                std::lock_guard lock(mutex);
                if (out.empty()) {
                    *error = "nothing asked";
                    return Receipt::Failed;
                }
                ask = out.front();
                if (!wait && Clock::now() < ask.ready)
                    return Receipt::Pending;
            }
            std::this_thread::sleep_until(ask.ready);
            std::lock_guard lock(mutex);
            out.pop_front();
            if (ask.number == failReceiveAt) {
                *error = "the X server refused";
                out.clear();
                return Receipt::Failed;
            }
            *image = picture(ask.number);
            return Receipt::Ready;
        };
        s.write = [this](const QImage &image, std::int64_t slot, std::string *) {
            std::this_thread::sleep_for(encodeTime);
            std::lock_guard lock(mutex);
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

// A screen that answers each grab two slots late: with one grab at a time most slots go empty;
// with three in flight every slot gets its frame, in order, at the slot it was asked for.
TEST(RecordingPipeline, GrabsInFlightFillTheSlotsASlowScreenWouldMiss) {
    struct Case {
        int inFlight;
        double mostMissingPercent;
        double leastMissingPercent;
    };
    for (const Case &c : {Case{1, 100.0, 40.0}, Case{3, 12.0, 0.0}}) {
        InFlightStages fake;
        fake.latency = std::chrono::milliseconds(60);
        RecordingPipeline pipeline(30, 8, fake.stages(c.inFlight));
        ASSERT_FALSE(pipeline.start().has_value());
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        const RecordingPipeline::Counts counts = pipeline.drain();

        std::lock_guard lock(fake.mutex);
        EXPECT_TRUE(fake.failures.empty());
        EXPECT_LE(fake.mostOut, std::size_t(c.inFlight)) << c.inFlight;
        EXPECT_TRUE(fake.out.empty()) << "asks left unanswered after the stop";
        EXPECT_EQ(counts.grabbed, fake.sent) << c.inFlight;
        EXPECT_EQ(counts.written, counts.grabbed) << c.inFlight;
        EXPECT_LE(counts.missingPercent(), c.mostMissingPercent) << c.inFlight;
        EXPECT_GE(counts.missingPercent(), c.leastMissingPercent) << c.inFlight;
        std::int64_t previous = -1;
        for (std::size_t i = 0; i < fake.written.size(); ++i) {
            const auto [number, slot] = fake.written[i];
            EXPECT_EQ(number, int(i)) << "answers handed on out of order";
            // Stamped with the moment it was asked for, not the moment its answer came.
            const double askedInSlots = fake.askedAt[std::size_t(number)] * 30.0;
            EXPECT_LE(double(slot), askedInSlots + 0.05) << number;
            // The ask leaves a moment after the pipeline reads the clock; a busy machine can
            // put a fraction of a slot between the two, never the answer's two slots.
            EXPECT_GT(double(slot) + 1.5, askedInSlots) << number;
            EXPECT_GT(slot, previous);
            previous = slot;
        }
    }
}

// Pictures of grabs in flight go back where they came from once written or dropped: the
// pipeline keeps none for itself, so a pool of segments stays as small as the queue allows.
TEST(RecordingPipeline, PicturesOfGrabsInFlightAreAllLetGoAndNoneHeldBeyondTheQueue) {
    for (const auto encodeTime : {std::chrono::milliseconds(2), std::chrono::milliseconds(70)}) {
        InFlightStages fake;
        fake.latency = std::chrono::milliseconds(20);
        fake.encodeTime = encodeTime;
        const std::size_t capacity = 4;
        const int inFlight = 3;
        {
            RecordingPipeline pipeline(30, capacity, fake.stages(inFlight));
            ASSERT_FALSE(pipeline.start().has_value());
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            const RecordingPipeline::Counts counts = pipeline.drain();
            EXPECT_EQ(fake.alive, 0) << encodeTime.count();
            if (encodeTime.count() > 40) {
                EXPECT_GT(counts.dropped, 0); // the queue was full and let its oldest go
            }
        }
        // The queue, the encoder's frame and the one on its way in: asks still out hold none.
        EXPECT_LE(fake.mostAlive, int(capacity) + 2) << encodeTime.count();
        EXPECT_GE(fake.mostAlive, 1);
    }
}

// A grab that fails with others in flight, or an ask that cannot be sent: the frames before it
// are written, the failure is reported once, and the capture asks for nothing more.
TEST(RecordingPipeline, AGrabFailingInFlightEndsTheCaptureAfterTheFramesBeforeIt) {
    for (const bool receiveFails : {true, false}) {
        InFlightStages fake;
        fake.latency = std::chrono::milliseconds(50);
        (receiveFails ? fake.failReceiveAt : fake.failSendAt) = 6;
        RecordingPipeline pipeline(30, 8, fake.stages(3));
        ASSERT_FALSE(pipeline.start().has_value());
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        int sent = 0;
        {
            std::lock_guard lock(fake.mutex);
            sent = fake.sent;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        const RecordingPipeline::Counts counts = pipeline.drain();
        std::lock_guard lock(fake.mutex);
        EXPECT_EQ(fake.sent, sent) << "still asking after the failure";
        EXPECT_EQ(fake.failures, (std::vector<std::string>{receiveFails ? "the X server refused"
                                                                         : "cannot ask the X server"}));
        EXPECT_EQ(counts.written, 6) << receiveFails;
        for (std::size_t i = 0; i < fake.written.size(); ++i)
            EXPECT_EQ(fake.written[i].first, int(i));
        EXPECT_EQ(fake.alive, 0);
    }
    // The very first grab failing is the start's error.
    InFlightStages fake;
    fake.failReceiveAt = 0;
    RecordingPipeline pipeline(30, 8, fake.stages(3));
    EXPECT_EQ(pipeline.start(), std::optional<std::string>("the X server refused"));
    EXPECT_TRUE(fake.written.empty());
}
