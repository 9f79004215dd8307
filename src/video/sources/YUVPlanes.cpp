/*
 * Wraps a decoded frame in a shared, read-only object that exposes its planes without copying
 * them. layoutOf() decides which pixel formats qualify, handles() adds checks of the size and the
 * planes, and of() depends on both before it describes the frame and takes it over.
 */
#include "video/sources/YUVPlanes.h"

#include "video/sources/FrameReleaser.h"

extern "C" {
#include <libavutil/common.h>
#include <libavutil/pixdesc.h>
}

namespace pictavo {

namespace {

// The J formats share the layout of their plain counterparts; the range is read separately by
// yuvFullRange().
std::optional<YUVPlanes::Layout> layoutOf(int format) {
    switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
        return YUVPlanes::Layout::ThreePlanes;
    case AV_PIX_FMT_NV12:
        return YUVPlanes::Layout::LumaAndChroma;
    default:
        return std::nullopt;
    }
}

} // namespace

bool YUVPlanes::handles(const AVFrame *f) {
    const auto layout = layoutOf(f->format);
    if (!layout || f->width <= 0 || f->height <= 0)
        return false;
    const int planes = *layout == Layout::ThreePlanes ? 3 : 2;
    // FFmpeg marks rows stored bottom up with a negative line size, so such frames are refused
    // here.
    for (int p = 0; p < planes; ++p)
        if (!f->data[p] || f->linesize[p] <= 0)
            return false;
    return true;
}

YUVPlanes::~YUVPlanes() {
    FrameReleaser::release(std::move(frame_));
}

std::shared_ptr<const YUVPlanes> YUVPlanes::of(AVFramePtr frame) {
    if (!frame || !handles(frame.get()))
        return nullptr;
    std::shared_ptr<YUVPlanes> p(new YUVPlanes);
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    p->layout_ = *layoutOf(frame->format);
    p->size_ = QSize(frame->width, frame->height);
    // Rounded up so that odd sizes keep their last chroma column and row: 1919×1079 in 4:2:0 has
    // 960×540 chroma.
    p->chromaSize_ = QSize(AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w),
                           AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h));
    p->matrix_ = yuvMatrixOf(frame.get());
    p->fullRange_ = yuvFullRange(frame.get());
    // Moved last, because everything above still reads from `frame`.
    p->frame_ = std::move(frame);
    return p;
}

} // namespace pictavo
