#include "platform/GifWriter.h"

#include "platform/GifFramePalette.h"
#include "platform/LazyLibrary.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <vector>

namespace pictavo {

namespace {

bool gifWriterFail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

// A pixel counts as unchanged while each channel stays this close to the value it had when it
// was last written. Decoded movies wobble by a few levels between frames (most at key frames);
// writing those wobbles would cost whole frames of noise for nothing a viewer can see, and
// comparing with the last written value (not the last frame) keeps slow drifts from piling up.
constexpr int kUnchangedTolerance = 4;

bool nearlyEqual(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
        if (std::abs(d) > kUnchangedTolerance)
            return false;
    }
    return true;
}

} // namespace

struct GifWriter::Impl {
    GifFileType *file = nullptr;
    std::filesystem::path path;
    int width = 0, height = 0;
    bool finished = false;
    bool started = false;
    // What each pixel's written colour was made from: the source of what a viewer shows now.
    QImage shownSource;
    // The file's global palette (the first frame's), with its transparent slot.
    gifpalette::Palette global;

    ~Impl() {
        if (file) {
            int code = 0;
            EGifCloseFile(file, &code);
        }
        if (!finished && !path.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    }

    bool writeHeader(std::string *error);
    bool writeFrame(const gifpalette::Frame &frame, const QRect &rect, int delay,
                    std::string *error);
};

GifWriter::GifWriter() : d(std::make_unique<Impl>()) {}
GifWriter::~GifWriter() = default;

int GifWriter::centiseconds(double seconds) {
    if (!(seconds > 0))
        return 0;
    return int(std::clamp<double>(std::lround(seconds * 100.0), 1, 65535));
}

std::unique_ptr<GifWriter> GifWriter::open(const std::filesystem::path &path, int width, int height,
                                           std::string *error) {
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        gifWriterFail(error, "no GIF can have that size");
        return nullptr;
    }
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::gif, &why)) {
        gifWriterFail(error, "cannot create the GIF: " + why);
        return nullptr;
    }
    std::unique_ptr<GifWriter> w(new GifWriter);
    // giflib would create the file for its owner alone (0600); a GIF is made for sharing like
    // every other export, so it gets the modes the user's umask leaves of 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        gifWriterFail(error, std::string("cannot create the GIF: ") + std::strerror(errno));
        return nullptr;
    }
    int code = 0;
    w->d->file = EGifOpenFileHandle(fd, &code); // owns fd from here, also when it fails
    if (!w->d->file) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        gifWriterFail(error, std::string("cannot create the GIF: ") + GifErrorString(code));
        return nullptr;
    }
    w->d->path = path;
    w->d->width = width;
    w->d->height = height;
    EGifSetGifVersion(w->d->file, true);
    return w;
}

// The screen descriptor carries the global palette, which comes from the first frame: it is
// written with that frame.
bool GifWriter::Impl::writeHeader(std::string *error) {
    ColorMapObject *map = GifMakeMapObject(int(global.colors.size()), global.colors.data());
    if (!map)
        return gifWriterFail(error, "no memory for a palette");
    const bool ok = EGifPutScreenDesc(file, width, height, 8, 0, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!ok)
        return gifWriterFail(error, "cannot write the GIF header");
    // Loop forever: the application extension NETSCAPE2.0 with a count of 0.
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof app, app) == GIF_ERROR ||
        EGifPutExtensionBlock(file, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(file) == GIF_ERROR)
        return gifWriterFail(error, "cannot write the GIF loop block");
    return true;
}

bool GifWriter::Impl::writeFrame(const gifpalette::Frame &frame, const QRect &rect, int delay,
                                 std::string *error) {
    ColorMapObject *map = nullptr;
    if (frame.local) {
        map = GifMakeMapObject(int(frame.local->colors.size()), frame.local->colors.data());
        if (!map)
            return gifWriterFail(error, "no memory for a palette");
    }
    // Left in place, so that a later frame's transparent pixels show it.
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = frame.transparent;
    GifByteType ext[4];
    const size_t extLength = EGifGCBToExtension(&gcb, ext);
    bool written =
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(extLength), ext) != GIF_ERROR &&
        EGifPutImageDesc(file, rect.x(), rect.y(), rect.width(), rect.height(), false, map) !=
            GIF_ERROR;
    for (int y = 0; written && y < rect.height(); ++y)
        written = EGifPutLine(file,
                              const_cast<GifPixelType *>(frame.indices.data()) +
                                  std::size_t(y) * std::size_t(rect.width()),
                              rect.width()) != GIF_ERROR;
    if (map)
        GifFreeMapObject(map);
    return written || gifWriterFail(error, "cannot write a GIF frame");
}

