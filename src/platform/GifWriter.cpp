#include "platform/GifWriter.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

namespace pictavo {

namespace {

bool gifWriterFail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

struct GifWriter::Impl {
    GifFileType *file = nullptr;
    std::filesystem::path path;
    int width = 0, height = 0;
    bool finished = false;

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
    std::unique_ptr<GifWriter> w(new GifWriter);
    int code = 0;
    w->d->file = EGifOpenFileName(path.c_str(), false, &code);
    if (!w->d->file) {
        gifWriterFail(error, std::string("cannot create the GIF: ") + GifErrorString(code));
        return nullptr;
    }
    w->d->path = path;
    w->d->width = width;
    w->d->height = height;
    EGifSetGifVersion(w->d->file, true);
    if (EGifPutScreenDesc(w->d->file, width, height, 8, 0, nullptr) == GIF_ERROR) {
        gifWriterFail(error, "cannot write the GIF header");
        return nullptr;
    }
    // Loop forever: the application extension NETSCAPE2.0 with a count of 0.
    static const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType loop[] = {1, 0, 0};
    if (EGifPutExtensionLeader(w->d->file, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(w->d->file, sizeof app, app) == GIF_ERROR ||
        EGifPutExtensionBlock(w->d->file, sizeof loop, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(w->d->file) == GIF_ERROR) {
        gifWriterFail(error, "cannot write the GIF loop block");
        return nullptr;
    }
    return w;
}

bool GifWriter::addFrame(const QImage &image, double delaySeconds, std::string *error) {
    if (!d->file || d->finished)
        return gifWriterFail(error, "the GIF is already finished");
    if (image.isNull())
        return gifWriterFail(error, "no picture");
    QImage rgba =
        image.size() == QSize(d->width, d->height)
            ? image
            : image.scaled(d->width, d->height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    rgba = rgba.convertToFormat(QImage::Format_RGBA8888);

    liq_attr *attr = liq_attr_create();
    liq_set_speed(attr, 8);
    std::vector<const unsigned char *> rows(std::size_t(d->height));
    for (int y = 0; y < d->height; ++y)
        rows[std::size_t(y)] = rgba.constScanLine(y);
    liq_image *input = liq_image_create_rgba_rows(
        attr, const_cast<void **>(reinterpret_cast<const void *const *>(rows.data())), d->width,
        d->height, 0);
    liq_result *quantized = nullptr;
    std::vector<unsigned char> indices(std::size_t(d->width) * d->height);
    const bool ok =
        input && liq_image_quantize(input, attr, &quantized) == LIQ_OK &&
        liq_set_dithering_level(quantized, 0.5f) == LIQ_OK &&
        liq_write_remapped_image(quantized, input, indices.data(), indices.size()) == LIQ_OK;
    std::vector<GifColorType> colors;
    if (ok) {
        const liq_palette *palette = liq_get_palette(quantized);
        for (unsigned i = 0; i < palette->count; ++i)
            colors.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    }
    if (quantized)
        liq_result_destroy(quantized);
    if (input)
        liq_image_destroy(input);
    liq_attr_destroy(attr);
    if (!ok || colors.empty())
        return gifWriterFail(error, "cannot find the frame's palette");
    // A colour map's size is a power of two.
    int bits = 1;
    while ((1 << bits) < int(colors.size()))
        ++bits;
    colors.resize(std::size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject *map = GifMakeMapObject(int(colors.size()), colors.data());
    if (!map)
        return gifWriterFail(error, "no memory for a palette");

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = centiseconds(delaySeconds);
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const size_t extLength = EGifGCBToExtension(&gcb, ext);
    bool written =
        EGifPutExtension(d->file, GRAPHICS_EXT_FUNC_CODE, int(extLength), ext) != GIF_ERROR &&
        EGifPutImageDesc(d->file, 0, 0, d->width, d->height, false, map) != GIF_ERROR;
    for (int y = 0; written && y < d->height; ++y)
        written =
            EGifPutLine(d->file, indices.data() + std::size_t(y) * d->width, d->width) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!written)
        return gifWriterFail(error, "cannot write a GIF frame");
    return true;
}

bool GifWriter::finish(std::string *error) {
    if (!d->file || d->finished)
        return gifWriterFail(error, "the GIF is already finished");
    int code = 0;
    const int r = EGifCloseFile(d->file, &code);
    d->file = nullptr;
    if (r == GIF_ERROR)
        return gifWriterFail(error, std::string("cannot finish the GIF: ") + GifErrorString(code));
    d->finished = true;
    return true;
}

} // namespace pictavo
