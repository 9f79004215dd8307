/*
 * Serves background pictures from caches guarded by one mutex, and fills those caches through
 * entries in requests_. A miss either reads on the calling thread or starts a worker; slow work
 * (decoding, scaling, painting) runs with the mutex released, and its result is stored after
 * locking again. land then marks the request, wakes waiting readers through landed_ and, if
 * someone asked to be told, posts the callbacks to the main thread, where the request is finally
 * removed. Thumbnails and blur bases are derived from the full picture and cached only while that
 * same picture is still held.
 */
#include "document/library/FrameSourceProvider.h"

#include "document/library/BackdropFileRead.h"
#include "document/library/FrameSourceStore.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/RootBackground.h"
#include "platform/Workspace.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace pictavo {

namespace fs = std::filesystem;

namespace {

// The id comes first and ends at the bar, as in desktop|160x100, because setDesktopWallpaperLocked
// drops the wallpaper's thumbnails by that prefix.
std::string thumbKey(const std::string &id, QSizeF size) {
    return id + "|" + std::to_string(static_cast<long long>(size.width())) + "x" +
           std::to_string(static_cast<long long>(size.height()));
}

// The desktop's wallpaper file, or nothing with what was wrong with it added to `why`.
std::optional<QImage> readWallpaperFile(const fs::path &p, std::string &why) {
    std::string refusal;
    auto image = BackdropFileRead::read(p, &refusal);
    if (!image)
        why += " and the desktop's wallpaper file " + p.string() + " cannot be read: " + refusal;
    return image;
}

// The request that reduces a user picture for blurring, beside the one that reads it.
std::string blurRequestId(const std::string &id) {
    return "blur|" + id;
}

// A missing file yields 0 here and the minimum time from last_write_time, so it has a steady stamp
// too and is tried again once it appears.
std::uintmax_t fileSizeOr0(const fs::path &p) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(p, error);
    return error ? 0 : size;
}

} // namespace

FrameSourceProvider &FrameSourceProvider::shared() {
    static FrameSourceProvider instance([] { return RootBackground::capture(); },
                                        [] { return Workspace::desktopImageURL(); });
    return instance;
}

FrameSourceProvider::PictureRead FrameSourceProvider::defaultRead() {
    return [](const fs::path &file, std::string *why) { return BackdropFileRead::read(file, why); };
}

FrameSourceProvider::FrameSourceProvider(WallpaperCapture capture, WallpaperFile file,
                                         PictureRead read)
    : capture_(std::move(capture)), file_(std::move(file)), read_(std::move(read)) {}

// Workers hold a plain pointer to this object, so it must outlive each of them, including those
// still queued.
FrameSourceProvider::~FrameSourceProvider() {
    Lock lock(mutex_);
    landed_.wait(lock, [this] { return workers_ == 0; });
}

// Copies of a Fetch share one Notice, which is how its callback runs once even when several
// requests hold it. The Notice is made even for an empty callback, since its presence is what
// makes waits() false.
FrameSourceProvider::Fetch FrameSourceProvider::Fetch::later(std::function<void()> arrived) {
    Fetch fetch;
    fetch.notice_ = std::make_shared<Notice>();
    fetch.notice_->arrived = std::move(arrived);
    return fetch;
}

std::vector<FrameSource> FrameSourceProvider::sources() const {
    std::vector<FrameSource> out{{desktopId, std::nullopt, true}};
    for (const auto &url : FrameSourceStore::userImageURLs())
        out.push_back({url.filename().string(), url, false});
    return out;
}

bool FrameSourceProvider::desktopRequesting() const {
    const Lock lock(mutex_);
    return requests_.count(desktopId) > 0;
}

std::optional<QImage> FrameSourceProvider::desktopWallpaper() const {
    const Lock lock(mutex_);
    return desktopWallpaper_;
}

bool FrameSourceProvider::reading(const std::string &id) const {
    const Lock lock(mutex_);
    return id != desktopId && (requests_.count(id) > 0 || requests_.count(blurRequestId(id)) > 0);
}

// Call with mutex_ held, as it reads unreadable_. The disk is touched only for a source that has
// failed before.
bool FrameSourceProvider::unreadable(const FrameSource &source) const {
    const auto it = unreadable_.find(source.id);
    if (it == unreadable_.end() || !source.url)
        return false;
    std::error_code error;
    const FileStamp now{fileSizeOr0(*source.url), fs::last_write_time(*source.url, error)};
    return now == it->second;
}

