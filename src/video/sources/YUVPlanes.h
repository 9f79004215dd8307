#pragma once

#include "video/sources/BGRAConverter.h"
#include "video/sources/YUVMatrix.h"

#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>

namespace pictavo {

// A decoded frame's 8-bit YCbCr planes as the decoder left them, with the matrix and range they
// are to be read with: what a GPU surface uploads and turns into RGB itself, so that no
// processor converts the frame. Three planes (4:2:0, 4:2:2, 4:4:4) or luma and interleaved
// chroma (NV12). Read-only once made; shared between threads. The frame is freed by
// FrameReleaser, whichever thread lets go of it last.
class YUVPlanes {
public:
    enum class Layout { ThreePlanes, LumaAndChroma };

    // Whether `of` takes the frame: an 8-bit layout above with rows stored top down.
    static bool handles(const AVFrame *frame);
    // The frame's planes, holding the frame; null unless `handles`.
    static std::shared_ptr<const YUVPlanes> of(AVFramePtr frame);

    Layout layout() const { return layout_; }
    QSize size() const { return size_; }             // luma
    QSize chromaSize() const { return chromaSize_; } // each chroma plane (pairs for NV12)
    YUVMatrix matrix() const { return matrix_; }
    bool fullRange() const { return fullRange_; }
    // Plane 0 luma, 1 Cb (or CbCr pairs), 2 Cr; `stride` in bytes.
    const std::uint8_t *data(int plane) const { return frame_->data[plane]; }
    int stride(int plane) const { return frame_->linesize[plane]; }
    const AVFrame *frame() const { return frame_.get(); }

    ~YUVPlanes();
    YUVPlanes(const YUVPlanes &) = delete;
    YUVPlanes &operator=(const YUVPlanes &) = delete;

private:
    YUVPlanes() = default;
    AVFramePtr frame_;
    Layout layout_ = Layout::ThreePlanes;
    QSize size_, chromaSize_;
    YUVMatrix matrix_ = YUVMatrix::BT709;
    bool fullRange_ = false;
};

} // namespace pictavo
