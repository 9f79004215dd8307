#include "capture/recording/ScreenRecording.h"

#include "capture/recording/RecordingFrameSource.h"
#include "capture/recording/RecordingPipeline.h"
#include "capture/recording/RecordingSoundTrack.h"
#include "foundation/Error.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/MovieWriter.h"
#include "platform/SoundCapture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace pictavo {

namespace {

// How long a finished recording keeps reading the sound server for the sound of its last frames:
// a sink's monitor may hand samples on up to the sink's latency (two seconds at most) after they
// were played.
constexpr double kLateSoundSeconds = 3.0;

class SourcedScreenRecording : public RecordingStream,
                               public std::enable_shared_from_this<SourcedScreenRecording> {
public:
    SourcedScreenRecording(RecordingConfig config, RecordingEvents events,
                           std::unique_ptr<RecordingFrameSource> source)
        : config_(std::move(config)), events_(std::move(events)), source_(std::move(source)) {}

    ~SourcedScreenRecording() override {
        if (sound_)
            sound_->stop();
        pipeline_.reset(); // joins both threads before the writer they use goes
    }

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
        options.container = config_.container;
        writer_ = MovieWriter::open(config_.url, options, &error);
        if (!writer_)
            throw Error("recording: " + error);
        if (sound_)
            soundTrack_ = std::make_unique<RecordingSoundTrack>(
                SoundCapture::sampleRate, SoundCapture::channels,
                [this](const float *samples, int frames, std::string *e) {
                    return writer_->writeAudio(samples, frames, e);
                });

        RecordingPipeline::Stages stages;
        source_->install(stages);
        stages.write = [this](const QImage &frame, std::int64_t slot, std::string *e) {
            return writer_->writeFrame(frame, slot, e);
        };
        stages.failed = [this](const std::string &e) { reportStreamError(e); };
        pipeline_ = std::make_unique<RecordingPipeline>(
            config_.fps, FrameQueue::capacityFor(config_.sourcePixels.size(), config_.fps),
            std::move(stages));
        // The first grab happens here, so an X server that refuses it fails the start.
        if (const std::optional<std::string> failure = pipeline_->start()) {
            pipeline_.reset();
            writer_.reset();
            std::error_code ignored;
            std::filesystem::remove(config_.url, ignored);
            throw Error("recording: " + *failure);
        }
        if (sound_) {
            // The server has kept what it recorded since it was opened: the samples before the
            // first frame are counted off, so the movie's sound starts with its picture.
            soundTrack_->setTimeZero(
                std::chrono::duration<double>(pipeline_->timeZero() - sound_->openedAt()).count());
            sound_->start([this](const float *samples, int frames) {
                std::string e;
                if (!soundTrack_->push(samples, frames, &e))
                    reportStreamError(e);
            });
        }
    }

    std::optional<std::string> stop() override {
        if (stopped_.exchange(true))
            return std::nullopt;
        // The sound from now on waits for the last frame's end; the frames asked for until the
        // capture sees the stop may still reach past it.
        const auto stoppedAt = std::chrono::steady_clock::now();
        if (soundTrack_)
            soundTrack_->holdFrom(
                std::chrono::duration<double>(stoppedAt - pipeline_->timeZero()).count());
        pipeline_->stopCapture();
        // The frames still queued and the trailer are written off the caller's thread: the
        // encoder may be half a second behind, and a long movie takes a moment to flush.
        std::shared_ptr<SourcedScreenRecording> self = shared_from_this();
        Dispatch::background([self, stoppedAt] {
            const RecordingPipeline::Counts c = self->pipeline_->drain();
            const auto perFrameMs = [](double seconds, std::int64_t frames) {
                return std::to_string(frames > 0 ? int(1000.0 * seconds / double(frames)) : 0);
            };
            DebugLog::log("recording: " + std::to_string(c.written) + " frames written, " +
                          std::to_string(c.dropped) + " dropped behind the encoder, " +
                          std::to_string(c.skipped) + " slots missed by the capture (" +
                          std::to_string(c.missingPercent()) + "% missing); grab " +
                          perFrameMs(c.grabSeconds, c.grabbed) + " ms (" +
                          perFrameMs(c.grabCpuSeconds, c.grabbed) + " ms running), encode " +
                          perFrameMs(c.writeSeconds, c.written) + " ms (" +
                          perFrameMs(c.writeCpuSeconds, c.written) + " ms running) a frame");
            if (const std::string more = self->source_->summary(); !more.empty())
                DebugLog::log("recording: " + more);
            std::string error;
            if (!self->finishSound(c, stoppedAt, &error)) {
                if (self->events_.failed)
                    self->events_.failed(error);
                return;
            }
            if (self->writer_->finish(&error)) {
                if (self->events_.finished)
                    self->events_.finished();
            } else if (self->events_.failed) {
                self->events_.failed(error);
            }
        });
        return std::nullopt;
    }

    bool soundUnavailable() const override { return soundUnavailable_; }

private:
    // The sound read on until it reaches the end of the movie's last frame, then closed; what the
    // server did not deliver in time is silence.
    // The wait counts from the stop, so the frames' drain and the sound's wait together stay well
    // within the time the recorder gives a movie to finish.
    bool finishSound(const RecordingPipeline::Counts &c,
                     std::chrono::steady_clock::time_point stoppedAt, std::string *error) {
        if (!sound_)
            return true;
        const double end = double(c.lastSlot + 1) / double(std::max(1, config_.fps));
        soundTrack_->setEnd(end);
        const double left =
            kLateSoundSeconds -
            std::chrono::duration<double>(std::chrono::steady_clock::now() - stoppedAt).count();
        if (!soundTrack_->waitForEnd(std::max(0.0, left)))
            DebugLog::log("recording: the sound server delivered " +
                          std::to_string(soundTrack_->framesWritten()) + " of " +
                          std::to_string(std::llround(end * SoundCapture::sampleRate)) +
                          " sound frames in time; the rest is silence");
        sound_->stop();
        return soundTrack_->finish(error);
    }

    void reportStreamError(const std::string &e) {
        if (streamErrorSent_.exchange(true))
            return;
        if (events_.streamStopped)
            events_.streamStopped(e);
    }

    RecordingConfig config_;
    RecordingEvents events_;
    std::unique_ptr<MovieWriter> writer_;
    std::unique_ptr<RecordingSoundTrack> soundTrack_; // outlives the capture that pushes to it
    std::unique_ptr<SoundCapture> sound_;
    std::unique_ptr<RecordingFrameSource> source_; // outlives the pipeline whose stages use it
    std::unique_ptr<RecordingPipeline> pipeline_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> streamErrorSent_{false};
    bool soundUnavailable_ = false;
};

} // namespace

std::shared_ptr<RecordingStream> ScreenRecording::start(const RecordingConfig &config,
                                                        RecordingEvents events) {
    // The source first: on a Wayland session the desktop may ask the user, and a refusal
    // leaves no movie file behind.
    std::unique_ptr<RecordingFrameSource> source = RecordingFrameSource::forSession(config);
    auto recording =
        std::make_shared<SourcedScreenRecording>(config, std::move(events), std::move(source));
    recording->begin();
    return recording;
}

} // namespace pictavo
