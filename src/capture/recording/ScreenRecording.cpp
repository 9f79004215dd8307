#include "capture/recording/ScreenRecording.h"

#include "foundation/Error.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/MovieWriter.h"
#include "platform/ScreenCapture.h"
#include "platform/SoundCapture.h"

#include <QPainter>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace pictavo {

namespace {

class X11ScreenRecording : public RecordingStream,
                           public std::enable_shared_from_this<X11ScreenRecording> {
public:
    X11ScreenRecording(RecordingConfig config, RecordingEvents events)
        : config_(std::move(config)), events_(std::move(events)) {}

    ~X11ScreenRecording() override { halt(); }

    void begin() {
        std::string error;
        const bool wantsSound = config_.systemAudio || config_.microphone;
        if (wantsSound) {
            sound_ = SoundCapture::open(config_.systemAudio, config_.microphone, &error);
            if (!sound_) {
                DebugLog::log("recording: recording without sound — " + error);
                soundUnavailable_ = true;
            }
        }
        MovieWriter::Options options;
        options.width = config_.outputSize.width();
        options.height = config_.outputSize.height();
        options.fps = config_.fps;
        options.audio = sound_ != nullptr;
        options.sampleRate = SoundCapture::sampleRate;
        options.channels = SoundCapture::channels;
        writer_ = MovieWriter::open(config_.url, options, &error);
        if (!writer_)
            throw Error("recording: " + error);
        // The first grab happens here, so an X server that refuses it fails the start.
        std::promise<std::string> opened;
        auto openedResult = opened.get_future();
        running_ = true;
        thread_ = std::thread([this, &opened] { captureLoop(opened); });
        const std::string failure = openedResult.get();
        if (!failure.empty()) {
            halt();
            std::error_code ignored;
            writer_.reset();
            std::filesystem::remove(config_.url, ignored);
            throw Error("recording: " + failure);
        }
        if (sound_)
            sound_->start([this](const float *samples, int frames) {
                std::string e;
                if (!writer_->writeAudio(samples, frames, &e))
                    reportStreamError(e);
            });
    }

    std::optional<std::string> stop() override {
        halt();
        // The trailer is written off the caller's thread: a long movie takes a moment to flush.
        std::shared_ptr<X11ScreenRecording> self = shared_from_this();
        Dispatch::background([self] {
            std::string error;
            if (self->writer_->finish(&error))
                self->report(self->events_.finished);
            else
                self->reportFailure(error);
        });
        return std::nullopt;
    }

    bool soundUnavailable() const override { return soundUnavailable_; }

private:
    void halt() {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
        if (sound_)
            sound_->stop();
    }

    void report(const std::function<void()> &f) {
        if (f)
            f();
    }
    void reportFailure(const std::string &e) {
        if (events_.failed)
            events_.failed(e);
    }
    void reportStreamError(const std::string &e) {
        if (streamErrorSent_.exchange(true))
            return;
        if (events_.streamStopped)
            events_.streamStopped(e);
    }

    QImage grabOnce(ScreenCapture::RegionGrabber &grabber, std::string *error) {
        QImage frame = grabber.grab(config_.sourcePixels, error);
        if (frame.isNull() || !config_.showCursor)
            return frame;
        if (const auto cursor = grabber.cursor()) {
            const QPoint at = cursor->position - cursor->hotSpot - config_.sourcePixels.topLeft();
            if (QRect(at, cursor->image.size()).intersects(frame.rect())) {
                QPainter painter(&frame);
                painter.drawImage(at, cursor->image);
            }
        }
        return frame;
    }

    void captureLoop(std::promise<std::string> &opened) {
        std::string error;
        std::unique_ptr<ScreenCapture::RegionGrabber> grabber =
            ScreenCapture::RegionGrabber::open(&error);
        QImage first = grabber ? grabOnce(*grabber, &error) : QImage();
        if (first.isNull()) {
            opened.set_value(error.empty() ? "the screen cannot be read" : error);
            return;
        }
        using Clock = std::chrono::steady_clock;
        const Clock::time_point t0 = Clock::now();
        const auto interval = std::chrono::duration<double>(1.0 / config_.fps);
        if (!writer_->writeFrame(first, 0, &error) && !error.empty()) {
            opened.set_value(error);
            return;
        }
        opened.set_value({});
        std::int64_t index = 0;
        while (running_) {
            ++index;
            const auto due = t0 + std::chrono::duration_cast<Clock::duration>(interval * index);
            std::this_thread::sleep_until(due);
            if (!running_)
                break;
            // Behind schedule (a slow grab or encode): the frame takes the slot of now, and the
            // slots passed are dropped rather than written late.
            const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
            const auto now = std::int64_t(elapsed * config_.fps);
            if (now > index)
                index = now;
            error.clear();
            const QImage frame = grabOnce(*grabber, &error);
            if (frame.isNull()) {
                reportStreamError(error.empty() ? "the screen cannot be read" : error);
                return;
            }
            if (!writer_->writeFrame(frame, index, &error) && !error.empty()) {
                reportStreamError(error);
                return;
            }
        }
    }

    RecordingConfig config_;
    RecordingEvents events_;
    std::unique_ptr<MovieWriter> writer_;
    std::unique_ptr<SoundCapture> sound_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::atomic<bool> streamErrorSent_{false};
    bool soundUnavailable_ = false;
};

} // namespace

std::shared_ptr<RecordingStream> ScreenRecording::start(const RecordingConfig &config,
                                                        RecordingEvents events) {
    auto recording = std::make_shared<X11ScreenRecording>(config, std::move(events));
    recording->begin();
    return recording;
}

} // namespace pictavo
