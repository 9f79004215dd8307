#include "video/playback/MoviePlayer.h"
#include "video/playback/HostClock.h"

#include "platform/AudioOutput.h"
#include "platform/AudioReader.h"
#include "platform/Dispatch.h"
#include "platform/MovieReader.h"
#include "video/playback/ExactFrames.h"
#include "video/sources/MovieDecoder.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pictavo {

namespace {

// A queued frame counts as due this little before its time (clock rounding). Below the track's
// 1 ms slack at a removed range's start, so the range's first frame is never shown before the
// tick sees the range and jumps over it.
constexpr double dueSlack = 0.0005;

// A queued frame is let go once the frame after it has been due this long by the clock the GUI
// thread last read: the sound's clock may run a little behind the steady one the decode thread
// reckons with.
constexpr double passedMargin = 0.05;

} // namespace

struct MoviePlayer::Impl {
    struct QueuedFrame {
        double pts = 0;
        QImage image;
    };

    std::filesystem::path url;
    double duration = 0;

    // Set by load(), used on the GUI thread afterwards.
    std::unique_ptr<ExactFrames> exact;
    std::unique_ptr<AudioReader> audioReader; // handed to the output on first use
    std::unique_ptr<AudioOutput> audio;
    double volume = 1;

    // The decode thread and what it shares with the GUI thread.
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool quit = false;
    std::optional<double> seekTo;     // a seek the thread has not begun
    unsigned generation = 0;          // bumped by every seek
    unsigned settledGeneration = ~0u; // the seek whose first frame is queued (or gave up)
    std::deque<QueuedFrame> queue;    // frames of the current generation, in order
    // The frame the seek of settledGeneration landed on, with the time it was sought for: a
    // paused track shows it rather than decoding the same frame again on the GUI thread.
    std::optional<std::pair<double, QImage>> landed;
    std::vector<std::function<void()>> completions;
    long long dropped = 0;
    // The clock as the GUI thread last read it, for the decode thread: source seconds, the host
    // time of the reading and the rate (0 while stopped or settling).
    double seenTime = 0, seenHost = 0, seenRate = 0;

    // The clock (GUI thread).
    double anchorTime = 0; // source seconds at anchorHost
    double anchorHost = 0;
    double playRate = 0;   // 0: stopped
    bool settling = false; // a seek is under way: the clock holds until its frame is there
    std::optional<QueuedFrame> shown;

    void decodeLoop(std::unique_ptr<MovieDecoder> decoder) {
        AVFramePtr held; // decoded ahead of the queue's last frame
        double heldPts = 0;
        unsigned working = ~0u;
        std::unique_lock lock(mutex);
        const auto canWork = [&] {
            return quit || seekTo ||
                   (working == generation && queue.size() < queueLength && !decoder->ended());
        };
        for (;;) {
            // A full queue does not hold the decoding back while the GUI thread is late: the
            // frames the clock has passed go, so the frame due when the tick comes is there.
            while (!canWork()) {
                const std::optional<double> passAt = frontPassedAt();
                if (!passAt) {
                    wake.wait(lock);
                } else if (const double wait = *passAt - hostSeconds(); wait > 0) {
                    wake.wait_for(lock, std::chrono::duration<double>(wait));
                } else {
                    queue.pop_front();
                    ++dropped;
                }
            }
            if (quit)
                return;
            if (seekTo) {
                const double target = *seekTo;
                seekTo.reset();
                working = generation;
                lock.unlock();
                held.reset();
                decoder->seek(target);
                // The frame showing at the target: the last one at or before it.
                AVFramePtr showing;
                double showingPts = 0, pts = 0;
                while (AVFramePtr f = decoder->next(&pts)) {
                    if (pts > target + ExactFrames::tolerance) {
                        held = std::move(f);
                        heldPts = pts;
                        break;
                    }
                    showing = std::move(f);
                    showingPts = pts;
                }
                if (!showing && held) { // the movie starts after the target
                    showing = std::move(held);
                    showingPts = heldPts;
                }
                std::optional<QImage> image;
                if (showing)
                    image = decoder->image(showing.get());
                lock.lock();
                if (working != generation)
                    continue;
                if (image) {
                    queue.push_back({showingPts, *image});
                    landed.emplace(target, std::move(*image));
                }
                settle();
                continue;
            }
            const unsigned g = working;
            lock.unlock();
            double pts = heldPts;
            AVFramePtr f = held ? std::move(held) : decoder->next(&pts);
            std::optional<QImage> image;
            if (f)
                image = decoder->image(f.get());
            lock.lock();
            if (g == generation && image)
                queue.push_back({pts, std::move(*image)});
        }
    }

    // The host time at which the first queued frame can no longer be shown: the one after it is
    // due by then. None while the clock stands or fewer than two frames wait. Lock held.
    std::optional<double> frontPassedAt() const {
        if (seenRate <= 0 || queue.size() < 2)
            return std::nullopt;
        return seenHost + (queue[1].pts + passedMargin - seenTime) / seenRate;
    }

    // The seek of `generation` is done: its completions go to the GUI thread. Lock held.
    void settle() {
        settledGeneration = generation;
        for (auto &done : completions)
            if (done)
                Dispatch::onMain(std::move(done));
        completions.clear();
    }

