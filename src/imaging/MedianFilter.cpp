/*
 * Hands the image to OpenCV's median filter.
 */
#include "imaging/MedianFilter.h"

#include "imaging/PixelMat.h"

#include <opencv2/imgproc.hpp>

namespace pictavo {

QImage MedianFilter::apply(const QImage &image) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull() || !imaging::openCvReady())
        return {};
    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};
    // dst already has the source's size and type, so medianBlur fills out's own pixels instead of
    // allocating.
    cv::Mat dst = imaging::matOf(out);
    cv::medianBlur(imaging::matOf(in), dst, 3);
    return out;
}

} // namespace pictavo
