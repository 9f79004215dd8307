/*
 * Makes the picture strips for the base video, the video clips and the minimap, reading most
 * frames in low-priority pool jobs. syncClipThumbnails is the hub: it takes cached strips, starts
 * jobs for those missing or too short, and is run again when a job delivers. Jobs post their
 * results to the application object's thread, where the caches and views are touched. What jobs
 * and owner share is the locked set of wanted keys, which lets a job stop once its range is no
 * longer needed. The base strip goes its own way: a few frames at once, then a denser set in the
 * background.
 */
#include "editor/video/TimelineThumbnails.h"
#include "foundation/PathText.h"

#include "platform/MovieReader.h"
#include "video/playback/VideoTrack.h"
#include "video/sources/GIFPlayback.h"
#include "video/sources/MovieDecoder.h"
#include "video/timeline/VideoMinimapView.h"
#include "video/timeline/VideoTimelineView.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// Background jobs give way to everything else in the pool.
constexpr int lowPriority = -10;

} // namespace

TimelineThumbnails::TimelineThumbnails(Hooks hooks, QObject *parent)
    : QObject(parent), hooks_(std::move(hooks)) {
    // Must run before the first sync, which stamps newly wanted ranges with its reading.
    clock_.start();
}

TimelineThumbnails::~TimelineThumbnails() {
    // Jobs still queued find nothing wanted and stop before decoding.
    const std::lock_guard lock(wanted_->lock);
    // Jobs hold the set through their own shared pointer, so it outlives this object, and a
    // running job sees the empty set before its next picture.
    wanted_->keys.clear();
}

// ------------------------------------------------------------------------ pure parts

