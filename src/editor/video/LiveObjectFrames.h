#pragma once

#include "video/playback/FrameFetcher.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace pictavo {

struct Annotation;
class GIFPlayback;

// The frames of the video and GIF objects on the canvas at an output time while video mode
// shows them frame by frame: which source time each object shows, fetched as cheaply as the
// file allows (a forward reader per object while playing on, a random-access decode that
// applies the display transform for a rotated movie, the base track's exact frames for its own
// file, the decoded GIF), and stored in the canvas's frame map. A frame is fetched only when
// the wanted source time moved by a frame or more. Objects the GPU playback shows are skipped.
// Main thread only.
class LiveObjectFrames {
public:
    // An open forward reader over a movie.
    class Reader {
    public:
        virtual ~Reader() = default;
        virtual std::optional<QImage> frame(double t) = 0;
    };
    // How frames and facts of a file are read; the real files' by default, fakes in tests.
    struct Sources {
        std::function<std::unique_ptr<Reader>(const QString &path, double from, double to)>
            openReader;
        // A frame at or just after t with the movie's display transform applied.
        std::function<std::optional<QImage>(const QString &path, double t)> tolerantFrame;
        // Whether the first video stream shows without a transform; none without a video stream.
        std::function<std::optional<bool>(const QString &path)> transformIdentity;
        // The source's length in seconds (none when it cannot be read).
        std::function<std::optional<double>(const QString &path)> duration;
        std::function<std::shared_ptr<const GIFPlayback>(const QString &path)> gif;
        // A movie's frames fetched on a thread of their own; unset, the movie objects decode
        // through openReader on the calling thread. `deliver` runs on the fetcher's thread.
        std::function<std::unique_ptr<FrameFetcher>(const QString &path,
                                                    FrameFetcher::Deliver deliver)>
            openFetcher;
    };
    static Sources fileSources();

    // The base track, whose own file is read through its exact frames.
    struct Base {
        QString path;
        bool blank = false;
        double duration = 0;
        bool transformIdentity = false;
        std::function<std::optional<QImage>(double t)> frameAccurate;
    };

    explicit LiveObjectFrames(Sources sources = fileSources());
    ~LiveObjectFrames();

    // The frames at output time x into `frames` (keyed by annotation index). True when a frame
    // was stored or dropped: the canvas is to be redrawn.
    bool update(double x, const std::vector<Annotation> &annotations,
                const std::set<std::int64_t> &gpuClipIndices,
                std::map<std::int64_t, QImage> &frames, const Base &base);

    // The length of a source file: the base track's for its file, else read once and kept. An
    // unreadable length is asked again next time.
    std::optional<double> clipSourceDuration(const QString &path, const Base &base);

    // A fetched frame arrived (on the main thread) for the object at `index`: the owner stores it
    // in the canvas's frame map and redraws.
    std::function<void(std::int64_t index, const QImage &frame)> onFetched;
    // Waits up to `timeoutMs` for the exact frames still being fetched and hands them over.
    void settle(int timeoutMs = 5000);
    // Objects whose exact frame is still being fetched, and those of them showing no picture of
    // the time asked yet (not even the keyframe before it).
    int pendingFetches() const;
    int unansweredFetches() const;

    // Every visible object fetches a fresh frame on the next update (after a GPU tear-down).
    void forgetShownTimes() { lastSrcT_.clear(); }
    // One object's state starts afresh (its source was replaced).
    void resetObject(std::int64_t index);
    // Everything goes (leaving video mode).
    void clear();

    // --- The rules
    static constexpr double frameTime = 1.0 / 30;
    // The held frame's distance before the end of the source window.
    static constexpr double endHold = 0.034;
    static bool visible(const Annotation &a, double x);
    // The source time shown at output time x; `duration` is read only for a looping object.
    static double sourceTime(const Annotation &a, double x,
                             const std::function<std::optional<double>()> &duration);
    // Whether a reader last asked at g (−1: never) can serve source time f.
    static bool keepsReader(double f, double g) { return !(f - g > 3) && !(g > f + 0.001); }
    static QString signature(const Annotation &a);

    // Frames fetched and readers opened so far (tests and the diagnostics).
    int fetches() const { return fetches_; }
    int readersOpened() const { return readersOpened_; }

private:
    struct Fetch {
        std::unique_ptr<FrameFetcher> fetcher; // null: the movie could not be opened
        std::uint64_t serial = 0;              // tells this fetcher's answers from a former one's
        std::uint64_t wanted = 0;              // the request awaited; 0: none
        double f = 0;                          // its source time
        bool answered = false;                 // a picture of it arrived (perhaps the keyframe)
        // Objects showing the same movie at the same source time: they take this fetch's
        // answers rather than decoding the same frames again (set afresh at every update).
        std::set<std::int64_t> followers;
    };
    // An object that fetched a frame in the current update, for the objects after it showing
    // the same movie at the same time.
    struct Leader {
        std::int64_t index = 0;
        std::optional<QImage> ready; // the frame it found ready; none: its answer is awaited
    };
    // The object's fetcher, made on first use; none without one (fetch on the calling thread).
    Fetch *fetchFor(std::int64_t i, const QString &path);
    void take(std::int64_t i, std::uint64_t serial, const FrameFetcher::Answer &answer);
    // Object i shows what leader fetched; true when a frame was stored.
    bool follow(std::int64_t i, double f, Leader &leader, std::map<std::int64_t, QImage> &frames);
    std::optional<QImage> movieFrame(std::int64_t i, const Annotation &a, double f,
                                     const Base &base);
    bool transformOK(const QString &path, const Base &base);

    Sources sources_;
    std::map<std::int64_t, QString> sig_;
    std::map<std::int64_t, double> lastSrcT_;
    std::map<std::int64_t, std::unique_ptr<Reader>> seq_;
    std::map<std::int64_t, double> seqT_;
    std::map<QString, std::shared_ptr<const GIFPlayback>> gifs_;
    std::map<QString, bool> transformOK_;
    std::map<QString, double> durations_;
    std::map<std::int64_t, Fetch> fetch_;
    std::uint64_t fetchSerial_ = 0;
    // Answers posted to the main thread reach this object only while it lives.
    std::shared_ptr<LiveObjectFrames *> self_ = std::make_shared<LiveObjectFrames *>(this);
    int fetches_ = 0;
    int readersOpened_ = 0;
};

} // namespace pictavo
