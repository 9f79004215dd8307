#pragma once

#include <QByteArray>
#include <array>

namespace pictavo {

// A tone curve as a 64 × 64 × 64 colour cube: what the GPU grade uploads as its 3D texture, and
// what a colour-cube filter looks colours up in. Each entry is four 32-bit floats (red, green,
// blue, alpha) in native byte order, red varying fastest, then green, then blue. Immutable once
// made: callers keep one per curve and share it.
class CurveCube {
public:
    static constexpr int dimension = 64;
    static constexpr int entryFloats = 4;
    static constexpr qsizetype byteCount =
        qsizetype(dimension) * dimension * dimension * entryFloats * sizeof(float);

    // `data` must hold byteCount bytes (VideoTrack::curveCubeData); data of another size gives
    // a cube of zeros.
    explicit CurveCube(QByteArray data);

    const QByteArray &data() const { return data_; }

    // The entry at red, green and blue indices 0 … 63: (r, g, b, a).
    std::array<float, 4> entry(int r, int g, int b) const;
    // The colour a cube filter gives for the input (r, g, b) in 0 … 1 (clamped): trilinear
    // interpolation between the eight entries around it, as a 3D texture samples.
    std::array<float, 3> map(float r, float g, float b) const;

private:
    QByteArray data_;
};

} // namespace pictavo