std::optional<QImage> FrameSourceProvider::load(const FrameSource &source, const Fetch &fetch) {
    Lock lock(mutex_);
    return loadLocked(lock, source, fetch);
}

// Call with the lock held; it is held again on return, but a waiting fetch releases it in between,
// so iterators into the maps do not survive the call. The order of checks matters: the cache
// first, then the wallpaper, which never starts a read here, then files known to be unreadable.
std::optional<QImage> FrameSourceProvider::loadLocked(Lock &lock, const FrameSource &source,
                                                      const Fetch &fetch) {
    const auto cachedImage = [&]() -> std::optional<QImage> {
        if (auto it = fullCache_.find(source.id); it != fullCache_.end())
            return it->second;
        return std::nullopt;
    };
    if (auto hit = cachedImage())
        return hit;
    if (source.isDesktop) {
        // The wallpaper comes only from its own request.
        if (!desktopWallpaper_ || desktopWallpaper_->isNull())
            return std::nullopt;
        fullCache_[source.id] = *desktopWallpaper_;
        return desktopWallpaper_;
    }
    if (!source.url || unreadable(source))
        return std::nullopt;
    if (!fetch.waits()) {
        startRequest(source.id, fetch, [this, source] {
            Lock worker(mutex_);
            readPicture(worker, source);
        });
        return std::nullopt;
    }
    // An existing entry is kept. If no thread has claimed it, readPicture reads the file right
    // here; if one has, readPicture returns at once and the wait below lasts until that thread
    // lands the result.
    requests_.try_emplace(source.id);
    readPicture(lock, source);
    landed_.wait(lock, [&] {
        // Looked up afresh on each wake-up, because a request without callbacks is erased as soon
        // as it lands. A missing entry therefore means finished, not unknown.
        const auto it = requests_.find(source.id);
        return it == requests_.end() || it->second.landed;
    });
    return cachedImage();
}

// Call with mutex_ held. The work runs without it and has to lock for itself and end in land,
// otherwise the request would stay open and later calls for the same id would only join it.
void FrameSourceProvider::startRequest(const std::string &id, const Fetch &fetch,
                                       std::function<void()> work) {
    const auto [it, fresh] = requests_.try_emplace(id);
    if (fetch.notice_)
        it->second.notices.push_back(fetch.notice_);
    if (!fresh)
        return;
    // Counted before the work is queued, so the destructor also waits for work that has not begun.
    ++workers_;
    Dispatch::background([this, work = std::move(work)] {
        work();
        const Lock lock(mutex_);
        --workers_;
        // Notified while still locked, so the destructor cannot see the count reach zero and
        // destroy landed_ during this call.
        landed_.notify_all();
    });
}

void FrameSourceProvider::readPicture(Lock &lock, const FrameSource &source) {
    const auto it = requests_.find(source.id);
    // Taken over by a reader that could not wait, or already over.
    if (it == requests_.end() || it->second.claimed)
        return;
    // Claimed before the lock is released, so no second thread decodes the same file.
    it->second.claimed = true;
    const fs::path file = *source.url;
    lock.unlock();
    std::error_code error;
    // The stamp is taken before the read: if the file changes during it, the stored stamp no
    // longer matches and the file is tried again.
    const FileStamp stamp{fileSizeOr0(file), fs::last_write_time(file, error)};
    std::string why;
    std::optional<QImage> image = read_ ? read_(file, &why) : std::nullopt;
    // A null image counts as a failure, so the caches receive only pictures with pixels from here.
    if (image && image->isNull())
        image.reset();
    lock.lock();
    if (image) {
        fullCache_[source.id] = *image;
        unreadable_.erase(source.id);
    } else {
        // Remembered until the file changes: every grid and draw asks again.
        unreadable_[source.id] = stamp;
        DebugLog::log("frames: the background picture " + file.string() + " cannot be read: " +
                      (why.empty() ? std::string("it gives no picture") : why));
    }
    // land gives up the lock, so it is taken again to keep the promise made to callers.
    land(lock, source.id, image.has_value());
    lock.lock();
}

