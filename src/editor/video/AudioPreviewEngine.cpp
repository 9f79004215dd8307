#include "editor/video/AudioPreviewEngine.h"

#include "platform/AudioReader.h"
#include "platform/AudioTempo.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"
#include "video/playback/HostClock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pictavo {

namespace {

constexpr int channels = AudioReader::channels;
constexpr int rate48k = AudioReader::sampleRate;
constexpr std::size_t blockFrames = 512;
// Sound mixed ahead of the device.
constexpr double aheadSeconds = 0.08;

double powerDb(double meanSquare) {
    return meanSquare > 1e-16 ? 10 * std::log10(meanSquare) : -160;
}

} // namespace

// One player's share of the engine. The main thread writes the commands under the engine's
// lock; the mixing thread alone touches the reader and the rate stage.
struct Voice {
    std::unique_ptr<AudioReader> reader;
    std::unique_ptr<AudioTempo> tempo;
    std::vector<float> pending; // rate stage output not yet mixed
    // Commands (engine lock).
    bool playing = false;
    bool removed = false;
    unsigned generation = 0; // bumped by every start or seek
    unsigned applied = ~0u;  // the mixing thread's copy
    double startAt = 0;
    double rate = 1;
    float volume = 1;
    // Results (engine lock).
    bool ended = false;
    double powerL = -160, powerR = -160;
};

struct AudioPreviewEngine::Impl {
    AudioPreviewEngine::Clock now;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::shared_ptr<Voice>> voices;
    std::deque<float> ring; // mixed sound waiting for the device
    bool quit = false;
    std::unique_ptr<QIODevice> device;
    std::unique_ptr<QAudioSink> sink;
    std::thread mixer;

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_all();
        if (mixer.joinable())
            mixer.join();
        if (sink)
            sink->stop();
    }

    bool anyPlaying() const {
        return std::any_of(voices.begin(), voices.end(),
                           [](const auto &v) { return v->playing && !v->ended; });
    }

    // Reads `frames` frames of the voice's sound at its rate into `out` (silence after its end);
    // false once it has ended.
    static bool pull(Voice &v, float *out, std::size_t frames) {
        std::vector<float> chunk(blockFrames * channels);
        while (v.pending.size() < frames * channels) {
            const std::size_t got = v.reader->read(chunk.data(), blockFrames);
            if (v.tempo)
                v.tempo->process(chunk.data(), int(got), v.pending);
            else
                v.pending.insert(v.pending.end(), chunk.begin(), chunk.begin() + got * channels);
            if (got < blockFrames)
                break;
        }
        const std::size_t have = std::min(v.pending.size(), frames * channels);
        std::copy_n(v.pending.begin(), have, out);
        std::fill(out + have, out + frames * channels, 0.0f);
        v.pending.erase(v.pending.begin(), v.pending.begin() + std::ptrdiff_t(have));
        return have == frames * channels;
    }

    void run() {
        std::vector<float> mix(blockFrames * channels), one(blockFrames * channels);
        const double start = hostSeconds();
        double produced = 0; // seconds mixed without a device
        std::unique_lock lock(mutex);
        for (;;) {
            const std::size_t room = std::size_t(aheadSeconds * rate48k) * channels;
            // With a device the ring is kept full even of silence: a sound that starts then
            // waits behind as much as one that starts while others play, so every start has
            // the same latency.
            if (sink)
                wake.wait(lock, [&] { return quit || ring.size() < room; });
            else
                wake.wait(lock, [&] { return quit || anyPlaying(); });
            if (quit)
                return;
            if (!sink) {
                // Into nothing at the pace of the clock (an idle spell is not made up for).
                const double ahead = start + produced - hostSeconds();
                if (ahead < -aheadSeconds)
                    produced = hostSeconds() - start;
                if (ahead > aheadSeconds) {
                    lock.unlock();
                    std::this_thread::sleep_for(std::chrono::duration<double>(ahead - 0.04));
                    lock.lock();
                    continue;
                }
            }
            // Take the commands, then decode without the lock.
            struct Work {
                std::shared_ptr<Voice> v;
                bool seek;
                double from, rate;
                float volume;
            };
            std::vector<Work> work;
            for (const auto &v : voices) {
                if (!v->playing || v->ended)
                    continue;
                const bool seek = v->applied != v->generation;
                v->applied = v->generation;
                work.push_back({v, seek, v->startAt, v->rate, v->volume});
            }
            lock.unlock();
            std::fill(mix.begin(), mix.end(), 0.0f);
            std::vector<std::pair<double, double>> powers(work.size());
            std::vector<bool> ended(work.size(), false);
            for (std::size_t i = 0; i < work.size(); ++i) {
                Voice &v = *work[i].v;
                if (work[i].seek) {
                    v.reader->seek(work[i].from);
                    v.pending.clear();
                    v.tempo = work[i].rate == 1 ? nullptr : AudioTempo::make(work[i].rate);
                }
                ended[i] = !pull(v, one.data(), blockFrames);
                double sl = 0, sr = 0;
                for (std::size_t f = 0; f < blockFrames; ++f) {
                    const float l = one[f * 2], r = one[f * 2 + 1];
                    sl += double(l) * l;
                    sr += double(r) * r;
                    mix[f * 2] += l * work[i].volume;
                    mix[f * 2 + 1] += r * work[i].volume;
                }
                powers[i] = {powerDb(sl / blockFrames), powerDb(sr / blockFrames)};
            }
            lock.lock();
            for (std::size_t i = 0; i < work.size(); ++i) {
                Voice &v = *work[i].v;
                if (v.applied != v.generation)
                    continue; // restarted meanwhile: this block belonged to the old start
                v.powerL = powers[i].first;
                v.powerR = powers[i].second;
                if (ended[i])
                    v.ended = true;
            }
            if (sink)
                ring.insert(ring.end(), mix.begin(), mix.end());
            else
                produced += double(blockFrames) / rate48k;
        }
    }
};

