#pragma once

#include <QImage>
#include <vector>

namespace pictavo {

// Where the eye goes in a busy picture.
//
// Formula: OpenCV's spectral-residual static saliency (Hou and Zhang): the image, in grey and
// reduced to 64 × 64, is taken to the frequency domain; the log amplitude spectrum less its 3 × 3
// local mean (the "residual") is combined with the original phase and transformed back; the
// squared magnitude, Gaussian-smoothed and normalised to 0 … 1, is the saliency map at the
// image's size. The subject mask splits that map into salient and not (OpenCV's binary map:
// two-cluster k-means on the values, then Otsu's threshold).
namespace SaliencyMap {

struct Mask {
    int width = 0, height = 0; // 0 when nothing could be computed
    std::vector<float> values; // row-major, 0 or 1
};

// The subject mask of an image (any format); scaled to at most 640 pixels on the longer side.
Mask subjectMask(const QImage &image);

} // namespace SaliencyMap
} // namespace pictavo
