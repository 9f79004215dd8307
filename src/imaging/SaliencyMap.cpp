/*
 * Shrinks the picture, runs OpenCV's static saliency on it and copies the thresholded map into a
 * grid of 0s and 1s. Any step that fails gives an empty Mask.
 */
#include "imaging/SaliencyMap.h"

#include "platform/LazyLibrary.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>

namespace pictavo::SaliencyMap {

Mask subjectMask(const QImage &image) {
    Mask out;
    if (image.isNull() || image.width() < 2 || image.height() < 2)
        return out;
    if (!LazyLibrary::ensure(LazyLibrary::Group::vision))
        return out;
    QImage src = image.convertToFormat(QImage::Format_RGB888);
    const int longer = std::max(src.width(), src.height());
    if (longer > 640)
        src = src.scaled(src.width() * 640 / longer, src.height() * 640 / longer,
                         Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The integer division can wipe out the short side of a thin strip: 3000 × 3 becomes 640 × 0,
    // so the size is checked again.
    if (src.width() < 2 || src.height() < 2)
        return out;
    try {
        // The Mat borrows the pixels of src, which must outlive it, and takes the stride from
        // QImage because RGB888 rows are padded to four bytes.
        const cv::Mat rgb(src.height(), src.width(), CV_8UC3, const_cast<uchar *>(src.constBits()),
                          size_t(src.bytesPerLine()));
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        auto sr = cv::saliency::StaticSaliencySpectralResidual::create();
        cv::Mat map, binary;
        if (!sr->computeSaliency(bgr, map) || map.empty())
            return out;
        if (!sr->computeBinaryMap(map, binary) || binary.empty())
            return out;
        // The mask has the size of the map, not of the image passed in.
        out.width = binary.cols;
        out.height = binary.rows;
        out.values.resize(std::size_t(out.width) * std::size_t(out.height));
        for (int y = 0; y < binary.rows; ++y) {
            const uchar *row = binary.ptr<uchar>(y);
            for (int x = 0; x < binary.cols; ++x)
                out.values[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] =
                    row[x] > 127 ? 1.0f : 0.0f;
        }
    } catch (const std::exception &) { // cv::Exception by its base: OpenCV opens on first use
        // A fresh Mask, since out may already have its size set when the resize throws.
        return Mask{};
    }
    return out;
}

} // namespace pictavo::SaliencyMap
