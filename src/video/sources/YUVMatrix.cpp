/*
 * Chooses a frame's YCbCr matrix and range through MovieColor and derives the conversion numbers
 * from them. yuvToRGB() and yuvOffsets() are plain arithmetic and belong together: both need the
 * same range flag, as the offsets are subtracted before the matrix is applied.
 */
#include "video/sources/YUVMatrix.h"

#include "platform/MovieColor.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace pictavo {

YUVMatrix yuvMatrixOf(const AVFrame *f) {
    switch (MovieColor::of(f).matrix) {
    case AVCOL_SPC_BT709:
        return YUVMatrix::BT709;
    case AVCOL_SPC_FCC:
        return YUVMatrix::FCC;
    case AVCOL_SPC_SMPTE240M:
        return YUVMatrix::SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return YUVMatrix::BT2020;
    // Every matrix value not listed above is read as BT601.
    default:
        return YUVMatrix::BT601;
    }
}

bool yuvFullRange(const AVFrame *f) {
    return MovieColor::of(f).isFullRange();
}

std::array<float, 9> yuvToRGB(YUVMatrix matrix, bool fullRange) {
    // The red and blue weights of luma (the coefficients swscale uses for the same names).
    double kr = 0.299, kb = 0.114;
    switch (matrix) {
    case YUVMatrix::BT601:
        break;
    case YUVMatrix::BT709:
        kr = 0.2126, kb = 0.0722;
        break;
    case YUVMatrix::FCC:
        kr = 0.30, kb = 0.11;
        break;
    case YUVMatrix::SMPTE240M:
        kr = 0.212, kb = 0.087;
        break;
    case YUVMatrix::BT2020:
        kr = 0.2627, kb = 0.0593;
        break;
    }
    // The three weights add up to 1, so BT601 gives green 1 - 0.299 - 0.114 = 0.587.
    const double kg = 1 - kr - kb;
    // Limited range: luma 16 … 235 and chroma 16 … 240 of 255.
    const double ys = fullRange ? 1.0 : 255.0 / 219.0;
    const double cs = fullRange ? 1.0 : 255.0 / 224.0;
    // Rows are R, G, B and columns Y, Cb, Cr. Full-range BT601 gives 1.402 for Cr in red and 1.772
    // for Cb in blue.
    return {float(ys), 0.0f, float(cs * 2 * (1 - kr)),
            float(ys), float(-cs * 2 * kb * (1 - kb) / kg), float(-cs * 2 * kr * (1 - kr) / kg),
            float(ys), float(cs * 2 * (1 - kb)), 0.0f};
}

// Limited-range luma 235 becomes (235 - 16) / 255, which the matrix scales by 255 / 219 to exactly
// 1.
std::array<float, 3> yuvOffsets(bool fullRange) {
    const float chroma = 128.0f / 255.0f;
    return {fullRange ? 0.0f : 16.0f / 255.0f, chroma, chroma};
}

} // namespace pictavo
