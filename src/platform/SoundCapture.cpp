/*
 * Records one or two PulseAudio sources and passes them on as one mixed stream. Opening connects
 * the sources and notes the time; starting launches a thread that reads a block from each, mixes
 * them and calls the sink. An atomic flag shared with that thread ends the loop, and stopping
 * joins it. The connections must outlive the thread, so the destructor stops it before they are
 * freed.
 */
#include "platform/SoundCapture.h"

#include "platform/LazyLibrary.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace pictavo {

namespace {

// 20 ms a block: small enough for the movie's sound to follow the picture closely.
constexpr int kSoundBlockFrames = SoundCapture::sampleRate / 50;

pa_simple *soundCaptureConnect(const char *device, std::string *error) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_FLOAT32LE;
    spec.rate = SoundCapture::sampleRate;
    spec.channels = SoundCapture::channels;
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    // In bytes: 960 frames x 2 channels x 4 bytes = 7680, the same size the thread reads at a
    // time.
    attr.fragsize = std::uint32_t(kSoundBlockFrames * SoundCapture::channels * sizeof(float));
    int code = 0;
    pa_simple *s = pa_simple_new(nullptr, "Pictavo", PA_STREAM_RECORD, device, "Screen recording",
                                 &spec, nullptr, &attr, &code);
    if (!s && error)
        *error = std::string("the sound server does not answer: ") + pa_strerror(code);
    return s;
}

} // namespace

struct SoundCapture::Impl {
    std::vector<pa_simple *> sources;
    std::thread thread;
    std::atomic<bool> running{false};
    std::chrono::steady_clock::time_point openedAt;

    // Runs after the owner's destructor has joined the thread, so no read is still using a
    // connection.
    ~Impl() {
        for (pa_simple *s : sources)
            pa_simple_free(s);
    }
};

SoundCapture::SoundCapture() : d(std::make_unique<Impl>()) {}

SoundCapture::~SoundCapture() {
    stop();
}

std::unique_ptr<SoundCapture> SoundCapture::open(bool systemSound, bool microphone,
                                                 std::string *error) {
    if (!LazyLibrary::ensure(LazyLibrary::Group::soundcapture, error))
        return nullptr;
    std::unique_ptr<SoundCapture> capture(new SoundCapture);
    if (systemSound) {
        pa_simple *s = soundCaptureConnect("@DEFAULT_MONITOR@", error);
        // Returning here destroys the half-built capture, which also frees any source already
        // connected.
        if (!s)
            return nullptr;
        capture->d->sources.push_back(s);
        capture->d->openedAt = std::chrono::steady_clock::now();
    }
    if (microphone) {
        pa_simple *s = soundCaptureConnect(nullptr, error);
        if (!s)
            return nullptr;
        // With both sources the system sound's time stands; the microphone sets it only when it is
        // the sole source.
        if (capture->d->sources.empty())
            capture->d->openedAt = std::chrono::steady_clock::now();
        capture->d->sources.push_back(s);
    }
    if (capture->d->sources.empty()) {
        if (error)
            *error = "no sound source was asked for";
        return nullptr;
    }
    return capture;
}

std::chrono::steady_clock::time_point SoundCapture::openedAt() const {
    return d->openedAt;
}

void SoundCapture::mixInto(float *into, const float *add, int count) {
    // 0.8 + 0.5 gives 1.0, not 1.3.
    for (int i = 0; i < count; ++i)
        into[i] = std::clamp(into[i] + add[i], -1.0f, 1.0f);
}

void SoundCapture::start(Sink sink) {
    // The flag stays set when a read error ends the thread, so a new start takes effect only after
    // a stop.
    if (d->running.exchange(true))
        return;
    d->thread = std::thread([this, sink = std::move(sink)] {
        const int count = kSoundBlockFrames * channels;
        std::vector<float> mixed(static_cast<std::size_t>(count)),
            block(static_cast<std::size_t>(count));
        // Both sources run on the server's one clock, so a block read from each in turn lines
        // up; a blocking read paces the loop.
        while (d->running.load()) {
            bool ok = true;
            for (std::size_t i = 0; i < d->sources.size() && ok; ++i) {
                // The first source overwrites the previous mix directly; only a second one needs
                // the scratch block and the addition.
                float *into = i == 0 ? mixed.data() : block.data();
                int code = 0;
                ok = pa_simple_read(d->sources[i], into, std::size_t(count) * sizeof(float),
                                    &code) >= 0;
                if (ok && i > 0)
                    mixInto(mixed.data(), block.data(), count);
            }
            if (!ok)
                break;
            sink(mixed.data(), kSoundBlockFrames);
        }
    });
}

// A read in progress is not interrupted, so the join can wait for the current block and its sink
// call. Calling this from the sink would make the thread join itself.
void SoundCapture::stop() {
    d->running.store(false);
    if (d->thread.joinable())
        d->thread.join();
}

} // namespace pictavo
