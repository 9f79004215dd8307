/*
 * Turns an output time into a picture for each video or GIF object the GPU playback does not show.
 * update() works out an object's source time, skips it while that time has hardly moved, and
 * otherwise takes the picture from a decoded GIF, from another object already fetching the same
 * moment, from a fetcher on its own thread, or from a blocking decode. Fetcher answers are posted
 * to the main thread, where take() drops overtaken ones and passes the rest to onFetched. The
 * per-object maps share the annotation index as key, so a changed signature must clear them
 * together.
 */
#include "editor/video/LiveObjectFrames.h"
#include "foundation/PathText.h"

#include "document/Annotation.h"
#include "platform/Dispatch.h"
#include "platform/MovieReader.h"
#include "video/sources/GIFPlayback.h"
#include "video/sources/SequentialFrameReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pictavo {

namespace {

// Goes by the name alone, ignoring case: "clip.GIF" counts, a GIF without the ending is handled as
// a movie.
bool isGIF(const QString &path) {
    return path.toLower().endsWith(QStringLiteral(".gif"));
}

// std::to_chars without a precision writes the shortest text that reads back as the same double,
// so two different times never give the same text in a signature.
QString shortest(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

class SequentialReader : public LiveObjectFrames::Reader {
public:
    explicit SequentialReader(std::unique_ptr<SequentialFrameReader> r) : r_(std::move(r)) {}
    std::optional<QImage> frame(double t) override { return r_->frame(t); }

private:
    std::unique_ptr<SequentialFrameReader> r_;
};

} // namespace

LiveObjectFrames::Sources LiveObjectFrames::fileSources() {
    Sources s;
    s.openReader = [](const QString &path, double from, double to) -> std::unique_ptr<Reader> {
        auto r = SequentialFrameReader::make(toPath(path), from, to);
        if (!r)
            return nullptr;
        return std::make_unique<SequentialReader>(std::move(r));
    };
    // One random-access reader per movie, shared by the objects that show it.
    auto readers = std::make_shared<std::map<QString, std::unique_ptr<MovieReader>>>();
    // The reader map is held by shared_ptr because std::function copies its callable: every copy
    // of these Sources then uses the same open movies.
    s.tolerantFrame = [readers](const QString &path, double t) -> std::optional<QImage> {
        // A failed open leaves a null entry, so the next call for that path tries to open it
        // again.
        auto &reader = (*readers)[path];
        std::string error;
        if (!reader)
            reader = MovieReader::open(toPath(path), &error);
        if (!reader)
            return std::nullopt;
        auto image = reader->frameAt(std::max(t, 0.0), 0, &error);
        if (!image)
            return std::nullopt;
        // An upright movie's frame is returned as decoded; only a real transform pays for the
        // smooth resampling.
        const QTransform m = reader->preferredTransform();
        return m.isIdentity() ? *image : image->transformed(m, Qt::SmoothTransformation);
    };
    s.transformIdentity = [](const QString &path) -> std::optional<bool> {
        std::string error;
        const auto reader = MovieReader::open(toPath(path), &error);
        if (!reader)
            return std::nullopt;
        return reader->preferredTransform().isIdentity();
    };
    s.duration = [](const QString &path) -> std::optional<double> {
        if (isGIF(path)) {
            const auto gif = GIFPlayback::make(toPath(path));
            return gif ? std::optional<double>(gif->duration()) : std::nullopt;
        }
        std::string error;
        const auto reader = MovieReader::open(toPath(path), &error);
        return reader ? std::optional<double>(reader->duration()) : std::nullopt;
    };
    s.gif = [](const QString &path) -> std::shared_ptr<const GIFPlayback> {
        return GIFPlayback::make(toPath(path));
    };
    s.openFetcher = [](const QString &path, FrameFetcher::Deliver deliver) {
        return FrameFetcher::open(toPath(path), SequentialFrameReader::tolerance,
                                  std::move(deliver));
    };
    return s;
}

LiveObjectFrames::LiveObjectFrames(Sources sources) : sources_(std::move(sources)) {}
LiveObjectFrames::~LiveObjectFrames() = default;

// A negative animTOut means no end. The millisecond of slack at both ends keeps rounding in x from
// hiding an object on its first or last frame.
bool LiveObjectFrames::visible(const Annotation &a, double x) {
    return x >= a.animTIn - 0.001 && (a.animTOut < 0 || x <= a.animTOut + 0.001);
}

// A videoSrcIn of 0 or more marks a trimmed clip, which holds near its end instead of looping:
// with source 2 to 5 and animTIn 10, x = 11 gives 3 and x = 20 gives 4.966. Otherwise the source
// loops: with length 4 and animTIn 1, x = 10 gives 9 mod 4 = 1. An unknown or tiny length gives 0.
double LiveObjectFrames::sourceTime(const Annotation &a, double x,
                                    const std::function<std::optional<double>()> &duration) {
    const double e = x - a.animTIn;
    if (a.videoSrcIn >= 0)
        return std::min(std::max(a.videoSrcIn + e, a.videoSrcIn),
                        std::max(a.videoSrcOut - endHold, a.videoSrcIn));
    const std::optional<double> d = duration ? duration() : std::nullopt;
    if (!d)
        return 0;
    const double elapsed = a.animTIn <= 0 ? std::max(x, 0.0) : std::max(e, 0.0);
    return *d > 0.01 ? std::fmod(elapsed, *d) : 0;
}

QString LiveObjectFrames::signature(const Annotation &a) {
    return a.videoObjectPath + u'|' + shortest(a.videoSrcIn) + u'|' + shortest(a.videoSrcOut) +
           u'|' + shortest(a.animTIn);
}

// The base track's known length spares opening its file again, unless the base is blank.
std::optional<double> LiveObjectFrames::clipSourceDuration(const QString &path, const Base &base) {
    if (const auto it = durations_.find(path); it != durations_.end())
        return it->second;
    std::optional<double> d;
    if (!base.blank && !base.path.isEmpty() && base.path == path)
        d = base.duration;
    else if (sources_.duration)
        d = sources_.duration(path);
    // Only a real length is kept: a file that cannot be read now is asked again next time.
    if (!d || !std::isfinite(*d) || *d <= 0)
        return std::nullopt;
    durations_[path] = *d;
    return d;
}

// The base's answer is not cached, as it comes with each call. For other files an unreadable one
// is kept as false until clear(), which sends its objects to the random-access path.
bool LiveObjectFrames::transformOK(const QString &path, const Base &base) {
    if (!base.path.isEmpty() && path == base.path)
        return base.transformIdentity;
    if (const auto it = transformOK_.find(path); it != transformOK_.end())
        return it->second;
    const std::optional<bool> identity =
        sources_.transformIdentity ? sources_.transformIdentity(path) : std::nullopt;
    return transformOK_[path] = identity.value_or(false);
}

// The blocking path. A forward reader is reused while f moves ahead by at most 3 seconds; a step
// back or a longer jump opens a new one at f. When it yields no image, the base's exact frames or
// the random-access reader step in.
std::optional<QImage> LiveObjectFrames::movieFrame(std::int64_t i, const Annotation &a, double f,
                                                   const Base &base) {
    const QString &path = a.videoObjectPath;
    if (transformOK(path, base)) {
        const double g = seqT_.count(i) ? seqT_[i] : -1;
        if (!seq_.count(i) || !keepsReader(f, g)) {
            double end;
            // The window must reach past f even at the held end: with videoSrcOut 5 and f = 4.98,
            // the reader is opened up to 5.08.
            if (a.videoSrcIn >= 0)
                end = std::max(a.videoSrcOut, f + 0.1);
            else
                end = std::max(f + 0.1, clipSourceDuration(path, base).value_or(f + 0.1));
            auto reader = sources_.openReader ? sources_.openReader(path, f, end) : nullptr;
            ++readersOpened_;
            if (reader)
                seq_[i] = std::move(reader);
            else
                seq_.erase(i);
        }
        seqT_[i] = f;
        if (const auto it = seq_.find(i); it != seq_.end())
            if (auto image = it->second->frame(f))
                return image;
    }
    if (!base.path.isEmpty() && path == base.path)
        return base.frameAccurate ? base.frameAccurate(f) : std::nullopt;
    return sources_.tolerantFrame ? sources_.tolerantFrame(path, f) : std::nullopt;
}

bool LiveObjectFrames::update(double x, const std::vector<Annotation> &annotations,
                              const std::set<std::int64_t> &gpuClipIndices,
                              std::map<std::int64_t, QImage> &frames, const Base &base) {
    bool redraw = false;
    // Followers belong to one update only; left in place, an object that has since moved to
    // another time would receive this fetch's picture.
    for (auto &[i, fetch] : fetch_)
        fetch.followers.clear();
    // Keyed by the exact double: objects share a fetch only when their source times are equal to
    // the bit, as with copies having the same timing.
    std::map<std::pair<QString, double>, Leader> leaders;
    for (std::size_t n = 0; n < annotations.size(); ++n) {
        const auto i = std::int64_t(n);
        const Annotation &a = annotations[n];
        if (a.videoObjectPath.isEmpty() || gpuClipIndices.count(i))
            continue;
        const QString sig = signature(a);
        // A new path, trim or start makes everything held for the index stale, including the
        // picture on the canvas. Erasing the fetch also removes its serial, so its late answers
        // find no match in take().
        if (sig_[i] != sig) {
            sig_[i] = sig;
            seq_.erase(i);
            seqT_.erase(i);
            lastSrcT_.erase(i);
            fetch_.erase(i);
            redraw |= frames.erase(i) > 0;
        }
        if (!visible(a, x)) {
            if (frames.erase(i)) {
                lastSrcT_.erase(i);
                redraw = true;
            }
            seq_.erase(i);
            seqT_.erase(i);
            if (const auto it = fetch_.find(i); it != fetch_.end())
                it->second.wanted = 0; // the fetcher stays open for the object's return
            continue;
        }
        const QString &path = a.videoObjectPath;
        const double f = sourceTime(a, x, [&] { return clipSourceDuration(path, base); });
        // The comparison is with the last time shown, not the last time asked, so small steps add
        // up: after a frame at 0, 0.02 is skipped and 0.04 is fetched.
        if (const auto it = lastSrcT_.find(i);
            it != lastSrcT_.end() && std::abs(it->second - f) < frameTime)
            continue;
        std::optional<QImage> frame;
        if (isGIF(path)) {
            auto &gif = gifs_[path];
            if (!gif && sources_.gif)
                gif = sources_.gif(path);
            if (!gif) {
                // Removing the empty entry lets the next update try the file again.
                gifs_.erase(path);
                continue;
            }
            const double d = gif->duration();
            const double looped = d > 0 ? std::fmod(std::max(f, 0.0), d) : 0;
            frame = gif->frames()[gif->index(looped)];
        } else if (const auto led = leaders.find({path, f}); led != leaders.end()) {
            redraw |= follow(i, f, led->second, frames);
            continue;
        } else if (Fetch *fetch = transformOK(path, base) ? fetchFor(i, path) : nullptr) {
            ++fetches_;
            // Registered before the answer is known, so later objects in this loop can either copy
            // the ready frame or wait as followers.
            Leader &leader = leaders[{path, f}];
            leader.index = i;
            if (std::optional<FrameFetcher::Answer> hit = fetch->fetcher->ready(f)) {
                fetch->wanted = 0; // an answer still on its way is older
                frames[i] = std::move(hit->image);
                leader.ready = frames[i];
                lastSrcT_[i] = f;
                redraw = true;
            } else if (!fetch->wanted || fetch->f != f) {
                // Reached only when nothing is awaited or the awaited time differs, so repeated
                // updates at one f do not restart the decode. lastSrcT_ stays unset until the
                // exact frame comes.
                fetch->f = f;
                fetch->answered = false;
                fetch->wanted = fetch->fetcher->request(f);
            }
            continue;
        } else {
            frame = movieFrame(i, a, f, base);
        }
        ++fetches_;
        // After a failed decode the old picture and lastSrcT_ stay, so the next update tries
        // again.
        if (frame) {
            frames[i] = std::move(*frame);
            lastSrcT_[i] = f;
            redraw = true;
        }
    }
    return redraw;
}

bool LiveObjectFrames::follow(std::int64_t i, double f, Leader &leader,
                              std::map<std::int64_t, QImage> &frames) {
    // The object's own fetch, if it had one, waits for nothing now.
    if (const auto own = fetch_.find(i); own != fetch_.end())
        own->second.wanted = 0;
    if (leader.ready) {
        frames[i] = *leader.ready;
        lastSrcT_[i] = f;
        return true;
    }
    // at() finds the entry because a leader is registered only after fetchFor() returned its
    // fetch, and the loop erases fetches only under the index it is handling.
    fetch_.at(leader.index).followers.insert(i);
    return false;
}

// A fetcher that failed to open is stored as null too, so the movie is not reopened at each
// update; the caller then falls back to movieFrame().
LiveObjectFrames::Fetch *LiveObjectFrames::fetchFor(std::int64_t i, const QString &path) {
    if (!sources_.openFetcher)
        return nullptr;
    auto it = fetch_.find(i);
    if (it == fetch_.end()) {
        Fetch fetch;
        fetch.serial = ++fetchSerial_;
        // The callback holds only a weak pointer, so an answer reaching the main thread after this
        // object's destruction is dropped.
        std::weak_ptr<LiveObjectFrames *> self = self_;
        fetch.fetcher = sources_.openFetcher(
            path, [self, i, serial = fetch.serial](const FrameFetcher::Answer &answer) {
                Dispatch::onMain([self, i, serial, answer] {
                    if (const auto live = self.lock())
                        (*live)->take(i, serial, answer);
                });
            });
        it = fetch_.emplace(i, std::move(fetch)).first;
    }
    return it->second.fetcher ? &it->second : nullptr;
}

void LiveObjectFrames::take(std::int64_t i, std::uint64_t serial,
                            const FrameFetcher::Answer &answer) {
    // The serial rules out a former fetcher under the same index, the request number an older time
    // on the present one.
    const auto it = fetch_.find(i);
    if (it == fetch_.end() || it->second.serial != serial || it->second.wanted != answer.request)
        return; // overtaken, or the object is gone or changed
    Fetch &fetch = it->second;
    fetch.answered = true;
    std::set<std::int64_t> shown = fetch.followers;
    shown.insert(i);
    // An inexact picture is shown but keeps the request and followers, so the exact one still
    // reaches them all. Only the exact frame sets lastSrcT_, which ends further asking for that
    // time.
    if (answer.exact) {
        fetch.wanted = 0;
        for (const std::int64_t k : shown)
            lastSrcT_[k] = fetch.f;
        fetch.followers.clear();
    }
    if (onFetched)
        for (const std::int64_t k : shown)
            onFetched(k, answer.image);
}

// The timeout holds for each fetch in turn: three pending at 5000 ms can take 15 seconds.
// onFetched must not reset or clear objects here, since that would erase entries from the map
// being walked.
void LiveObjectFrames::settle(int timeoutMs) {
    for (auto &[i, fetch] : fetch_) {
        if (!fetch.wanted || !fetch.fetcher)
            continue;
        if (const auto answer = fetch.fetcher->awaitExact(fetch.wanted, timeoutMs))
            take(i, fetch.serial, *answer);
    }
}

int LiveObjectFrames::pendingFetches() const {
    return int(std::count_if(fetch_.begin(), fetch_.end(),
                             [](const auto &entry) { return entry.second.wanted != 0; }));
}

int LiveObjectFrames::unansweredFetches() const {
    return int(std::count_if(fetch_.begin(), fetch_.end(), [](const auto &entry) {
        return entry.second.wanted != 0 && !entry.second.answered;
    }));
}

// The object also leaves other fetches' followers, or a leader's answer would still reach it. With
// sig_ gone, the next update sees a changed signature and drops the old picture.
void LiveObjectFrames::resetObject(std::int64_t index) {
    fetch_.erase(index);
    for (auto &[i, fetch] : fetch_)
        fetch.followers.erase(index);
    sig_.erase(index);
    lastSrcT_.erase(index);
    seq_.erase(index);
    seqT_.erase(index);
}

// fetchSerial_ is not reset, so answers still queued from closed fetchers cannot match new ones.
// The canvas's frame map is left to the caller.
void LiveObjectFrames::clear() {
    fetch_.clear();
    sig_.clear();
    lastSrcT_.clear();
    seq_.clear();
    seqT_.clear();
    gifs_.clear();
    transformOK_.clear();
    durations_.clear();
}

} // namespace pictavo
