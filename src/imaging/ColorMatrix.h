#pragma once

#include <QImage>

#include <array>

namespace pictavo {

// Colour matrix of a premultiplied image.
//
// Formula: with the straight colour c = (r, g, b, a) of each pixel in 0 … 1,
//   r' = R·c + bias[0],  g' = G·c + bias[1],  b' = B·c + bias[2],  a' = A·c + bias[3]
// (· the dot product of the four-component vectors); each result is clamped to 0 … 1 and
// premultiplied by a'. The default vectors are the identity. Scaling the alpha alone is
// A = (0, 0, 0, k). Grayscale8 input gives ARGB32_Premultiplied output.
class ColorMatrix {
public:
    using Vector = std::array<double, 4>;
    struct Params {
        Vector r{1, 0, 0, 0};
        Vector g{0, 1, 0, 0};
        Vector b{0, 0, 1, 0};
        Vector a{0, 0, 0, 1};
        Vector bias{0, 0, 0, 0};
    };

    static QImage apply(const QImage &image, const Params &params);
};

} // namespace pictavo
