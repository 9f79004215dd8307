/*
 * Decodes a GIF held in memory into full-screen images with their start times. fromData walks the
 * blocks twice, with a fresh MemoryInput for each pass: outline counts the frames and finds the
 * screen, so the limits apply before pixels are allocated, then the second pass draws each raster
 * onto one running screen and keeps a copy. What a control block says waits in a Control until the
 * next image uses it. Damaged data ends the loop and keeps the frames already decoded, while
 * passing a limit refuses the whole GIF.
 */
#include "video/sources/GIFPlayback.h"

#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"
#include "platform/UserFileRead.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

namespace pictavo {

namespace {

struct MemoryInput {
    // Borrowed: the byte array must outlive the GIF handle that reads through this.
    const QByteArray *bytes;
    qsizetype at = 0;
};

// A count below the one wanted tells giflib that the data ran out: with 10 bytes left and 255
// wanted, it copies 10 and returns 10, then 0 from there on.
int readMemory(GifFileType *gif, GifByteType *out, int wanted) {
    auto *in = static_cast<MemoryInput *>(gif->UserData);
    const qsizetype n = std::min<qsizetype>(wanted, in->bytes->size() - in->at);
    if (n <= 0)
        return 0;
    std::memcpy(out, in->bytes->constData() + in->at, std::size_t(n));
    in->at += n;
    return int(n);
}

struct GifClose {
    void operator()(GifFileType *gif) const { DGifCloseFile(gif, nullptr); }
};

// The frame being decoded: what its graphics control block said.
struct Control {
    // Empty when no control block came before the image; delay() then gives 0.1 s, the same as for
    // a stated 0.
    std::optional<int> delayCentiseconds;
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
};

// Reads the raster of the image whose descriptor was just read, rows in display order.
bool readRaster(GifFileType *gif, std::vector<GifPixelType> &raster) {
    const int w = gif->Image.Width, h = gif->Image.Height;
    raster.assign(std::size_t(w) * std::size_t(h), 0);
    if (!gif->Image.Interlace) {
        for (int y = 0; y < h; ++y)
            if (DGifGetLine(gif, raster.data() + std::size_t(y) * w, w) == GIF_ERROR)
                return false;
        return true;
    }
    // Interlaced: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static const int offsets[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    // With 10 rows the passes fill 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9. The data
    // arrives in that order, so each line is written straight to its place on display.
    for (int pass = 0; pass < 4; ++pass)
        for (int y = offsets[pass]; y < h; y += steps[pass])
            if (DGifGetLine(gif, raster.data() + std::size_t(y) * w, w) == GIF_ERROR)
                return false;
    return true;
}

// Draws the frame's opaque pixels onto the screen, clipped to it.
void compose(QImage &screen, const GifFileType *gif, const std::vector<GifPixelType> &raster,
             int transparent) {
    const GifImageDesc &desc = gif->Image;
    // A frame's own colour map wins over the one shared by the whole GIF; there may be neither.
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    const int x0 = std::max(desc.Left, 0), y0 = std::max(desc.Top, 0);
    const int x1 = std::min(desc.Left + desc.Width, screen.width());
    const int y1 = std::min(desc.Top + desc.Height, screen.height());
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(screen.scanLine(y));
        // Rows and columns are counted from the frame's corner, so clipping cuts the frame without
        // shifting it: 100 pixels wide at Left 50 on a screen of 120, it draws x from 50 to 119
        // out of raster columns 0 to 69.
        const GifPixelType *src = raster.data() + std::size_t(y - desc.Top) * desc.Width;
        for (int x = x0; x < x1; ++x) {
            const int index = src[x - desc.Left];
            // NO_TRANSPARENT_COLOR is -1, which no pixel index equals, so a frame without
            // transparency is drawn whole.
            if (index == transparent)
                continue;
            if (!map || index >= map->ColorCount) {
                line[x] = qRgba(0, 0, 0, 255); // no colour for it: black, as viewers draw it
                continue;
            }
            const GifColorType c = map->Colors[index];
            line[x] = qRgba(c.Red, c.Green, c.Blue, 255);
        }
    }
}

void clearRect(QImage &screen, const GifImageDesc &desc) {
    const int x0 = std::max(desc.Left, 0), y0 = std::max(desc.Top, 0);
    const int x1 = std::min(desc.Left + desc.Width, screen.width());
    const int y1 = std::min(desc.Top + desc.Height, screen.height());
    for (int y = y0; y < y1; ++y) {
        auto *line = reinterpret_cast<QRgb *>(screen.scanLine(y));
        // A frame wholly to the right of the screen has x1 below x0; the max makes that an empty
        // range instead of a backward one. The fill is transparent, not the GIF's background
        // colour.
        std::fill(line + x0, line + std::max(x0, x1), 0u);
    }
}

// The number of frames of the GIF and its logical screen (a screen of no size takes the first
// frame's extent), read through the blocks without decoding a pixel; none when it is no GIF.
struct Outline {
    std::size_t frames = 0;
    QSize screen;
};

std::optional<Outline> outline(const QByteArray &bytes) {
    MemoryInput input{&bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&input, readMemory, &error));
    if (!gif)
        return std::nullopt;
    Outline out;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR)
                break;
            bool failed = false;
            while (ext && !failed)
                failed = DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR;
            if (failed)
                break;
        } else if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
                break;
            const GifImageDesc &desc = gif->Image;
            if (out.frames == 0) {
                out.screen = QSize(gif->SWidth, gif->SHeight);
                // A 0 × 0 screen whose first frame is 40 × 30 at (10, 5) becomes 50 × 35.
                if (out.screen.width() <= 0 || out.screen.height() <= 0)
                    out.screen = QSize(std::max(desc.Left + desc.Width, 1),
                                       std::max(desc.Top + desc.Height, 1));
            }
            // Counted before its data is read, so a frame cut short is in this count though the
            // decoding pass leaves it out.
            ++out.frames;
            int codeSize = 0;
            GifByteType *block = nullptr;
            if (DGifGetCode(gif.get(), &codeSize, &block) == GIF_ERROR)
                break;
            bool failed = false;
            // The compressed blocks have to be read to their end, or the next record type would be
            // taken from the middle of pixel data.
            while (block && !failed)
                failed = DGifGetCodeNext(gif.get(), &block) == GIF_ERROR;
            if (failed)
                break;
        } else {
            break;
        }
    }
    return out;
}