    double clock() {
        if (settling) {
            std::lock_guard lock(mutex);
            if (settledGeneration != generation)
                return anchorTime;
            settling = false;
            startRunning();
        }
        if (playRate == 0)
            return anchorTime;
        if (audio)
            if (const auto played = audio->position())
                return std::min(*played, duration);
        return std::min(anchorTime + (hostSeconds() - anchorHost) * playRate, duration);
    }

    void startRunning() {
        anchorHost = hostSeconds();
        if (playRate > 0 && ensureAudio())
            audio->play(anchorTime, playRate);
    }

    bool ensureAudio() {
        if (!audio && audioReader) {
            audio = std::make_unique<AudioOutput>(std::move(audioReader));
            audio->setVolume(volume);
        }
        return audio != nullptr;
    }
};

MoviePlayer::MoviePlayer(std::filesystem::path url) : d(std::make_unique<Impl>()) {
    d->url = std::move(url);
}

std::unique_ptr<TrackPlayer> MoviePlayer::make(const std::filesystem::path &url) {
    return std::unique_ptr<TrackPlayer>(new MoviePlayer(url));
}

MoviePlayer::~MoviePlayer() {
    {
        std::lock_guard lock(d->mutex);
        d->quit = true;
        d->completions.clear();
    }
    d->wake.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

MovieInfo MoviePlayer::load() {
    MovieInfo info;
    std::string error;
    std::unique_ptr<MovieReader> reader = MovieReader::open(d->url, &error);
    d->audioReader = AudioReader::open(d->url);
    if (reader) {
        info.duration = reader->duration();
        const QTransform turn = reader->preferredTransform();
        const QRectF shown = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(reader->size())));
        info.size = QSizeF(std::abs(shown.width()), std::abs(shown.height()));
        info.transformIdentity = turn.isIdentity();
        auto exactDecoder = MovieDecoder::open(d->url);
        auto playDecoder = MovieDecoder::open(d->url);
        if (exactDecoder && playDecoder) {
            exactDecoder->orientation = turn;
            playDecoder->orientation = turn;
            d->exact = std::make_unique<ExactFrames>(std::move(exactDecoder));
            d->thread = std::thread(
                [this, dec = std::move(playDecoder)]() mutable { d->decodeLoop(std::move(dec)); });
        }
    } else if (d->audioReader) {
        info.duration = d->audioReader->duration();
    }
    d->duration = std::max(info.duration, 0.01);
    return info;
}

double MoviePlayer::currentTime() {
    return d->clock();
}

double MoviePlayer::rate() const {
    return d->playRate;
}

void MoviePlayer::setRate(double rate) {
    if (!std::isfinite(rate) || rate < 0)
        return;
    if (rate == d->playRate)
        return;
    d->anchorTime = d->clock();
    d->playRate = rate;
    {
        std::lock_guard lock(d->mutex);
        d->seenRate = 0; // until the next frame is asked for at the new rate
    }
    if (rate == 0) {
        if (d->audio)
            d->audio->stop();
        return;
    }
    if (!d->settling)
        d->startRunning();
}

void MoviePlayer::seek(double seconds, std::function<void()> done) {
    if (!std::isfinite(seconds))
        return;
    // The sound output is made on the GUI thread at the first seek (the track's first frame),
    // so connecting to the sound server does not hold up the start of playback.
    if (d->ensureAudio())
        d->audio->stop();
    d->anchorTime = std::clamp(seconds, 0.0, d->duration);
    d->shown.reset();
    if (!d->thread.joinable()) { // no pictures: the sound alone keeps time
        d->settling = false;
        d->startRunning();
        if (done)
            Dispatch::onMain(std::move(done));
        return;
    }
    d->settling = true;
    {
        std::lock_guard lock(d->mutex);
        ++d->generation;
        d->seenRate = 0;
        d->seekTo = d->anchorTime;
        d->queue.clear();
        d->landed.reset();
        d->completions.push_back(std::move(done));
    }
    d->wake.notify_all();
}

std::optional<QImage> MoviePlayer::playingFrame() {
    const double t = d->clock();
    // The frames replaced here are let go after the lock, so that the decode thread never waits
    // on their release.
    std::vector<Impl::QueuedFrame> passed;
    int took = 0;
    {
        std::lock_guard lock(d->mutex);
        d->seenTime = t;
        d->seenHost = hostSeconds();
        d->seenRate = d->settling ? 0 : d->playRate;
        for (; !d->queue.empty() && d->queue.front().pts <= t + dueSlack; ++took) {
            if (took > 0)
                ++d->dropped;
            if (d->shown)
                passed.push_back(std::move(*d->shown));
            d->shown = std::move(d->queue.front());
            d->queue.pop_front();
        }
    }
    d->wake.notify_all(); // frames taken, or the clock it reckons with has moved
    if (!d->shown)
        return std::nullopt;
    return d->shown->image;
}

std::optional<QImage> MoviePlayer::frameAccurate(double seconds) {
    return d->exact ? d->exact->frame(seconds) : std::nullopt;
}

std::optional<QImage> MoviePlayer::seekedFrame(double seconds) {
    std::lock_guard lock(d->mutex);
    if (d->settledGeneration != d->generation || !d->landed || d->landed->first != seconds)
        return std::nullopt;
    return d->landed->second;
}

void MoviePlayer::setVolume(double volume) {
    d->volume = volume;
    if (d->audio)
        d->audio->setVolume(volume);
}

long long MoviePlayer::droppedFrames() const {
    std::lock_guard lock(d->mutex);
    return d->dropped;
}

} // namespace pictavo
