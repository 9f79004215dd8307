/*
 * Blurs a working copy of the image with OpenCV's normalised box filter, giving a null image when
 * a step fails.
 */
#include "imaging/BoxBlur.h"

#include "imaging/PixelMat.h"

#include <opencv2/imgproc.hpp>

namespace pictavo {

QImage BoxBlur::apply(const QImage &image, double radius, EdgeMode edge) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    // A radius of 2.5 rounds away from zero to r = 3, a 7 × 7 square; NaN becomes 0.
    const int r =
        int(std::lround(std::clamp(imaging::finiteOr(radius, 0.0), 0.0, double(maxRadius))));
    if (r == 0)
        return in;
    if (!imaging::openCvReady())
        return {};
    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};
    cv::Mat dst = imaging::matOf(out);
    cv::blur(imaging::matOf(in), dst, cv::Size(2 * r + 1, 2 * r + 1), cv::Point(-1, -1),
             edge == EdgeMode::extend ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT);
    return out;
}

} // namespace pictavo