// Each frame after the first is written as the smallest rectangle holding what changed, its
// unchanged pixels transparent over the frame before, in the global palette when that holds
// every new colour exactly and in a palette of its own otherwise. A frame where nothing changed
// is one transparent pixel, so that every frame keeps its place and delay.
bool GifWriter::addFrame(const QImage &image, double delaySeconds, std::string *error) {
    if (!d->file || d->finished)
        return gifWriterFail(error, "the GIF is already finished");
    if (image.isNull())
        return gifWriterFail(error, "no picture");
    QImage rgb =
        image.size() == QSize(d->width, d->height)
            ? image
            : image.scaled(d->width, d->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // GIF has no partial transparency: frames are shown opaque.
    rgb = rgb.convertToFormat(QImage::Format_RGBX8888);
    const int delay = centiseconds(delaySeconds);

    if (!d->started) {
        const QRect all(0, 0, d->width, d->height);
        auto first = gifpalette::globalFor(rgb, d->global, error);
        if (!first)
            return false;
        if (!d->writeHeader(error) || !d->writeFrame(*first, all, delay, error))
            return false;
        d->started = true;
        d->shownSource = rgb;
        return true;
    }

    // The rectangle of pixels that moved away from what was last written for them.
    const int w = d->width;
    int top = d->height, bottom = -1, left = w, right = -1;
    for (int y = 0; y < d->height; ++y) {
        const auto *now = reinterpret_cast<const std::uint32_t *>(rgb.constScanLine(y));
        const auto *shown =
            reinterpret_cast<const std::uint32_t *>(d->shownSource.constScanLine(y));
        int x0 = 0;
        while (x0 < w && nearlyEqual(now[x0], shown[x0]))
            ++x0;
        if (x0 == w)
            continue;
        int x1 = w - 1;
        while (x1 > x0 && nearlyEqual(now[x1], shown[x1]))
            --x1;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    if (bottom < 0) {
        const gifpalette::Frame still = gifpalette::transparentPixel(d->global);
        return d->writeFrame(still, QRect(0, 0, 1, 1), delay, error);
    }
    const QRect rect(left, top, right - left + 1, bottom - top + 1);
    std::vector<std::uint8_t> changed(std::size_t(rect.width()) * std::size_t(rect.height()));
    for (int y = 0; y < rect.height(); ++y) {
        const auto *now =
            reinterpret_cast<const std::uint32_t *>(rgb.constScanLine(top + y)) + left;
        auto *shown = reinterpret_cast<std::uint32_t *>(d->shownSource.scanLine(top + y)) + left;
        for (int x = 0; x < rect.width(); ++x) {
            if (nearlyEqual(now[x], shown[x]))
                continue;
            changed[std::size_t(y) * std::size_t(rect.width()) + std::size_t(x)] = 1;
            shown[x] = now[x];
        }
    }
    auto frame = gifpalette::changedPixels(rgb, rect, changed, d->global, error);
    if (!frame)
        return false;
    return d->writeFrame(*frame, rect, delay, error);
}

bool GifWriter::finish(std::string *error) {
    if (!d->file || d->finished)
        return gifWriterFail(error, "the GIF is already finished");
    if (!d->started)
        return gifWriterFail(error, "a GIF needs at least one frame");
    int code = 0;
    const int r = EGifCloseFile(d->file, &code);
    d->file = nullptr;
    if (r == GIF_ERROR)
        return gifWriterFail(error, std::string("cannot finish the GIF: ") + GifErrorString(code));
    d->finished = true;
    return true;
}

} // namespace pictavo
