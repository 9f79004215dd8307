#pragma once

#include "document/library/FrameSource.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Lists the background sources (the wallpaper first, then the user's pictures) and hands out
// full images, thumbnails and pre-scaled bases for blurring, with caches that live as long as
// the process. Indexes are positions in `sources()`, which is what documents store. Every
// picture file is read within `BackdropFileRead`'s limits.
//
// Pictures are read by requests, one per source at a time: the wallpaper's finds it, a user
// picture's decodes its file. Either runs off the calling thread; a user picture is read there
// too when the caller must have its pixels now (an export). A file that cannot be read is told
// once in the diagnostic log and not read again until it changes. The caches are locked: the
// card's bands and exports reach the provider from worker threads. Its end waits for the reads
// running on workers; arrivals not told by then are dropped.
class FrameSourceProvider {
public:
    // How a user picture that has not been read yet is got.
    class Fetch {
    public:
        // Read here, or wait for the read under way: for callers that must have the pixels.
        static Fetch wait() { return Fetch(); }
        // Read on a worker; the call gives nothing now. `arrived` runs on the main thread once
        // one of the pictures asked for through this Fetch is there (once in all, however many
        // were asked for: the caller asks again for the others as it redraws), and never for a
        // picture that cannot be read.
        static Fetch later(std::function<void()> arrived = {});
        bool waits() const { return !notice_; }

    private:
        friend class FrameSourceProvider;
        struct Notice {
            std::function<void()> arrived;
            bool ran = false;
        };
        std::shared_ptr<Notice> notice_;
    };
    // Reads one picture file; nothing with `why` set when it cannot.
    using PictureRead =
        std::function<std::optional<QImage>(const std::filesystem::path &, std::string *why)>;

    static constexpr const char *desktopId = "desktop";
    static constexpr int blurBaseMaxPixels = 1400;

    // A picture scaled down for blurring: `scale` was applied to its pixels, `extent` is the
    // scaled image's rectangle in pixels, `pointSize` the original's size in points.
    struct BlurBase {
        QImage image;
        double scale = 1;
        QRectF extent;
        QSizeF pointSize;
    };

    // Ways to find the wallpaper, tried in order: a picture of it (the root window's
    // background), then the picture file the desktop environment names. Both run off the main
    // thread and answer nothing when they find nothing.
    using WallpaperCapture = std::function<std::optional<QImage>()>;
    using WallpaperFile = std::function<std::optional<std::filesystem::path>()>;

    static FrameSourceProvider &shared();
    FrameSourceProvider(WallpaperCapture capture, WallpaperFile file,
                        PictureRead read = defaultRead());
    ~FrameSourceProvider();
    FrameSourceProvider(const FrameSourceProvider &) = delete;
    FrameSourceProvider &operator=(const FrameSourceProvider &) = delete;
    static PictureRead defaultRead();

    std::vector<FrameSource> sources() const;
    std::optional<QImage> thumbnail(const FrameSource &source, QSizeF size,
                                    const Fetch &fetch = Fetch::wait());
    // An index outside the list gives the wallpaper.
    std::optional<QImage> fullImage(int index, const Fetch &fetch = Fetch::wait());
    // An index outside the list gives nothing.
    std::optional<BlurBase> baseCI(int index, const Fetch &fetch = Fetch::wait());
    static QImage aspectFillThumb(const QImage &image, QSizeF size);

    // Starts finding the wallpaper; `completion` runs on the main thread once it was found.
    // While a request runs, further requests are ignored and their completions never run.
    void requestDesktopWallpaper(std::function<void()> completion);
    bool desktopRequesting() const;
    std::optional<QImage> desktopWallpaper() const;
    // Whether a user picture is being read or reduced for blurring (until its arrival ran on the
    // main thread).
    bool reading(const std::string &id) const;

    // The wallpaper is never waited for: until it is found it has no picture.
    std::optional<QImage> load(const FrameSource &source, const Fetch &fetch = Fetch::wait());
    std::optional<BlurBase> blurBase(const FrameSource &source, const Fetch &fetch = Fetch::wait());
    // Replaces the wallpaper and forgets its thumbnails and blur base; user images keep theirs.
    void setDesktopWallpaper(const QImage &image);

private:
    // A file's identity when it could not be read: a changed file is read again.
    struct FileStamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const FileStamp &) const = default;
    };
    // A request under way: `claimed` once a thread reads for it (a reader that must have the
    // picture takes over one still queued rather than wait behind the pool), `landed` once its
    // result is in the caches (waiting readers go on), over once its arrivals ran on the main
    // thread.
    struct Request {
        bool claimed = false;
        bool landed = false;
        bool found = false;
        std::vector<std::shared_ptr<Fetch::Notice>> notices;
    };
    using Lock = std::unique_lock<std::mutex>;

    std::optional<QImage> loadLocked(Lock &lock, const FrameSource &source, const Fetch &fetch);
    // Reads the source when needed and reduces it. Called and returns with `lock` held.
    std::optional<BlurBase> makeBlurBase(Lock &lock, const FrameSource &source);
    void setDesktopWallpaperLocked(const QImage &image);
    // Makes `id`'s request with `fetch`'s arrival, starting `work` on the pool when it is new;
    // a request already under way takes the arrival instead.
    void startRequest(const std::string &id, const Fetch &fetch, std::function<void()> work);
    // Reads a user picture on this thread for its request, unless another thread claimed it or
    // it is over; stores and tells the result. Called and returns with `lock` held.
    void readPicture(Lock &lock, const FrameSource &source);
    // Marks `id`'s request landed; it ends once its arrivals ran on the main thread. Called
    // with `lock` held, returns with it released.
    void land(Lock &lock, const std::string &id, bool found);
    bool unreadable(const FrameSource &source) const;

    WallpaperCapture capture_;
    WallpaperFile file_;
    PictureRead read_;
    mutable std::mutex mutex_;
    std::condition_variable landed_;
    std::map<std::string, QImage> fullCache_;
    std::map<std::string, QImage> thumbCache_;
    std::map<std::string, BlurBase> blurBaseCache_;
    std::optional<QImage> desktopWallpaper_;
    std::map<std::string, Request> requests_; // by source id; the wallpaper's under "desktop"
    std::map<std::string, FileStamp> unreadable_;
    int workers_ = 0; // requests' work started on the pool and not finished
    // Arrivals queued on the main thread check it: the provider may have ended meanwhile.
    std::shared_ptr<char> life_ = std::make_shared<char>();
    // The last request found nothing and said so in the diagnostic log.
    bool wallpaperFailureLogged_ = false;
};

} // namespace pictavo