namespace {

// The sink's side: pulls the mixed sound, silence while there is none.
class MixDevice : public QIODevice {
public:
    explicit MixDevice(AudioPreviewEngine::Impl &engine) : e_(engine) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        constexpr qint64 bytesPerFrame = channels * sizeof(float);
        const qint64 frames = maxSize / bytesPerFrame;
        auto *out = reinterpret_cast<float *>(data);
        std::lock_guard lock(e_.mutex);
        const qint64 take = std::min<qint64>(frames, qint64(e_.ring.size()) / channels);
        std::copy_n(e_.ring.begin(), take * channels, out);
        e_.ring.erase(e_.ring.begin(), e_.ring.begin() + take * channels);
        // A short read would let the sound server raise its latency; silence fills it.
        std::fill_n(out + take * channels, (frames - take) * channels, 0.0f);
        e_.wake.notify_all();
        return frames * bytesPerFrame;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    AudioPreviewEngine::Impl &e_;
};

class EnginePlayer : public AudioPreviewPlayer {
public:
    EnginePlayer(std::shared_ptr<AudioPreviewEngine::Impl> engine, std::shared_ptr<Voice> voice)
        : e_(std::move(engine)), v_(std::move(voice)) {}
    ~EnginePlayer() override {
        std::lock_guard lock(e_->mutex);
        v_->removed = true;
        std::erase(e_->voices, v_);
    }
    bool isPlaying() const override {
        std::lock_guard lock(e_->mutex);
        return v_->playing && !v_->ended;
    }
    double position() const override {
        std::lock_guard lock(e_->mutex);
        if (!v_->playing)
            return pausedAt_;
        return v_->startAt + (clock() - startedAt_) * v_->rate;
    }
    void setPosition(double seconds) override {
        seconds = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
        std::lock_guard lock(e_->mutex);
        pausedAt_ = seconds;
        if (v_->playing)
            restart(seconds);
    }
    void setVolume(double volume) override {
        std::lock_guard lock(e_->mutex);
        v_->volume = float(std::isnan(volume) ? 0 : std::clamp(volume, 0.0, 1.0));
    }
    void setRate(double rate) override {
        if (!(rate >= 0.01 && rate <= 100))
            rate = 1;
        std::lock_guard lock(e_->mutex);
        if (rate == v_->rate)
            return;
        const double at = v_->playing ? v_->startAt + (clock() - startedAt_) * v_->rate : pausedAt_;
        v_->rate = rate;
        if (v_->playing)
            restart(at);
    }
    void play() override {
        std::lock_guard lock(e_->mutex);
        if (v_->playing && !v_->ended)
            return;
        v_->playing = true;
        restart(pausedAt_);
    }
    void pause() override {
        std::lock_guard lock(e_->mutex);
        if (!v_->playing)
            return;
        pausedAt_ = v_->startAt + (clock() - startedAt_) * v_->rate;
        v_->playing = false;
        v_->powerL = v_->powerR = -160;
    }
    std::pair<double, double> averagePowerDb() const override {
        std::lock_guard lock(e_->mutex);
        return {v_->powerL, v_->powerR};
    }

private:
    double clock() const { return e_->now ? e_->now() : hostSeconds(); }
    // Under the lock.
    void restart(double at) {
        v_->startAt = at;
        v_->ended = false;
        ++v_->generation;
        startedAt_ = clock();
        e_->wake.notify_all();
    }
    std::shared_ptr<AudioPreviewEngine::Impl> e_;
    std::shared_ptr<Voice> v_;
    double pausedAt_ = 0;
    double startedAt_ = 0;
};

} // namespace

