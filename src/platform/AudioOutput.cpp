#include "platform/AudioOutput.h"

#include "platform/AudioReader.h"
#include "platform/AudioTempo.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pictavo {

namespace {

constexpr int channels = AudioReader::channels;
constexpr int rate48k = AudioReader::sampleRate;
constexpr qint64 bytesPerFrame = channels * sizeof(float);

// What the feeder thread and the sink share: interleaved samples waiting to be played.
struct Ring {
    std::mutex mutex;
    std::condition_variable wake; // the feeder waits for room, a new start or the end
    std::deque<float> samples;
    bool ended = false;      // the sound has no more samples after these
    unsigned generation = 0; // bumped by every play() and stop()
    bool playing = false;
    double startSeconds = 0;
    double rate = 1;
    bool quit = false;
};

// The sink's side of the ring: pull mode reads from here.
class RingDevice : public QIODevice {
public:
    explicit RingDevice(Ring &ring) : ring_(ring) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        std::lock_guard lock(ring_.mutex);
        const qint64 frames = maxSize / bytesPerFrame;
        const qint64 have = qint64(ring_.samples.size()) / channels;
        if (have == 0 && ring_.ended)
            return 0;
        const qint64 take = std::min(frames, have);
        auto *out = reinterpret_cast<float *>(data);
        std::copy_n(ring_.samples.begin(), take * channels, out);
        ring_.samples.erase(ring_.samples.begin(), ring_.samples.begin() + take * channels);
        ring_.wake.notify_all();
        if (take == 0 && !ring_.ended) {
            // The reader fell behind: a little silence keeps the device running.
            const qint64 gap = std::min<qint64>(frames, rate48k / 100);
            std::fill_n(out, gap * channels, 0.0f);
            return gap * bytesPerFrame;
        }
        return take * bytesPerFrame;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    Ring &ring_;
};

void logNoDeviceOnce() {
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        DebugLog::log("audio: no sound device; the movie's sound plays into nothing");
}

} // namespace

struct AudioOutput::Impl {
    std::unique_ptr<AudioReader> reader; // the feeder's alone once it runs
    Ring ring;
    std::unique_ptr<RingDevice> device;
    std::unique_ptr<QAudioSink> sink;
    std::thread feeder;
    qint64 processedAtStart = 0;
    double volume = 1;

    // Keeps the ring about bufferSeconds full of the sound from the last play() on.
    void feed() {
        unsigned seen = ~0u;
        std::unique_ptr<AudioTempo> tempo;
        std::vector<float> chunk(1024 * channels), slowed;
        std::unique_lock lock(ring.mutex);
        for (;;) {
            const std::size_t room = std::size_t(bufferSeconds * rate48k * channels);
            ring.wake.wait(lock, [&] {
                return ring.quit || (ring.playing && ring.generation != seen) ||
                       (ring.playing && !ring.ended && ring.samples.size() < room);
            });
            if (ring.quit)
                return;
            if (ring.generation != seen) {
                seen = ring.generation;
                const double from = ring.startSeconds, rate = ring.rate;
                lock.unlock();
                reader->seek(from);
                tempo = rate == 1 ? nullptr : AudioTempo::make(rate);
                lock.lock();
                continue;
            }
            const unsigned generation = seen;
            lock.unlock();
            const std::size_t got = reader->read(chunk.data(), 1024);
            const float *out = chunk.data();
            std::size_t outFrames = got;
            if (tempo) {
                slowed.clear();
                tempo->process(chunk.data(), int(got), slowed);
                out = slowed.data();
                outFrames = slowed.size() / channels;
            }
            lock.lock();
            if (ring.generation != generation)
                continue; // a new start came meanwhile: these samples belong to the old one
            ring.samples.insert(ring.samples.end(), out, out + outFrames * channels);
            if (got < 1024)
                ring.ended = true;
        }
    }
};

AudioOutput::AudioOutput(std::unique_ptr<AudioReader> reader) : d(std::make_unique<Impl>()) {
    d->reader = std::move(reader);
    if (!d->reader)
        return;
    // Qt Multimedia is opened by the first sound played (the diagnostic log names it when it
    // cannot be; the sound then plays into nothing, as without a device).
    if (!LazyLibrary::ensure(LazyLibrary::Group::sound)) {
        logNoDeviceOnce();
        return;
    }
    const QAudioDevice out = QMediaDevices::defaultAudioOutput();
    if (out.isNull()) {
        logNoDeviceOnce();
        return;
    }
    QAudioFormat format;
    format.setSampleRate(rate48k);
    format.setChannelCount(channels);
    format.setSampleFormat(QAudioFormat::Float);
    d->sink = std::make_unique<QAudioSink>(out, format);
    d->sink->setBufferSize(int(bufferSeconds * rate48k * bytesPerFrame));
    d->device = std::make_unique<RingDevice>(d->ring);
    d->device->open(QIODevice::ReadOnly);
    d->feeder = std::thread([this] { d->feed(); });
}

AudioOutput::~AudioOutput() {
    if (d->sink)
        d->sink->stop();
    {
        std::lock_guard lock(d->ring.mutex);
        d->ring.quit = true;
    }
    d->ring.wake.notify_all();
    if (d->feeder.joinable())
        d->feeder.join();
}

bool AudioOutput::hasDevice() const {
    return d->sink != nullptr;
}

void AudioOutput::play(double seconds, double rate) {
    if (!d->sink)
        return;
    if (!(rate >= 0.01 && rate <= 100))
        rate = 1;
    d->sink->stop();
    {
        std::lock_guard lock(d->ring.mutex);
        ++d->ring.generation;
        d->ring.samples.clear();
        d->ring.ended = false;
        d->ring.playing = true;
        d->ring.startSeconds = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
        d->ring.rate = rate;
    }
    d->ring.wake.notify_all();
    const qint64 before = d->sink->processedUSecs();
    d->sink->setVolume(d->volume);
    d->sink->start(d->device.get());
    // Some backends count anew from every start, others carry on.
    d->processedAtStart = d->sink->processedUSecs() < before ? 0 : before;
    if (d->sink->error() != QAudio::NoError)
        logNoDeviceOnce();
}

void AudioOutput::stop() {
    if (!d->sink)
        return;
    {
        std::lock_guard lock(d->ring.mutex);
        ++d->ring.generation;
        d->ring.playing = false;
        d->ring.samples.clear();
    }
    d->sink->stop();
}

void AudioOutput::setVolume(double volume) {
    d->volume = std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0);
    if (d->sink)
        d->sink->setVolume(d->volume);
}

std::optional<double> AudioOutput::position() const {
    // Idle: the sound has run out (or starves); its position would stand still while the
    // pictures go on.
    if (!d->sink || d->sink->error() != QAudio::NoError || d->sink->state() != QAudio::ActiveState)
        return std::nullopt;
    const qint64 held = std::max<qint64>(d->sink->bufferSize() - d->sink->bytesFree(), 0);
    const double heldSeconds = double(held) / (bytesPerFrame * rate48k);
    const double played =
        std::max(double(d->sink->processedUSecs() - d->processedAtStart) / 1e6 - heldSeconds, 0.0);
    std::lock_guard lock(d->ring.mutex);
    return d->ring.startSeconds + played * d->ring.rate;
}

} // namespace pictavo
