#pragma once

#include "document/Annotation.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

class VideoMinimapView;
class VideoTimelineView;
class VideoTrack;

// The pictures of the video bar: the base video's filmstrip (12 exact pictures at once, then a
// denser strip made in the background for longer videos), each video clip's filmstrip (made in
// the background, cached by source range), the whole-source strips the trim ghost shows, and the
// minimap composed from the clips while the base is hidden. Every picture is 44 pixels high.
class TimelineThumbnails : public QObject {
public:
    struct Hooks {
        std::function<VideoTrack *()> track;
        std::function<VideoTimelineView *()> timeline;
        std::function<VideoMinimapView *()> minimap;
        std::function<const std::vector<Annotation> *()> annotations;
        // A trim or move drag of the timeline is in progress.
        std::function<bool()> dragging;
    };

    static constexpr int height = 44;
    static constexpr int basePictures = 12;
    // A strip is read in up to this many parts at once, each on a decoder of one thread: every
    // picture is a seek and a short decode, which one thread gives soonest (a decoder of more
    // threads holds frames back after each seek), and the parts give the strip at once.
    static constexpr int readerParts = 4;
    static constexpr int readerThreads = 1;
    static constexpr int maxDense = 240;
    static constexpr int minClip = 8;
    static constexpr int maxClip = 120;
    // A range key must stay wanted this long during a drag before its strip is made.
    static constexpr int settleMs = 150;
    // Clip strips kept, the least recently used going first.
    static constexpr std::size_t maxCachedRanges = 64;
    // A background reader takes a frame this far before the asked time (it decodes on from the
    // keyframe before it only this far).
    static constexpr double tolerance = 0.5;

    explicit TimelineThumbnails(Hooks hooks, QObject *parent = nullptr);
    ~TimelineThumbnails() override;

    // --- The pure parts
    // A frame scaled to 44 pixels high and 44 × `aspect` wide (at least 2), fast.
    static QImage scaled(const QImage &frame, double aspect);
    // n sample times spread over [from, from + length): from + length × (i + 0.5) / n.
    static std::vector<double> sampleTimes(double from, double length, int n);
    // The dense base pass's picture count for a base of `seconds`: 0 below 52 s, at most 240.
    static int denseCount(double seconds);
    // The pictures a clip showing `seconds` of its source wants: 8 … 120.
    static int clipWanted(double seconds);
    struct ClipRange {
        double s = 0, e = 0;
    };
    static bool isVideoClip(const Annotation &a);
    static ClipRange visibleRange(const Annotation &a);
    // "path|s|e" with two decimals.
    static QString rangeKey(const QString &path, ClipRange r);
    // The shared 32 × 18 checker shown where no clip covers the minimap.
    static const QImage &minimapGapTile();
    struct Segment {
        double start = 0, end = 0;
        int index = 0;
        const std::vector<QImage> *pictures{};
    };
    // The minimap's pictures over `duration`: the front-most covering clip, else the gap tile.
    static std::vector<QImage> composeMinimap(double duration,
                                              const std::vector<Segment> &segments);

    // --- Reading frames (any thread; each call opens its own source)
    // Frames of a movie or GIF file at the times, decoded from the keyframe before each time;
    // unreadable frames are skipped. `keepGoing` is asked before each frame.
    static std::vector<QImage> readFrames(const std::filesystem::path &file, bool gif,
                                          const std::vector<double> &times, double aspect,
                                          const std::function<bool()> &keepGoing = {});
    // The same pictures read in up to readerParts parts on the thread pool; `done` gets them in
    // the times' order on the last part's thread.
    static void readFramesInParts(const std::filesystem::path &file, bool gif,
                                  const std::vector<double> &times, double aspect,
                                  std::function<bool()> keepGoing,
                                  std::function<void(std::vector<QImage>)> done);

    // --- The strips
    // The base filmstrip: 12 exact pictures now, and a dense pass for a base of 52 s or more;
    // none for a hidden base (a pass on its way is dropped).
    void generateVideoThumbnails();
    // The clips' filmstrips from the cache (jobs for missing ranges) and the minimap while the
    // base is hidden.
    void syncClipThumbnails();
    // Starts reading the strip `clip` will want, before the clip is on the timeline (a movie
    // opening reads its strip while its first frame is made); the clip's sync finds it on its
    // way. Nothing when that strip is cached or being read already.
    void readAhead(const Annotation &clip);
    // Forgets the whole-source strips (leaving video mode).
    void clearFullStrips();

    // --- For tests
    int thumbGenSeq() const { return thumbGenSeq_; }
    int clipJobsStarted() const { return clipJobsStarted_; }
    int clipJobsDropped() const { return dropped_->load(); }
    bool cached(const QString &key) const { return clipCache_.count(key) > 0; }
    std::size_t cachedRanges() const { return clipCache_.size(); }
    bool upgrading(const QString &key) const { return upgrading_.count(key) > 0; }
    // Called whenever a background result has been applied.
    std::function<void()> onResult;

private:
    struct CacheEntry {
        std::vector<QImage> pictures;
        std::list<QString>::iterator lru;
    };
    double baseAspect() const;
    const std::vector<QImage> *cachedStrip(const QString &key);
    void storeStrip(const QString &key, std::vector<QImage> pictures);
    void startClipJob(const QString &key, const QString &path, ClipRange r, int wanted);
    const std::vector<QImage> *fullSourceStrip(const QString &path);
    bool isGIFPath(const QString &path) const;
    void scheduleSettledSync();

    Hooks hooks_;
    int thumbGenSeq_ = 0;
    std::map<QString, CacheEntry> clipCache_;
    std::list<QString> lru_; // most recently used first
    std::map<QString, std::vector<QImage>> fullStripCache_;
    // The movie each row of the timeline's strips was made from at the last sync.
    std::map<int, QString> shownPaths_;
    std::set<QString> fullStripBuilding_;
    std::set<QString> upgrading_;
    // Strips read ahead of their clip, wanted until a clip wants them.
    std::set<QString> readingAhead_;
    // When each range key was first wanted in the current run of wanting it.
    std::map<QString, qint64> wantedSince_;
    QElapsedTimer clock_;
    bool settleQueued_ = false;
    // The keys the clips want now, read by the jobs before they decode.
    struct Wanted {
        std::mutex lock;
        std::set<QString> keys;
    };
    std::shared_ptr<Wanted> wanted_ = std::make_shared<Wanted>();
    int clipJobsStarted_ = 0;
    std::shared_ptr<std::atomic<int>> dropped_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace pictavo