AudioPreviewEngine::AudioPreviewEngine(Clock now) : d(std::make_shared<Impl>()) {
    d->now = std::move(now);
    // Qt Multimedia is opened by the first preview (the diagnostic log names it when it cannot
    // be; the preview then plays into nothing, as without a device).
    if (!LazyLibrary::ensure(LazyLibrary::Group::sound)) {
        DebugLog::log("audio preview: no sound library; the preview plays into nothing");
    } else if (const QAudioDevice out = QMediaDevices::defaultAudioOutput(); !out.isNull()) {
        QAudioFormat format;
        format.setSampleRate(rate48k);
        format.setChannelCount(channels);
        format.setSampleFormat(QAudioFormat::Float);
        d->sink = std::make_unique<QAudioSink>(out, format);
        d->sink->setBufferSize(int(0.1 * rate48k * channels * sizeof(float)));
        d->device = std::make_unique<MixDevice>(*d);
        d->device->open(QIODevice::ReadOnly);
        // Running from the start (silence while nothing plays) keeps the latency the same for
        // the first sound as for every later one.
        d->sink->start(d->device.get());
        if (d->sink->error() != QAudio::NoError)
            DebugLog::log("audio preview: the sound device did not start");
    } else {
        DebugLog::log("audio preview: no sound device; the preview plays into nothing");
    }
    d->mixer = std::thread([impl = d.get()] { impl->run(); });
}

AudioPreviewEngine::~AudioPreviewEngine() = default;

bool AudioPreviewEngine::hasDevice() const {
    return d->sink != nullptr;
}

std::unique_ptr<AudioPreviewPlayer> AudioPreviewEngine::open(const std::filesystem::path &file) {
    auto reader = AudioReader::open(file);
    if (!reader)
        return nullptr;
    auto voice = std::make_shared<Voice>();
    voice->reader = std::move(reader);
    {
        std::lock_guard lock(d->mutex);
        d->voices.push_back(voice);
    }
    return std::make_unique<EnginePlayer>(d, voice);
}

} // namespace pictavo
