#include "platform/ThumbnailRead.h"

#include "platform/GifFrameCount.h"
#include "platform/PngText.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <png.h>
#include <vector>

namespace pictavo::ThumbnailRead {

namespace {

namespace fs = std::filesystem;

thread_local std::uint64_t pngRowsHere = 0;

bool beyondCaptureLimit(QSize size) {
    const auto w = std::uint64_t(std::max(size.width(), 0));
    const auto h = std::uint64_t(std::max(size.height(), 0));
    return w > PngText::maxDimension || h > PngText::maxDimension || w * h > PngText::maxPixels;
}

std::int64_t pixelsOf(QSize s) {
    return std::int64_t(std::max(s.width(), 0)) * std::max(s.height(), 0);
}

// The size that fits maxPixel on the longer side, never larger than the picture.
QSize fitted(QSize size, int maxPixel) {
    const double scale = double(maxPixel) / double(std::max(size.width(), size.height()));
    if (scale >= 1)
        return size;
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

// A GIF's logical screen: the canvas its decoder allocates before the first frame, which the
// reader's size (that of the first frame) can understate.
QSize gifScreen(const fs::path &file) {
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray h = f.read(10);
    if (h.size() < 10 || !h.startsWith("GIF"))
        return {};
    auto u16 = [&](int i) { return int(quint8(h[i])) | int(quint8(h[i + 1])) << 8; };
    return QSize(u16(6), u16(8));
}

struct PngReadState {
    std::jmp_buf jump;
};

[[noreturn]] void pngFail(png_structp png, png_const_charp) {
    auto *state = static_cast<PngReadState *>(png_get_error_ptr(png));
    std::longjmp(state->jump, 1);
}

void pngWarn(png_structp, png_const_charp) {}

// The box average of the rows into `out`, one source row at a time; false on any libpng error
// (it jumps back here) or when the picture is not what the header check saw. Only the caller's
// objects live across the jump.
bool readRowsInto(png_structp png, png_infop info, PngReadState &state, QImage &out,
                  std::vector<png_byte> &row, std::vector<std::uint64_t> &sums,
                  const std::vector<std::uint32_t> &columns) {
    if (setjmp(state.jump))
        return false;
    const int W = int(row.size() / 4), H = int(png_get_image_height(png, info));
    const int tw = out.width(), th = out.height();
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return false;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != row.size())
        return false;
    int current = 0;
    std::uint64_t rows = 0;
    const auto flush = [&] {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(current));
        for (int tx = 0; tx < tw; ++tx) {
            const std::uint64_t n = std::max<std::uint64_t>(columns[std::size_t(tx)] * rows, 1);
            const std::uint64_t *s = &sums[std::size_t(tx) * 4];
            line[tx] = qRgba(int(s[0] / n), int(s[1] / n), int(s[2] / n), int(s[3] / n));
        }
        std::fill(sums.begin(), sums.end(), 0);
        rows = 0;
    };
    for (int y = 0; y < H; ++y) {
        const int ty = int(std::int64_t(y) * th / H);
        if (ty != current) {
            flush();
            current = ty;
        }
        png_read_row(png, row.data(), nullptr);
        ++pngRowsHere;
        const png_byte *p = row.data();
        for (int x = 0; x < W; ++x, p += 4) {
            std::uint64_t *s = &sums[std::size_t(std::int64_t(x) * tw / W) * 4];
            const unsigned a = p[3];
            s[0] += p[0] * a / 255;
            s[1] += p[1] * a / 255;
            s[2] += p[2] * a / 255;
            s[3] += a;
        }
        ++rows;
    }
    flush();
    return true;
}

// A non-interlaced PNG decoded a row at a time into the box average of `target` pixels: the
// memory is one source row and one row of sums, whatever the picture's size.
std::optional<QImage> pngScaled(const fs::path &file, QSize size, QSize target) {
    std::FILE *fp = std::fopen(file.c_str(), "rbe");
    if (!fp)
        return std::nullopt;
    const int W = size.width(), tw = target.width();
    std::vector<png_byte> row(std::size_t(W) * 4);
    std::vector<std::uint64_t> sums(std::size_t(tw) * 4);
    std::vector<std::uint32_t> columns(std::size_t(tw), 0);
    for (int x = 0; x < W; ++x)
        ++columns[std::size_t(std::int64_t(x) * tw / W)];
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    PngReadState state;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, pngFail, pngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = false; // read again after a jump back
    if (png && info && !out.isNull() && !setjmp(state.jump)) {
        png_init_io(png, fp);
        png_set_user_limits(png, png_uint_32(W), png_uint_32(size.height()));
        png_read_info(png, info);
        ok = png_get_image_width(png, info) == png_uint_32(W) &&
             png_get_image_height(png, info) == png_uint_32(size.height());
    }
    if (ok)
        ok = readRowsInto(png, info, state, out, row, sums, columns);
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    std::fclose(fp);
    if (!ok)
        return std::nullopt;
    return out;
}

} // namespace

std::uint64_t pngRowsReadOnThisThread() {
    return pngRowsHere;
}

std::optional<Thumb> read(const fs::path &file, int maxPixel) {
    if (maxPixel < 1)
        return std::nullopt;
    // A FIFO or a device would block the reader or never end.
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return std::nullopt;
    QImageReader reader(QString::fromStdString(file.string()));
    reader.setAutoTransform(true);
    // The decoder never allocates more than the full-decode budget, whatever the header says.
    reader.setAllocationLimit(int(fullDecodePixels * 4 / (1024 * 1024) + 1));
    if (!reader.canRead())
        return std::nullopt;
    const QByteArray format = reader.format();
    QSize claimed = reader.size();
    if (format == "gif")
        claimed = claimed.expandedTo(gifScreen(file));
    if (claimed.isValid() && beyondCaptureLimit(claimed))
        return std::nullopt;
    const bool known = claimed.isValid() && !claimed.isEmpty();
    Thumb thumb;
    // A GIF's count would have Qt's reader walk the whole file: its block walk stops at the
    // second picture, which is all a thumbnail tells (one picture or several).
    thumb.frames = format == "gif"
                       ? (GifFrameCount::count(file) == GifFrameCount::Pictures::several ? 2 : 1)
                       : std::max(reader.imageCount(), 1);
    QImage image;
    if (known && pixelsOf(claimed) > fullDecodePixels) {
        const QSize target = fitted(claimed, maxPixel);
        // Only JPEG's decoder scales while it decodes; others that take a scaled size (PNG among
        // them) decode whole first.
        if (format == "jpeg") {
            reader.setScaledSize(target);
            if (!reader.read(&image) || image.isNull())
                return std::nullopt;
        } else if (format == "png") {
            auto scaled = pngScaled(file, claimed, target);
            if (!scaled)
                return std::nullopt;
            image = std::move(*scaled);
        } else {
            return std::nullopt;
        }
    } else if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(fitted(image.size(), maxPixel), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    thumb.pixelSize = known ? claimed : image.size();
    thumb.image = std::move(image);
    return thumb;
}

} // namespace pictavo::ThumbnailRead