QImage TimelineThumbnails::scaled(const QImage &frame, double aspect) {
    if (frame.isNull())
        return frame;
    const double drawn = height * aspect;
    // An aspect that is infinite, not a number or absurdly large falls back to 2 pixels, since
    // converting such a value to int is undefined.
    const int w = std::max(2, std::isfinite(drawn) && drawn < 1e6 ? int(drawn) : 2);
    QImage out = frame.scaled(w, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return out.isNull() ? frame : out;
}

// Takes the middle of n equal slots, so neither the very first nor the very last moment is asked
// for. From 0 over 12 s with n = 4 this gives 1.5, 4.5, 7.5 and 10.5; n of 0 or less gives none.
std::vector<double> TimelineThumbnails::sampleTimes(double from, double length, int n) {
    std::vector<double> out;
    out.reserve(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        out.push_back(from + length * (i + 0.5) / n);
    return out;
}

int TimelineThumbnails::denseCount(double seconds) {
    const double m = std::floor(seconds * 0.25);
    // One picture per 4 s, and no dense strip below 52 s (13 pictures). Written as a negation so
    // that a length that is not a number gives 0 as well.
    if (!(m >= 13))
        return 0;
    return int(std::min(m, double(maxDense)));
}

int TimelineThumbnails::clipWanted(double seconds) {
    const double n = std::floor(seconds * 0.25);
    // A length that is infinite or not a number ends at minClip, never in the conversion to int.
    return int(std::min(std::max(std::isfinite(n) ? n : 0.0, double(minClip)), double(maxClip)));
}

bool TimelineThumbnails::isVideoClip(const Annotation &a) {
    return !a.videoObjectPath.isEmpty() && a.videoSrcIn >= 0;
}

TimelineThumbnails::ClipRange TimelineThumbnails::visibleRange(const Annotation &a) {
    ClipRange r;
    r.s = a.videoSrcIn;
    r.e = std::max(a.videoSrcOut, r.s + 0.1);
    // The clip may be shown for less time than its source range lasts. Source 5 … 20 shown from 2
    // to 8 gives 5 … 11. Both limits keep at least 0.1 s, so the range never turns empty or
    // backwards.
    if (a.animTOut >= 0)
        r.e = std::min(r.e, r.s + std::max(a.animTOut - a.animTIn, 0.1));
    return r;
}

QString TimelineThumbnails::rangeKey(const QString &path, ClipRange r) {
    // Rounded to hundredths, so ranges that differ by less usually share one strip and one job.
    return path + QLatin1Char('|') + QString::asprintf("%.2f", r.s) + QLatin1Char('|') +
           QString::asprintf("%.2f", r.e);
}

const QImage &TimelineThumbnails::minimapGapTile() {
    // One tile is made on the first call and shared from then on. Its copies keep the same
    // cacheKey, which is how syncClipThumbnails can tell that a gap has not changed.
    static const QImage tile = [] {
        QImage img(32, 18, QImage::Format_RGB32);
        if (img.isNull()) {
            // Too little memory even for this: a one-pixel tile still marks the gap.
            QImage one(1, 1, QImage::Format_RGB32);
            one.fill(QColor::fromRgbF(0.14f, 0.14f, 0.14f));
            return one;
        }
        img.fill(QColor::fromRgbF(0.14f, 0.14f, 0.14f));
        QPainter p(&img);
        const QColor square = QColor::fromRgbF(0.2f, 0.2f, 0.2f);
        // Rows counted from the bottom edge, as the squares were laid out.
        const auto at = [&](int x, int yFromBottom) {
            // Turns the count from the bottom into a top edge: 0 becomes y = 12, 6 stays 6 and 12
            // becomes 0.
            p.fillRect(QRect(x, 18 - yFromBottom - 6, 6, 6), square);
        };
        for (int x : {0, 12, 24})
            at(x, 0);
        for (int x : {6, 18, 30})
            at(x, 6); // the last one is cut to 2 pixels by the edge
        for (int x : {0, 12, 24})
            at(x, 12);
        return img;
    }();
    return tile;
}

std::vector<QImage> TimelineThumbnails::composeMinimap(double duration,
                                                       const std::vector<Segment> &segments) {
    const double d = std::max(duration, 0.01);
    // One picture per 2 s, held to 12 … 36: a 60 s timeline gets 30, a 10 s one gets 12.
    const int n = int(std::min(std::max(std::floor(d * 0.5), 12.0), 36.0));
    std::vector<QImage> out;
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double t = d * (i + 0.5) / n;
        const Segment *front = nullptr;
        // Where segments overlap, the highest index wins. The start has a small tolerance against
        // rounding and the end is exclusive, so of two clips that meet, the later one owns the
        // joint.
        for (const Segment &s : segments)
            if (s.start - 0.000001 <= t && t < s.end && (!front || s.index > front->index))
                front = &s;
        if (!front || !front->pictures || front->pictures->empty()) {
            out.push_back(minimapGapTile());
            continue;
        }
        const auto &pics = *front->pictures;
        const double f = (t - front->start) / std::max(front->end - front->start, 0.01);
        // Picks the picture by how far t lies through the segment: t = 7 in 2 … 12 with 4 pictures
        // gives 0.5 × 4 = 2. The clamp catches the slightly negative value that the start
        // tolerance allows.
        const auto k =
            std::clamp<std::ptrdiff_t>(std::ptrdiff_t(std::floor(f * double(pics.size()))), 0,
                                       std::ptrdiff_t(pics.size()) - 1);
        out.push_back(pics[std::size_t(k)]);
    }
    return out;
}

// ------------------------------------------------------------------------ reading frames

std::vector<QImage> TimelineThumbnails::readFrames(const fs::path &file, bool gif,
                                                   const std::vector<double> &times, double aspect,
                                                   const std::function<bool()> &keepGoing) {
    std::vector<QImage> out;
    if (gif) {
        const auto g = GIFPlayback::make(file);
        if (!g)
            return out;
        for (double t : times) {
            if (keepGoing && !keepGoing())
                break;
            // Times past the end wrap round as the GIF loops: 7.5 s in a 3 s loop reads 1.5 s. A
            // length of 0 always reads the first moment.
            double u = g->duration() > 0 ? std::fmod(t, g->duration()) : 0;
            u = std::max(u, 0.0);
            const std::size_t i = g->index(u);
            if (i < g->frames().size())
                out.push_back(scaled(g->frames()[i], aspect > 0 ? aspect : 0.05));
        }
        return out;
    }
    auto decoder = MovieDecoder::open(file, readerThreads);
    if (!decoder)
        return out;
    for (double t : times) {
        // Asked before each picture, so a stop takes effect within one seek and returns what has
        // been read so far. The result can therefore be shorter than times.
        if (keepGoing && !keepGoing())
            break;
        decoder->seek(t);
        // From the keyframe before t, decode on until a frame no more than the tolerance early.
        AVFramePtr chosen;
        double seconds = 0;
        // If the movie runs out before t is reached, the last frame decoded stands in for it.
        while (AVFramePtr f = decoder->next(&seconds)) {
            chosen = std::move(f);
            if (seconds >= t - tolerance)
                break;
        }
        if (!chosen)
            continue;
        const auto image = decoder->image(chosen.get());
        if (!image || image->isNull())
            continue;
        // An aspect of 0 or less asks for the frame's own shape.
        const double a =
            aspect > 0 ? aspect : double(image->width()) / std::max(image->height(), 1);
        // The copy gives the picture pixels of its own, so it does not depend on the decoder's
        // buffer once the decoder moves on or closes.
        out.push_back(scaled(image->copy(), a));
    }
    return out;
}

// Splits the times over several pool jobs and calls done once, on the pool thread of whichever
// part ends last. Nothing waits for the parts, so it can be called from a pool job without
// blocking it. No times still make one part, so done runs then too, with an empty list.
void TimelineThumbnails::readFramesInParts(const fs::path &file, bool gif,
                                           const std::vector<double> &times, double aspect,
                                           std::function<bool()> keepGoing,
                                           std::function<void(std::vector<QImage>)> done) {
    // A GIF is decoded whole by each reading: one part.
    const std::size_t parts =
        gif ? 1 : std::clamp<std::size_t>(times.size(), 1, std::size_t(readerParts));
    // Shared by the parts of one reading and freed with the last of them. The lock covers both the
    // results and the count of parts still running.
    struct Reading {
        std::mutex lock;
        std::vector<std::vector<QImage>> parts;
        std::size_t left = 0;
    };
    auto reading = std::make_shared<Reading>();
    reading->parts.resize(parts);
    reading->left = parts;
    auto finish = std::make_shared<std::function<void(std::vector<QImage>)>>(std::move(done));
    auto goOn = std::make_shared<std::function<bool()>>(std::move(keepGoing));
    // The whole-number bounds meet without a gap or an overlap: 10 times in 3 parts give 0 … 3, 3
    // … 6 and 6 … 10.
    for (std::size_t p = 0; p < parts; ++p) {
        // Part p reads the p-th run of neighbouring times.
        const std::size_t from = times.size() * p / parts, to = times.size() * (p + 1) / parts;
        std::vector<double> own(times.begin() + std::ptrdiff_t(from),
                                times.begin() + std::ptrdiff_t(to));
        QThreadPool::globalInstance()->start(
            [reading, finish, goOn, p, file, gif, own = std::move(own), aspect] {
                std::vector<QImage> pictures = readFrames(file, gif, own, aspect, *goOn);
                std::vector<QImage> all;
                {
                    const std::lock_guard lock(reading->lock);
                    reading->parts[p] = std::move(pictures);
                    // Parts may end in any order, so the last one joins them by part number, which
                    // restores the order of the times. The lock is let go before finish runs, so a
                    // slow callback holds nobody up.
                    if (--reading->left > 0)
                        return;
                    for (auto &part : reading->parts)
                        for (QImage &picture : part)
                            all.push_back(std::move(picture));
                }
                (*finish)(std::move(all));
            },
            lowPriority);
    }
}

// ------------------------------------------------------------------------ the base strip

double TimelineThumbnails::baseAspect() const {
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    if (!track)
        return 16.0 / 9;
    // The floor of 0.05 also keeps a track without a size from giving a width of 0.
    return std::max(track->size.width() / std::max(track->size.height(), 1.0), 0.05);
}

void TimelineThumbnails::generateVideoThumbnails() {
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    if (!track)
        return;
    const double d = track->timeline.durationSafe();
    VideoTimelineView *tl = hooks_.timeline ? hooks_.timeline() : nullptr;
    VideoMinimapView *mm = hooks_.minimap ? hooks_.minimap() : nullptr;
    if (track->timeline.baseHidden) {
        // A hidden base has no row and the minimap shows the clips: its strip would be decoded
        // for nothing (a movie opens as a clip over its hidden base). It is made once the base
        // shows again; a strip made earlier and a dense pass on its way are let go.
        if (tl) {
            tl->thumbnails.clear();
            tl->update();
        }
        if (mm)
            mm->setDuration(d);
        return;
    }
    const double aspect = baseAspect();
    std::vector<QImage> pictures;
    pictures.reserve(basePictures);
    // The last millisecond is left out, so a sample never asks for the moment at which the video
    // is already over.
    const double last = std::max(0.0, track->timeline.duration - 0.001);
    for (double t : sampleTimes(0, d, basePictures)) {
        const auto frame = track->frameAccurate(std::min(std::max(0.0, t), last));
        if (frame && !frame->isNull())
            pictures.push_back(scaled(*frame, aspect));
    }
    if (tl) {
        tl->thumbnails = pictures;
        tl->update();
    }
    if (mm) {
        if (!track->timeline.baseHidden) {
            mm->setThumbnails(pictures);
            mm->update();
        }
        mm->setDuration(d);
    }

    // Without a dense pass the strip just set is final: a blank base looks the same throughout,
    // and a short one has pictures enough.
    const int n = track->isBlank ? 0 : denseCount(d);
    if (n == 0)
        return;
    // A dense pass started later raises the number, so an older one that ends after it finds a
    // mismatch and is dropped.
    const int seq = ++thumbGenSeq_;
    const fs::path file = track->url;
    const bool gif = track->isGIF;
    const std::vector<double> times = sampleTimes(0, d, n);
    const QPointer<TimelineThumbnails> self(this);
    // The empty function means this reading is not cut short; whether its pictures are still of
    // use is settled when they arrive.
    readFramesInParts(file, gif, times, aspect, {}, [self, seq, file](std::vector<QImage> dense) {
        QMetaObject::invokeMethod(
            qApp,
            [self, seq, file, dense = std::move(dense)]() mutable {
                if (!self || seq != self->thumbGenSeq_)
                    return;
                VideoTrack *tr = self->hooks_.track ? self->hooks_.track() : nullptr;
                // The track may have been replaced or its base hidden while the frames were read.
                // A dense strip no longer than the first one, as after failed reads, would gain
                // nothing.
                if (!tr || tr->url != file || tr->timeline.baseHidden ||
                    dense.size() <= std::size_t(basePictures))
                    return;
                if (VideoTimelineView *tl =
                        self->hooks_.timeline ? self->hooks_.timeline() : nullptr) {
                    tl->thumbnails = dense;
                    tl->update();
                }
                if (VideoMinimapView *mm =
                        self->hooks_.minimap ? self->hooks_.minimap() : nullptr) {
                    mm->setThumbnails(std::move(dense));
                    mm->update();
                }
                if (self->onResult)
                    self->onResult();
            },
            Qt::QueuedConnection);
    });
}

// ------------------------------------------------------------------------ clip strips

bool TimelineThumbnails::isGIFPath(const QString &path) const {
    // The base track's own file counts as a GIF even when its name does not end in .gif.
    if (path.toLower().endsWith(QStringLiteral(".gif")))
        return true;
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    return track && track->isGIF && toPath(path) == track->url;
}

const std::vector<QImage> *TimelineThumbnails::cachedStrip(const QString &key) {
    const auto it = clipCache_.find(key);
    if (it == clipCache_.end())
        return nullptr;
    // Moves the key to the front as most recently used. Splicing keeps list iterators valid, so
    // the one stored in the entry still points at its key.
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return &it->second.pictures;
}

void TimelineThumbnails::storeStrip(const QString &key, std::vector<QImage> pictures) {
    if (const auto it = clipCache_.find(key); it != clipCache_.end()) {
        it->second.pictures = std::move(pictures);
        lru_.splice(lru_.begin(), lru_, it->second.lru);
        return;
    }
    lru_.push_front(key);
    clipCache_[key] = CacheEntry{std::move(pictures), lru_.begin()};
    // The list and the map hold the same keys, so the back of the list names the entry to drop.
    // The new key sits at the front and is the last to go.
    while (clipCache_.size() > maxCachedRanges) {
        clipCache_.erase(lru_.back());
        lru_.pop_back();
    }
}

void TimelineThumbnails::startClipJob(const QString &key, const QString &path, ClipRange r,
                                      int wanted) {
    // Marks the range as being read, so that neither a sync nor readAhead starts it twice. The
    // caller must have put the key among the wanted ones before, or the job ends without decoding.
    upgrading_.insert(key);
    ++clipJobsStarted_;
    const bool gif = isGIFPath(path);
    const double aspect = baseAspect();
    const std::vector<double> times = sampleTimes(r.s, r.e - r.s, wanted);
    const QPointer<TimelineThumbnails> self(this);
    const std::shared_ptr<Wanted> wantedKeys = wanted_;
    const auto dropped = dropped_;
    const auto stillWanted = [key, wantedKeys] {
        const std::lock_guard lock(wantedKeys->lock);
        return wantedKeys->keys.count(key) > 0;
    };
    const auto apply = [self, key](std::vector<QImage> pictures) {
        QMetaObject::invokeMethod(
            qApp,
            [self, key, pictures = std::move(pictures)]() mutable {
                if (!self)
                    return;
                // Cleared for an empty result too, so a range that was dropped or could not be
                // read may be tried again by a later sync.
                self->upgrading_.erase(key);
                self->readingAhead_.erase(key);
                const auto it = self->clipCache_.find(key);
                // A strip is replaced only by a longer one. This also ends the cycle for a file
                // that yields fewer pictures than wanted: the sync below starts another job, which
                // brings no more and stops here.
                if (it != self->clipCache_.end() && it->second.pictures.size() >= pictures.size())
                    return;
                if (it == self->clipCache_.end() && pictures.empty())
                    return;
                self->storeStrip(key, std::move(pictures));
                self->syncClipThumbnails();
                if (self->onResult)
                    self->onResult();
            },
            Qt::QueuedConnection);
    };
    QThreadPool::globalInstance()->start(
        [file = toPath(path), gif, times, aspect, stillWanted, apply, dropped] {
            if (!stillWanted()) {
                ++*dropped; // trimmed past already: nothing decoded
                apply({});
                return;
            }
            readFramesInParts(file, gif, times, aspect, stillWanted, apply);
        },
        lowPriority);
}

void TimelineThumbnails::readAhead(const Annotation &clip) {
    if (!isVideoClip(clip))
        return;
    const ClipRange r = visibleRange(clip);
    const QString key = rangeKey(clip.videoObjectPath, r);
    if (clipCache_.count(key) || upgrading_.count(key))
        return;
    // Wanted until the clip's own sync wants it (a sync before the clip exists keeps it going).
    readingAhead_.insert(key);
    {
        const std::lock_guard lock(wanted_->lock);
        wanted_->keys.insert(key);
    }
    // Comes after the key is in the wanted set, because the job looks there as soon as it starts.
    startClipJob(key, clip.videoObjectPath, r, clipWanted(r.e - r.s));
}

// Returns null while the strip is being made; the sync at the end of the job then finds it in the
// cache.
const std::vector<QImage> *TimelineThumbnails::fullSourceStrip(const QString &path) {
    if (const auto it = fullStripCache_.find(path); it != fullStripCache_.end())
        return &it->second;
    if (fullStripBuilding_.count(path))
        return nullptr;
    fullStripBuilding_.insert(path);
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    std::optional<double> known;
    // The open base already knows its length, which saves the job from opening the file once more
    // to ask.
    if (track && !track->isBlank && toPath(path) == track->url)
        known = track->timeline.duration;
    const bool gif = isGIFPath(path);
    const QPointer<TimelineThumbnails> self(this);
    QThreadPool::globalInstance()->start(
        [self, path, file = toPath(path), gif, known] {
            double d = known.value_or(0);
            if (!known) {
                if (gif) {
                    if (const auto g = GIFPlayback::make(file))
                        d = g->duration();
                } else {
                    std::string error;
                    if (const auto reader = MovieReader::open(file, &error)) {
                        const double seconds = reader->duration();
                        d = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
                    }
                }
            }
            std::vector<QImage> strip;
            if (d > 0.05)
                strip = readFrames(file, gif, sampleTimes(0, d, basePictures), 0);
            QMetaObject::invokeMethod(
                qApp,
                [self, path, strip = std::move(strip)]() mutable {
                    if (!self)
                        return;
                    self->fullStripBuilding_.erase(path);
                    // Stored even when empty, so a file that can't be read or is too short is not
                    // opened again at each sync of a drag.
                    self->fullStripCache_[path] = std::move(strip);
                    self->syncClipThumbnails();
                },
                Qt::QueuedConnection);
        },
        lowPriority);
    return nullptr;
}

void TimelineThumbnails::clearFullStrips() {
    fullStripCache_.clear();
}

void TimelineThumbnails::scheduleSettledSync() {
    if (settleQueued_)
        return;
    settleQueued_ = true;
    // The extra 10 ms put a range that began its wait in this sync past settleMs when the next one
    // reads the clock. With this object as context, the timer does nothing once it is destroyed.
    QTimer::singleShot(settleMs + 10, this, [this] {
        settleQueued_ = false;
        syncClipThumbnails();
    });
}

void TimelineThumbnails::syncClipThumbnails() {
    VideoTimelineView *tl = hooks_.timeline ? hooks_.timeline() : nullptr;
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    const std::vector<Annotation> *list = hooks_.annotations ? hooks_.annotations() : nullptr;
    if (!tl || !track || !list)
        return;
    const qint64 now = clock_.elapsed();
    const bool dragging = hooks_.dragging && hooks_.dragging();
    std::map<int, std::vector<QImage>> clipThumbs, srcThumbs;
    std::map<int, QString> paths;
    std::set<QString> wantedNow;
    bool waiting = false;
    for (std::size_t k = 0; k < list->size(); ++k) {
        const Annotation &a = (*list)[k];
        if (!isVideoClip(a))
            continue;
        // The whole-source strip shows only in the ghost of a dragged trim: it is read once a
        // drag wants it, and kept.
        if (dragging || fullStripCache_.count(a.videoObjectPath))
            if (const auto *full = fullSourceStrip(a.videoObjectPath))
                srcThumbs[int(k)] = *full;
        const ClipRange r = visibleRange(a);
        const QString key = rangeKey(a.videoObjectPath, r);
        const int w = clipWanted(r.e - r.s);
        wantedNow.insert(key);
        // emplace keeps the earlier stamp of a range already wanted, so the time runs from its
        // first appearance. A trim step that changes the range makes a new key, and its wait
        // starts afresh.
        const qint64 since = wantedSince_.emplace(key, now).first->second;
        const std::vector<QImage> *strip = cachedStrip(key);
        if (strip) {
            clipThumbs[int(k)] = *strip;
        } else if (const auto shown = tl->clipThumbs.find(int(k));
                   shown != tl->clipThumbs.end() && shownPaths_.count(int(k)) &&
                   shownPaths_.at(int(k)) == a.videoObjectPath) {
            // An edit gave this row a range with no strip yet: the row keeps the pictures it
            // showed of the same movie until the new strip is made, rather than going blank.
            clipThumbs[int(k)] = shown->second;
        } else {
            clipThumbs[int(k)] = {};
        }
        paths[int(k)] = a.videoObjectPath;
        const bool short_ = !strip || strip->size() < std::size_t(w);
        if (!short_ || upgrading_.count(key))
            continue;
        if (dragging && now - since < settleMs) {
            waiting = true; // a trim step: made once the range has held still
            continue;
        }
        {
            const std::lock_guard lock(wanted_->lock);
            // Entered at once, since the whole set is replaced only after the loop and a job may
            // start before then and find its key missing.
            wanted_->keys.insert(key);
        }
        startClipJob(key, a.videoObjectPath, r, w);
    }
    // A key no clip uses yet is added to the wanted ones and stays on the list; once a clip wants
    // it, the insertion fails and the key leaves the list.
    for (auto it = readingAhead_.begin(); it != readingAhead_.end();)
        it = wantedNow.insert(*it).second ? std::next(it) : readingAhead_.erase(it);
    // Keys no clip wants any more: their runs of wanting end, and their jobs stop.
    for (auto it = wantedSince_.begin(); it != wantedSince_.end();)
        it = wantedNow.count(it->first) ? std::next(it) : wantedSince_.erase(it);
    {
        const std::lock_guard lock(wanted_->lock);
        wanted_->keys = wantedNow;
    }
    if (waiting)
        scheduleSettledSync();
    // Replaced after the loop, which compares with the paths of the previous sync: an index may
    // now belong to a different movie, whose row must not keep the old pictures.
    shownPaths_ = std::move(paths);

    // Unchanged strips (a bar edit that moved no clip) leave the view to the rows' own repaint.
    // The whole-source strips show only in the ghost of a trim being dragged: one arriving
    // otherwise changes no pixel, and the next repaint draws it.
    const bool stripsChanged = tl->clipThumbs != clipThumbs;
    const bool sourcesChanged = tl->clipSrcThumbs != srcThumbs;
    if (stripsChanged || sourcesChanged) {
        tl->clipThumbs = std::move(clipThumbs);
        tl->clipSrcThumbs = std::move(srcThumbs);
        if (stripsChanged || dragging)
            tl->update();
    }

    VideoMinimapView *mm = hooks_.minimap ? hooks_.minimap() : nullptr;
    if (!mm || !track->timeline.baseHidden)
        return;
    std::vector<Segment> segments;
    const double d = std::max(track->timeline.durationSafe(), 0.01);
    // Reads the view's map after the update above, since the segments point into it and the local
    // one may have been moved from. An open-ended clip runs to the timeline's end, and the
    // annotation index decides which clip is in front.
    for (const auto &[k, pictures] : tl->clipThumbs) {
        const Annotation &a = (*list)[std::size_t(k)];
        if (a.timelineHidden || pictures.empty())
            continue;
        segments.push_back({a.animTIn, a.animTOut < 0 ? d : a.animTOut, k, &pictures});
    }
    std::vector<QImage> composed = composeMinimap(d, segments);
    const auto &current = mm->thumbnails();
    bool same = current.size() == composed.size();
    // Compares the identity of the images, not their pixels. Copies share a cacheKey, so unchanged
    // strips and gap tiles match cheaply and the minimap is not drawn again.
    for (std::size_t i = 0; same && i < composed.size(); ++i)
        same = current[i].cacheKey() == composed[i].cacheKey();
    if (!same) {
        mm->setThumbnails(std::move(composed));
        mm->update();
    }
}

} // namespace pictavo