void FrameSourceProvider::land(Lock &lock, const std::string &id, bool found) {
    const auto it = requests_.find(id);
    if (it == requests_.end()) {
        lock.unlock();
        return;
    }
    it->second.landed = true;
    it->second.found = found;
    const bool told = !it->second.notices.empty();
    // With nobody to tell, the request ends here. Otherwise it stays in the map until the main
    // thread has handled it, which keeps reading() and desktopRequesting() true until then.
    if (!told)
        requests_.erase(it);
    lock.unlock();
    landed_.notify_all();
    if (!told)
        return;
    Dispatch::onMain([this, id, life = std::weak_ptr<char>(life_)] {
        if (life.expired())
            return;
        std::vector<std::shared_ptr<Fetch::Notice>> notices;
        bool arrived = false;
        {
            const Lock main(mutex_);
            const auto r = requests_.find(id);
            if (r == requests_.end())
                return;
            // The callbacks are moved out and the request erased under the lock, but they run
            // after it is released: a callback may well ask this provider for pictures again, and
            // the mutex is not recursive.
            notices = std::move(r->second.notices);
            arrived = r->second.found;
            requests_.erase(r);
        }
        if (!arrived)
            return;
        for (const auto &notice : notices)
            if (!notice->ran) {
                // Set before the call, and touched only on the main thread, so it needs no lock. A
                // Fetch that asked for three pictures is told at the first to arrive and skipped
                // for the other two.
                notice->ran = true;
                if (notice->arrived)
                    notice->arrived();
            }
    });
}

std::optional<QImage> FrameSourceProvider::thumbnail(const FrameSource &source, QSizeF size,
                                                     const Fetch &fetch) {
    const std::string key = thumbKey(source.id, size);
    Lock lock(mutex_);
    if (auto it = thumbCache_.find(key); it != thumbCache_.end())
        return it->second;
    const auto image = loadLocked(lock, source, fetch);
    if (!image)
        return std::nullopt;
    lock.unlock();
    QImage thumb = aspectFillThumb(*image, size);
    lock.lock();
    // Kept only when made from the picture still held: a new wallpaper may have come meanwhile.
    if (const auto it = fullCache_.find(source.id);
        it != fullCache_.end() && it->second.cacheKey() == image->cacheKey())
        thumbCache_[key] = thumb;
    return thumb;
}

// Fills the whole size and crops the overflow evenly. A 1600x900 picture in a 160x160 thumbnail is
// scaled by max(0.1, 0.178), becoming about 284x160, and is drawn from x = -62. A picture without
// size leaves the thumbnail transparent.
QImage FrameSourceProvider::aspectFillThumb(const QImage &image, QSizeF size) {
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(size.width()))),
                       std::max(1, static_cast<int>(std::ceil(size.height()))));
    QImage thumb(pixels, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::transparent);
    const double iw = image.width() / image.devicePixelRatio();
    const double ih = image.height() / image.devicePixelRatio();
    if (iw <= 0 || ih <= 0)
        return thumb;
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), size), 6, 6);
    painter.setClipPath(clip);
    const double scale = std::max(size.width() / iw, size.height() / ih);
    const QSizeF scaled(iw * scale, ih * scale);
    const QPointF origin((size.width() - scaled.width()) * 0.5,
                         (size.height() - scaled.height()) * 0.5);
    painter.drawImage(QRectF(origin, scaled), image);
    return thumb;
}

std::optional<QImage> FrameSourceProvider::fullImage(int index, const Fetch &fetch) {
    const auto list = sources();
    if (list.empty())
        return std::nullopt;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        index = 0;
    return load(list[static_cast<size_t>(index)], fetch);
}

std::optional<FrameSourceProvider::BlurBase> FrameSourceProvider::baseCI(int index,
                                                                         const Fetch &fetch) {
    const auto list = sources();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return std::nullopt;
    return blurBase(list[static_cast<size_t>(index)], fetch);
}

std::optional<FrameSourceProvider::BlurBase> FrameSourceProvider::blurBase(const FrameSource &s,
                                                                           const Fetch &fetch) {
    Lock lock(mutex_);
    if (auto it = blurBaseCache_.find(s.id); it != blurBaseCache_.end())
        return it->second;
    // The wallpaper is reduced on the calling thread even for a fetch that does not wait, since
    // its pixels are either in memory already or not available.
    if (fetch.waits() || s.isDesktop)
        return makeBlurBase(lock, s);
    // A user picture is read and reduced on a worker: reducing a large one takes a while too.
    if (s.url && !unreadable(s))
        startRequest(blurRequestId(s.id), fetch, [this, s] {
            Lock worker(mutex_);
            const bool made = makeBlurBase(worker, s).has_value();
            // Landed on failure as well, so the request ends either way.
            land(worker, blurRequestId(s.id), made);
        });
    return std::nullopt;
}

