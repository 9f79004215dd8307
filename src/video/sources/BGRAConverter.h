#pragma once

#include <QSize>
#include <cstddef>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct AVBufferPool;
struct SwsContext;

namespace pictavo {

struct AVFrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
// A decoded frame owned alone.
using AVFramePtr = std::unique_ptr<AVFrame, AVFrameFree>;

// Turns decoded movie frames into premultiplied BGRA frames in pooled buffers, with the frame's
// own YCbCr matrix and range and its colour tags kept: what the frame readers and the video
// track hand to images. One thread at a time.
class BGRAConverter {
public:
    BGRAConverter() = default;
    ~BGRAConverter();
    BGRAConverter(const BGRAConverter &) = delete;
    BGRAConverter &operator=(const BGRAConverter &) = delete;

    // The frame as packed BGRA of the same size; null for a format the scaler cannot read or
    // when memory runs out.
    AVFramePtr convert(const AVFrame *src);

private:
    SwsContext *scaler_ = nullptr; // for frames of scalerSize_ and scalerFormat_
    QSize scalerSize_;
    AVPixelFormat scalerFormat_ = AV_PIX_FMT_NONE;
    AVBufferPool *pool_ = nullptr; // BGRA buffers of poolBytes_ each
    std::size_t poolBytes_ = 0;
};

} // namespace pictavo