void refused(std::string name, const char *why) {
    // A file name may hold a line break: the entry stays one line.
    for (char &c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    DebugLog::log(std::string("video: GIF refused (") + why + "): " + name);
}

} // namespace

double GIFPlayback::delay(std::optional<int> centiseconds) {
    if (!centiseconds)
        return 0.1;
    // The limit lies between 1 and 2 centiseconds: 0 and 1 become 0.1 s, 2 stays 0.02 s.
    const double seconds = *centiseconds / 100.0;
    return seconds < 0.011 ? 0.1 : seconds;
}

std::size_t GIFPlayback::index(double t) const {
    // The first start after t, minus one.
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), t);
    // With starts 0, 0.1 and 0.2, t = 0.1 gives frame 1, a negative t frame 0 and t = 5 frame 2.
    // The search needs ascending starts, which holds because delay() is always above zero.
    return after == starts_.begin() ? 0 : std::size_t(after - starts_.begin()) - 1;
}

std::unique_ptr<GIFPlayback> GIFPlayback::make(const std::filesystem::path &url) {
    const auto file = UserFileRead::read(url, maxFileBytes);
    if (!file.bytes)
        return nullptr;
    return fromData(*file.bytes, url.filename().string());
}

std::unique_ptr<GIFPlayback> GIFPlayback::fromData(const QByteArray &bytes,
                                                   const std::string &url) {
    // Has to come before outline(), which makes the first calls into giflib.
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::gif, &why)) {
        refused(url, why.c_str());
        return nullptr;
    }
    // Every frame is kept decoded: a GIF whose frames would pass the budget is refused before
    // a pixel is decoded.
    const auto shape = outline(bytes);
    if (!shape || shape->frames == 0)
        return nullptr;
    if (shape->frames > maxFrames) {
        refused(url, "too many frames");
        return nullptr;
    }
    // The frames and the screen they are composed on.
    if (std::int64_t(shape->screen.width()) * shape->screen.height() * 4 *
            std::int64_t(shape->frames + 1) >
        maxPixelBytes) {
        // A 1000 × 1000 screen takes 4,000,000 bytes, so 268 frames and the running screen come to
        // 269 × 4,000,000 = 1,076,000,000 bytes, more than 1 GiB.
        refused(url, "more than 1 GiB of pixels");
        return nullptr;
    }
    MemoryInput input{&bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&input, readMemory, &error));
    if (!gif)
        return nullptr;

    std::unique_ptr<GIFPlayback> out(new GIFPlayback);
    QImage screen(shape->screen, QImage::Format_ARGB32_Premultiplied);
    if (screen.isNull())
        return nullptr;
    screen.fill(Qt::transparent);
    out->size_ = screen.size();
    std::vector<GifPixelType> raster;
    // Starts with the running screen's own bytes, to match the extra one in the estimate above.
    std::int64_t pixelBytes = std::int64_t(screen.width()) * screen.height() * 4;
    Control control;
    double clock = 0;
    bool ended = false;
    while (!ended) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            break; // cut short: keep the frames decoded so far
        switch (type) {
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType *ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
                ended = true;
                break;
            }
            // ext[0] is the length of the block and its data follows; a shorter block does not
            // hold the four bytes a control block needs.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) {
                    control.delayCentiseconds = gcb.DelayTime;
                    control.disposal = gcb.DisposalMode;
                    control.transparent = gcb.TransparentColor;
                }
            }
            // The remaining sub-blocks are read for every kind of extension, since the next record
            // begins only after them.
            while (ext && !ended)
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR)
                    ended = true;
            break;
        }
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
                ended = true;
                break;
            }
            const GifImageDesc &desc = gif->Image;
            const std::int64_t frameBytes = std::int64_t(screen.width()) * screen.height() * 4;
            // A frame may be larger than the screen, so its own area is checked too, before
            // readRaster allocates a byte for each pixel.
            if (std::int64_t(desc.Width) * desc.Height > maxPixelBytes ||
                pixelBytes + frameBytes > maxPixelBytes) {
                refused(url, "more than 1 GiB of pixels");
                return nullptr;
            }
            if (out->frames_.size() >= maxFrames) {
                refused(url, "too many frames");
                return nullptr;
            }
            if (!readRaster(gif.get(), raster)) {
                ended = true; // a frame cut short is left out
                break;
            }
            // "Restore to previous" on the first frame has nothing to restore: the frame stays,
            // as ImageMagick and GIF editors show it.
            const bool restore = control.disposal == DISPOSE_PREVIOUS && !out->frames_.empty();
            // Taken before compose draws over the screen; an image that needs no restoring skips
            // the cost of the copy.
            const QImage before = restore ? screen.copy() : QImage();
            compose(screen, gif.get(), raster, control.transparent);
            QImage frame = screen.copy();
            if (frame.isNull())
                return nullptr;
            out->frames_.push_back(std::move(frame));
            // Delays of 10, 0 and 5 centiseconds give starts 0, 0.1 and 0.2 and leave the clock at
            // 0.25.
            out->starts_.push_back(clock);
            clock += delay(control.delayCentiseconds);
            pixelBytes += frameBytes;
            // Disposal comes after the frame was copied, so it changes what the next frame is
            // drawn on and not this one.
            if (control.disposal == DISPOSE_BACKGROUND)
                clearRect(screen, desc);
            else if (restore)
                screen = before;
            // A control block counts for one image: without the reset, a following image with no
            // block would inherit this delay, disposal and transparent index.
            control = Control{};
            break;
        }
        case TERMINATE_RECORD_TYPE:
        default:
            ended = true;
            break;
        }
    }
    if (out->frames_.empty())
        return nullptr;
    out->duration_ = clock > 0.02 ? clock : 0.02;
    return out;
}

} // namespace pictavo
