#include "video/playback/MoviePlayer.h"
#include "video/playback/HostClock.h"

#include "platform/AudioOutput.h"
#include "platform/AudioReader.h"
#include "platform/Dispatch.h"
#include "video/playback/DecodePriority.h"
#include "video/playback/ExactFrames.h"
#include "video/sources/MovieDecoder.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

namespace pictavo {

namespace {

// A queued frame counts as due this little before its time: the rounding of a time that went
// through another timebase, no more, so a frame is never shown before its time.
constexpr double dueSlack = 1e-6;

// A queued frame is let go once the frame after it has been due this long by the clock the GUI
// thread last read: the sound's clock may run a little behind the steady one the decode thread
// reckons with.
constexpr double passedMargin = 0.05;

// A seek made while the clock runs decodes on towards the frame due now for at most this long
// before it shows the frame it has reached: a decoder slower than the clock would never get there.
constexpr double chaseLimit = 0.5;

// A decoder behind the clock skips making pictures of the frames it has passed, but makes one at
// least this often, so that what is shown still moves while it catches up.
constexpr double pictureAtLeastEvery = 0.1;

// Names the calling thread, and so the decoder threads it makes: in top, perf and the bench's
// per-thread scheduling figures the playing's decoding is told apart from the rest.
void nameThisThread(const char *name) {
    pthread_setname_np(pthread_self(), name);
}

} // namespace

struct MoviePlayer::Impl {
    struct QueuedFrame {
        double pts = 0;
        VideoPicture picture;
    };

    std::filesystem::path url;
    double duration = 0;
    bool planes = false;   // pictures handed out as planes where the movie allows (set before load)
    int decodeThreads = 0; // the playing decoder's threads; 0: its own choice (set before load)
    bool waitsForFrames =
        false; // the clock starts once its first frames are decoded (set before load)
    std::function<void()> beforeEachDecode; // set at making, run on the decode thread
    // Host seconds, read on both threads (set at making): the steady clock, or a test's.
    std::function<double()> hostTime = hostSeconds;
    double hostNow() const { return hostTime(); }

    // Set by load(), used on the GUI thread afterwards.
    std::unique_ptr<ExactFrames> exact;
    std::unique_ptr<AudioReader> audioReader; // handed to the output on first use
    bool soundDeferred = false; // muted at load: the reader is opened when a level is set
    QTransform orientation;     // the pictures' display transform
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
    bool exhausted = false;           // the decoder has no more frames for this generation
    std::deque<QueuedFrame> queue;    // frames of the current generation, in order
    // The frame the seek of settledGeneration landed on, with the time it was sought for: a
    // paused track shows it rather than decoding the same frame again on the GUI thread.
    std::optional<std::pair<double, VideoPicture>> landed;
    std::vector<std::function<void()>> completions;
    PlayingStats stats;
    double frameStep = 0; // seconds between the last two frames decoded in order; 0: none yet
    // The clock as the GUI thread last set or read it, for the decode thread: source seconds, the
    // host time of the reading and the rate (0 while stopped).
    double seenTime = 0, seenHost = 0, seenRate = 0;

    // The clock (GUI thread). It runs through a seek: from the seek's target on, while the
    // decode thread brings the frame due.
    double anchorTime = 0; // source seconds at anchorHost
    double anchorHost = 0;
    double playRate = 0; // 0: stopped
    // Set while the clock, asked to run, stands until its first frames are decoded: the host
    // time it began to wait.
    std::optional<double> waitingSince;
    std::optional<QueuedFrame> shown;
    std::vector<QueuedFrame> letGo; // frames replaced by playingFrame, released after its lock

    // The clock's time at host time `host` by the last reading. Lock held.
    double seenAt(double host) const { return seenTime + (host - seenHost) * seenRate; }

    void see(double time, double host, double rate) {
        std::lock_guard lock(mutex);
        seenTime = time;
        seenHost = host;
        seenRate = rate;
    }

    // The decoder's next frame for playing. Lock not held.
    AVFramePtr next(MovieDecoder &decoder, double *pts) {
        if (beforeEachDecode)
            beforeEachDecode();
        return decoder.next(pts);
    }

