#include "video/sources/BGRAConverter.h"

#include "platform/MovieColor.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace pictavo {

namespace {

// A converter of w × h frames of `format` to BGRA of the same size that works on as many
// threads as there are processors (a 1080p frame is too much work for one at 30 fps).
SwsContext *makeScaler(int w, int h, AVPixelFormat format) {
    SwsContext *c = sws_alloc_context();
    if (!c)
        return nullptr;
    av_opt_set_int(c, "srcw", w, 0);
    av_opt_set_int(c, "srch", h, 0);
    av_opt_set_int(c, "src_format", format, 0);
    av_opt_set_int(c, "dstw", w, 0);
    av_opt_set_int(c, "dsth", h, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(c, "threads", 0, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        return nullptr;
    }
    return c;
}

void premultiply(AVFrame *bgra) {
    for (int y = 0; y < bgra->height; ++y) {
        uint8_t *p = bgra->data[0] + std::size_t(y) * bgra->linesize[0];
        for (int x = 0; x < bgra->width; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((p[c] * a + 127) / 255);
        }
    }
}

} // namespace

BGRAConverter::~BGRAConverter() {
    // A converter that never converted (its decoder never opened) leaves FFmpeg alone: the
    // library may be the very thing that could not be opened.
    if (scaler_)
        sws_freeContext(scaler_);
    if (pool_)
        av_buffer_pool_uninit(&pool_); // buffers held by images keep the pool until they go
}

AVFramePtr BGRAConverter::convert(const AVFrame *src) {
    const auto srcFormat = AVPixelFormat(src->format);
    if (src->width <= 0 || src->height <= 0 || !sws_isSupportedInput(srcFormat))
        return nullptr;
    // Rows padded to 64 bytes and one spare row: the scaler's vector code writes whole
    // blocks and may run past the end of a row.
    const int stride = FFALIGN(src->width * 4, 64);
    const std::size_t bytes = std::size_t(stride) * (src->height + 1) + 64;
    if (!pool_ || bytes != poolBytes_) {
        av_buffer_pool_uninit(&pool_);
        pool_ = av_buffer_pool_init(bytes, av_buffer_alloc);
        poolBytes_ = bytes;
        if (!pool_)
            return nullptr;
    }
    AVFramePtr out(av_frame_alloc());
    if (!out)
        return nullptr;
    out->buf[0] = av_buffer_pool_get(pool_);
    if (!out->buf[0])
        return nullptr;
    out->data[0] = out->buf[0]->data;
    out->linesize[0] = stride;
    out->width = src->width;
    out->height = src->height;
    out->format = AV_PIX_FMT_BGRA;
    out->color_primaries = src->color_primaries;
    out->color_trc = src->color_trc;
    out->colorspace = src->colorspace;
    out->color_range = AVCOL_RANGE_JPEG;
    out->pts = src->pts;

    if (!scaler_ || scalerSize_ != QSize(src->width, src->height) || scalerFormat_ != srcFormat) {
        sws_freeContext(scaler_);
        scaler_ = makeScaler(src->width, src->height, srcFormat);
        scalerSize_ = QSize(src->width, src->height);
        scalerFormat_ = srcFormat;
    }
    if (!scaler_)
        return nullptr;
    if (MovieColor::isYUV(srcFormat)) {
        // The frame's own matrix and range: a wrong matrix shifts every colour.
        MovieColor::of(src).readInto(scaler_);
    }
    uint8_t *planes[4] = {out->data[0], nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(scaler_, src->data, src->linesize, 0, src->height, planes, strides) <= 0)
        return nullptr;
    // The scaler keeps a source's alpha straight; the images are premultiplied.
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(srcFormat);
    if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA))
        premultiply(out.get());
    return out;
}

} // namespace pictavo
