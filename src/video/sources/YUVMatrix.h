#pragma once

#include <array>

struct AVFrame;

namespace pictavo {

// The matrices that turn a decoded frame's YCbCr into RGB, and which one a frame asks for: the
// BGRA converter (through swscale) and the GPU surfaces (in their shader) read a frame the same
// way. Internal to src/video.
enum class YUVMatrix { BT601, BT709, FCC, SMPTE240M, BT2020 };

// The frame's matrix as MovieColor reads it (an untagged one guessed from the frame's height).
YUVMatrix yuvMatrixOf(const AVFrame *frame);
// Full-range ("JPEG") samples, as MovieColor reads them.
bool yuvFullRange(const AVFrame *frame);

// The 3 × 3 matrix (row by row) taking samples read as 0 … 1 (a byte over 255), less
// `yuvOffsets`, to R'G'B' in 0 … 1: the range's scaling folded into the matrix's columns.
std::array<float, 9> yuvToRGB(YUVMatrix matrix, bool fullRange);
std::array<float, 3> yuvOffsets(bool fullRange);

} // namespace pictavo