    void decodeLoop(std::unique_ptr<MovieDecoder> decoder) {
        nameThisThread("movie-decode");
        waitYourTurnWhenWoken();
        AVFramePtr held; // decoded ahead of the queue's last frame
        double heldPts = 0;
        unsigned working = ~0u;
        double lastPicture = 0; // host time of the last frame queued
        std::unique_lock lock(mutex);
        const auto canWork = [&] {
            return quit || seekTo ||
                   (working == generation && !queueFull(hostNow()) && (held || !decoder->ended()));
        };
        for (;;) {
            // A full queue does not hold the decoding back while the GUI thread is late: the
            // frames the clock has passed go, so the frame due when the tick comes is there.
            while (!canWork()) {
                if (working == generation && !held && decoder->ended())
                    exhausted = true;
                const std::optional<double> passAt = frontPassedAt();
                if (!passAt) {
                    wake.wait(lock);
                } else if (const double wait = *passAt - hostNow(); wait > 0) {
                    wake.wait_for(lock, std::chrono::duration<double>(wait));
                } else {
                    queue.pop_front();
                    ++stats.dropped;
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
                // The frame showing at the target: the last one at or before it. A seek far
                // from its keyframe decodes for a while: a later seek or the player's end stops
                // it, rather than holding the GUI thread that waits to join or seek again.
                AVFramePtr showing;
                double showingPts = 0, pts = 0;
                bool overtaken = false;
                while (AVFramePtr f = next(*decoder, &pts)) {
                    if ((overtaken = superseded(working)))
                        break;
                    if (pts > target + ExactFrames::tolerance) {
                        held = std::move(f);
                        heldPts = pts;
                        break;
                    }
                    showing = std::move(f);
                    showingPts = pts;
                }
                if (overtaken) {
                    lock.lock();
                    continue;
                }
                if (!showing && held) { // the movie starts after the target
                    showing = std::move(held);
                    showingPts = heldPts;
                }
                const double seekStep = showing && held ? heldPts - showingPts : 0;
                std::optional<VideoPicture> picture;
                if (showing)
                    picture = decoder->picture(std::move(showing), planes);
                // The target's frame stays first in the queue: a track that asks for the frame
                // at the target (its seek's completion) gets it.
                std::optional<QueuedFrame> due = chase(*decoder, held, heldPts, working);
                lock.lock();
                if (working != generation)
                    continue;
                if (seekStep > 0)
                    frameStep = seekStep;
                if (picture) {
                    queue.push_back({showingPts, *picture});
                    landed.emplace(target, std::move(*picture));
                }
                if (due)
                    queue.push_back(std::move(*due));
                lastPicture = hostNow();
                settle();
                continue;
            }
            const unsigned g = working;
            lock.unlock();
            double pts = heldPts;
            AVFramePtr f = held ? std::move(held) : next(*decoder, &pts);
            // One frame ahead: a frame whose follower the clock has already passed is never
            // shown, and is not turned into a picture.
            double nextPts = 0;
            AVFramePtr after = f ? next(*decoder, &nextPts) : nullptr;
            lock.lock();
            const double now = hostNow();
            const bool passed = after && seenRate > 0 && g == generation &&
                                nextPts + passedMargin <= seenAt(now) &&
                                now - lastPicture < pictureAtLeastEvery;
            if (passed)
                ++stats.dropped;
            lock.unlock();
            std::optional<VideoPicture> picture;
            if (f && !passed)
                picture = decoder->picture(std::move(f), planes);
            const bool stepped = f && after && nextPts > pts;
            held = std::move(after);
            heldPts = nextPts;
            lock.lock();
            if (stepped)
                frameStep = nextPts - pts;
            if (g == generation && picture) {
                queue.push_back({pts, std::move(*picture)});
                lastPicture = now;
            }
        }
    }

    // The player is ending, or a later seek has come since generation `g` began. Lock not held.
    bool superseded(unsigned g) {
        std::lock_guard lock(mutex);
        return quit || g != generation;
    }

    // A seek made while the clock runs: the frames after the target that the clock has passed
    // while they decoded are decoded on but never made pictures, up to the frame due now, which
    // is returned (none when the target's own frame is still due). `held` is the frame after the
    // last one looked at, and stays the one after the returned frame. Lock not held.
    std::optional<QueuedFrame> chase(MovieDecoder &decoder, AVFramePtr &held, double &heldPts,
                                     unsigned g) {
        const double start = hostNow();
        AVFramePtr reached;
        double reachedPts = 0;
        for (;;) {
            if (!held) {
                double pts = 0;
                held = next(decoder, &pts);
                heldPts = pts;
                if (!held)
                    break;
            }
            const double now = hostNow();
            {
                std::lock_guard lock(mutex);
                if (quit || g != generation)
                    return std::nullopt;
                if (seenRate <= 0 || heldPts > seenAt(now) + dueSlack)
                    break;
            }
            if (reached) {
                std::lock_guard lock(mutex);
                ++stats.dropped;
            }
            reached = std::move(held);
            reachedPts = heldPts;
            if (now - start > chaseLimit)
                break;
        }
        if (!reached)
            return std::nullopt;
        std::optional<VideoPicture> picture = decoder.picture(std::move(reached), planes);
        if (!picture)
            return std::nullopt;
        return QueuedFrame{reachedPts, std::move(*picture)};
    }

    // The host time at which the first queued frame can no longer be shown: the one after it is
    // due by then. None while the clock stands or fewer than two frames wait. Lock held.
    std::optional<double> frontPassedAt() const {
        if (seenRate <= 0 || queue.size() < 2)
            return std::nullopt;
        return seenHost + (queue[1].pts + passedMargin - seenTime) / seenRate;
    }

    // What playingPicture at `seconds` found, after taking the frames due. Lock held.
    void count(double seconds) {
        ++stats.ticks;
        if (queue.empty())
            ++stats.nothingAhead;
        // Two or more frames behind the clock: more than the one frame off that the moment
        // between a tick and its frame's time allows.
        if (!shown || frameStep <= 0 || seconds - shown->pts < 2 * frameStep - dueSlack)
            return;
        if (queue.empty())
            ++stats.lateDecodes;
        else
            ++stats.lostInQueue;
    }

    // The seek of `generation` is done: its completions go to the GUI thread. Lock held.
    void settle() {
        settledGeneration = generation;
        for (auto &done : completions)
            if (done)
                Dispatch::onMain(std::move(done));
        completions.clear();
    }

    // The decode thread has what a waiting clock waits for: the frames of the latest seek up to
    // a full queue, or all the movie still has. Lock held.
    bool framesToRun() const {
        return settledGeneration == generation && (queueFull(hostNow()) || exhausted);
    }

    // The queue holds the lead it keeps at host time `host`, or as many pictures as it may.
    // Lock held.
    bool queueFull(double host) const {
        // Movies drawn together on the canvas keep the short queue: several play at once, and
        // a lead in time would hold tens of megabytes of planes for each.
        if (!waitsForFrames)
            return queue.size() >= shortQueue;
        if (queue.size() < 2)
            return false;
        const double lead = seenRate > 0 ? playingLead * seenRate : standingLead;
        if (queue.back().pts - seenAt(host) >= lead)
            return true;
        std::size_t bytes = 0;
        for (const QueuedFrame &f : queue)
            bytes += f.picture.bytes();
        return bytes >= queueBytes;
    }

    double clock() {
        if (playRate == 0 || waitingSince)
            return anchorTime;
        if (audio)
            if (const auto played = audio->position())
                return std::min(*played, duration);
        return std::min(anchorTime + (hostNow() - anchorHost) * playRate, duration);
    }

    // Sets the clock going from anchorTime now; the sound with it when it plays.
    void startRunning() {
        anchorHost = hostNow();
        if (playRate > 0 && ensureAudio())
            audio->play(anchorTime, playRate);
    }

    // The clock starts from anchorTime: now, or, for a player that waits for its frames and has
    // not got them, once it has (the next reading of the time sees to that). The decode thread
    // reckons with a standing clock meanwhile, so it drops no frame as passed. `host`: now.
    void runOrWait(double host) {
        anchorHost = host;
        waitingSince.reset();
        if (waitsForFrames && playRate > 0) {
            std::lock_guard lock(mutex);
            if (!framesToRun())
                waitingSince = host;
        }
        if (!waitingSince)
            startRunning();
    }

    // Ends the wait once the frames are there, or the wait has been too long: the clock then runs
    // from now.
    void endWaitWhenDue() {
        if (!waitingSince)
            return;
        const double now = hostNow();
        {
            std::lock_guard lock(mutex);
            if (!framesToRun() && now - *waitingSince < longestWait)
                return;
        }
        waitingSince.reset();
        startRunning();
        see(anchorTime, anchorHost, playRate);
        wake.notify_all();
    }

    // The rate the decode thread reckons with: none while the clock stands.
    double runningRate() const { return waitingSince ? 0 : playRate; }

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

std::unique_ptr<TrackPlayer> MoviePlayer::make(const std::filesystem::path &url,
                                               std::function<void()> beforeEachDecode,
                                               std::function<double()> hostTime) {
    auto player = std::unique_ptr<MoviePlayer>(new MoviePlayer(url));
    player->d->beforeEachDecode = std::move(beforeEachDecode);
    if (hostTime)
        player->d->hostTime = std::move(hostTime);
    return player;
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
    // The movie is opened once for what it is and its playing: each opening reads the streams'
    // headers and decodes a little, more than a second for a 1080p movie on a busy machine, and
    // nothing is shown before it is done. The decoder of exact frames (a player handing out
    // planes plays on a surface, which asks for none: theirs opens on first use) and the sound
    // open beside it. A player muted before it loads (a movie object's surface) opens its sound
    // only once it is given a level.
    std::unique_ptr<MovieDecoder> exactDecoder;
    std::thread exactOpener;
    if (!d->planes)
        exactOpener = std::thread([&] {
            nameThisThread("movie-exact");
            exactDecoder = MovieDecoder::open(d->url, exactDecoderThreads);
        });
    std::thread soundOpener;
    if (d->volume > 0)
        soundOpener = std::thread([&] { d->audioReader = AudioReader::open(d->url); });
    // The playing decoder's own threads are made as it opens: on a thread that waits its turn
    // when woken, so that they do too.
    std::unique_ptr<MovieDecoder> playDecoder;
    std::thread playOpener([&] {
        nameThisThread("movie-decode");
        waitYourTurnWhenWoken();
        playDecoder = MovieDecoder::open(d->url, d->decodeThreads);
    });
    playOpener.join();
    if (exactOpener.joinable())
        exactOpener.join();
    if (soundOpener.joinable())
        soundOpener.join();
    if (playDecoder && playDecoder->size().isEmpty())
        playDecoder.reset();
    if (playDecoder) {
        info.duration = playDecoder->duration();
        const QTransform turn = playDecoder->displayTransform();
        const QRectF shown = turn.mapRect(QRectF(QPointF(0, 0), QSizeF(playDecoder->size())));
        info.size = QSizeF(std::abs(shown.width()), std::abs(shown.height()));
        info.transformIdentity = turn.isIdentity();
        info.hasAudio = playDecoder->hasAudio();
        d->orientation = turn;
        if (d->volume <= 0)
            d->soundDeferred = true;
        if (exactDecoder || d->planes) {
            playDecoder->orientation = turn;
            if (exactDecoder) {
                exactDecoder->orientation = turn;
                d->exact = std::make_unique<ExactFrames>(std::move(exactDecoder));
                // The first frame is the first one asked for once the track is ready: it is
                // decoded here, beside the GUI thread, and kept for that question.
                d->exact->frame(0);
            }
            d->thread = std::thread(
                [this, dec = std::move(playDecoder)]() mutable { d->decodeLoop(std::move(dec)); });
        }
    } else {
        // No pictures: the sound alone, when there is one, makes the track.
        if (!d->audioReader)
            d->audioReader = AudioReader::open(d->url);
        if (d->audioReader)
            info.duration = d->audioReader->duration();
    }
    d->duration = std::max(info.duration, 0.01);
    return info;
}

double MoviePlayer::currentTime() {
    d->endWaitWhenDue();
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
    const bool starts = d->playRate == 0;
    d->anchorTime = d->clock();
    d->anchorHost = d->hostNow();
    d->playRate = rate;
    if (rate == 0) {
        d->waitingSince.reset();
        if (d->audio)
            d->audio->stop();
    } else if (starts) {
        d->runOrWait(d->anchorHost);
    } else if (!d->waitingSince) {
        d->startRunning();
    }
    d->see(d->anchorTime, d->anchorHost, d->runningRate());
    d->wake.notify_all(); // the frames it has queued may be passed sooner or later now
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
        d->startRunning();
        if (done)
            Dispatch::onMain(std::move(done));
        return;
    }
    {
        std::lock_guard lock(d->mutex);
        ++d->generation;
        d->exhausted = false;
        d->seekTo = d->anchorTime;
        d->queue.clear();
        d->landed.reset();
        d->completions.push_back(std::move(done));
    }
    // A running clock goes on from the target at once, with the sound: the pictures catch up
    // with it rather than holding it back, so a player sought while it plays is not left behind.
    // A player that waits for its frames stands at the target until they are decoded.
    d->runOrWait(d->hostNow());
    d->see(d->anchorTime, d->anchorHost, d->runningRate());
    d->wake.notify_all();
}

std::optional<QImage> MoviePlayer::playingFrame(double seconds) {
    const std::optional<VideoPicture> picture = playingPicture(seconds);
    return picture ? picture->toImage() : std::nullopt;
}

void MoviePlayer::preferPlanes() {
    d->planes = true;
}

int MoviePlayer::decoderThreads(int players, int processors) {
    if (players <= 1)
        return 0;
    return std::max(1, processors / players);
}

void MoviePlayer::waitForFramesToRun() {
    d->waitsForFrames = true;
}

void MoviePlayer::shareProcessors(int players) {
    d->decodeThreads = decoderThreads(players, int(std::thread::hardware_concurrency()));
}

std::optional<VideoPicture> MoviePlayer::playingPicture(double seconds) {
    {
        std::lock_guard lock(d->mutex);
        d->seenTime = seconds;
        d->seenHost = d->hostNow();
        d->seenRate = d->runningRate();
        for (int took = 0; !d->queue.empty() && d->queue.front().pts <= seconds + dueSlack;
             ++took) {
            if (took > 0)
                ++d->stats.dropped;
            if (d->shown)
                d->letGo.push_back(std::move(*d->shown));
            d->shown = std::move(d->queue.front());
            d->queue.pop_front();
        }
        if (d->seenRate > 0)
            d->count(seconds);
    }
    // The frames replaced go after the lock, so that the decode thread never waits on their
    // release; the list keeps its room for the next call.
    d->letGo.clear();
    d->wake.notify_all(); // frames taken, or the clock it reckons with has moved
    if (!d->shown)
        return std::nullopt;
    return d->shown->picture;
}

std::optional<QImage> MoviePlayer::frameAccurate(double seconds) {
    if (!d->exact && d->planes && d->thread.joinable())
        if (std::unique_ptr<MovieDecoder> decoder = MovieDecoder::open(d->url, exactDecoderThreads)) {
            decoder->orientation = d->orientation;
            d->exact = std::make_unique<ExactFrames>(std::move(decoder));
        }
    return d->exact ? d->exact->frame(seconds) : std::nullopt;
}

std::optional<QImage> MoviePlayer::seekedFrame(double seconds) {
    std::lock_guard lock(d->mutex);
    if (d->settledGeneration != d->generation || !d->landed || d->landed->first != seconds)
        return std::nullopt;
    return d->landed->second.toImage();
}

void MoviePlayer::setVolume(double volume) {
    d->volume = volume;
    if (volume > 0 && d->soundDeferred) {
        d->soundDeferred = false;
        d->audioReader = AudioReader::open(d->url);
    }
    if (d->audio)
        d->audio->setVolume(volume);
}

int MoviePlayer::exactSeeks() const {
    return d->exact ? d->exact->seeks() : 0;
}

MoviePlayer::PlayingStats MoviePlayer::playingStats() const {
    std::lock_guard lock(d->mutex);
    return d->stats;
}

} // namespace pictavo