std::optional<FrameSourceProvider::BlurBase>
FrameSourceProvider::makeBlurBase(Lock &lock, const FrameSource &s) {
    const auto image = loadLocked(lock, s, Fetch::wait());
    if (!image)
        return std::nullopt;
    // Scaled without the lock: a large picture takes a while, and the grids ask meanwhile.
    lock.unlock();
    BlurBase base;
    // The size in points is taken before the pixel ratio is set to 1; from there on all sizes are
    // in pixels.
    base.pointSize = QSizeF(image->width(), image->height()) / image->devicePixelRatio();
    QImage pixels = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    pixels.setDevicePixelRatio(1);
    const int m = std::max(pixels.width(), pixels.height());
    if (m > blurBaseMaxPixels) {
        // The longer side is brought down to the limit: 2800x1000 gets scale 0.5 and becomes
        // 1400x500. The lower bound of 1 keeps very thin pictures from rounding to nothing, as
        // 5000x1 would.
        base.scale = static_cast<double>(blurBaseMaxPixels) / m;
        pixels =
            pixels.scaled(std::max(1, static_cast<int>(std::lround(pixels.width() * base.scale))),
                          std::max(1, static_cast<int>(std::lround(pixels.height() * base.scale))),
                          Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    base.image = pixels;
    base.extent = QRectF(0, 0, pixels.width(), pixels.height());
    lock.lock();
    // The lock was released during scaling, so a base made from a wallpaper replaced meanwhile is
    // returned but not cached.
    if (const auto it = fullCache_.find(s.id);
        it != fullCache_.end() && it->second.cacheKey() == image->cacheKey())
        blurBaseCache_[s.id] = base;
    return base;
}

void FrameSourceProvider::setDesktopWallpaper(const QImage &image) {
    const Lock lock(mutex_);
    setDesktopWallpaperLocked(image);
}

// Call with mutex_ held; the wallpaper worker does, and would deadlock on the public form.
void FrameSourceProvider::setDesktopWallpaperLocked(const QImage &image) {
    desktopWallpaper_ = image;
    fullCache_[desktopId] = image;
    // The bar belongs to the prefix, so thumbnails of a user picture named desktop.png are kept.
    const std::string prefix = std::string(desktopId) + "|";
    for (auto it = thumbCache_.begin(); it != thumbCache_.end();)
        it = it->first.rfind(prefix, 0) == 0 ? thumbCache_.erase(it) : std::next(it);
    blurBaseCache_.erase(desktopId);
}

void FrameSourceProvider::requestDesktopWallpaper(std::function<void()> completion) {
    Lock lock(mutex_);
    // Without this check startRequest would add the completion to the running request and it would
    // run after all.
    if (requests_.count(desktopId))
        return;
    startRequest(desktopId, Fetch::later(std::move(completion)),
                 [this, capture = capture_, file = file_] {
                     // Both lookups run without the lock, on copies of the functions, so other
                     // callers are not held up. When neither finds a picture, an earlier wallpaper
                     // stays in place.
                     std::optional<QImage> image = capture ? capture() : std::nullopt;
                     std::string why;
                     if (!image || image->isNull()) {
                         image.reset();
                         why = "the root window publishes no background pixmap (_XROOTPMAP_ID)";
                         if (const auto path = file ? file() : std::nullopt) {
                             image = readWallpaperFile(*path, why);
                         } else {
                             why += " and the desktop names no wallpaper file";
                         }
                     }
                     Lock worker(mutex_);
                     if (image) {
                         // A success re-arms the log, so the next run of failures is reported
                         // again.
                         wallpaperFailureLogged_ = false;
                         setDesktopWallpaperLocked(*image);
                     } else if (!wallpaperFailureLogged_) {
                         // Every framing panel asks again: one line per run of failures is
                         // enough.
                         DebugLog::log("frames: no wallpaper picture: " + why);
                         wallpaperFailureLogged_ = true;
                     }
                     land(worker, desktopId, image.has_value());
                 });
}

} // namespace pictavo
