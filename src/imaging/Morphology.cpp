#include "imaging/Morphology.h"

#include "imaging/PixelMat.h"

namespace pictavo {

namespace {

template <bool Max> void combine(const cv::Mat &a, const cv::Mat &b, cv::Mat &dst) {
    if constexpr (Max)
        cv::max(a, b, dst);
    else
        cv::min(a, b, dst);
}

template <bool Max> QImage discFilter(const QImage &image, double radius, EdgeMode edge) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    // A disc wider than the image's diagonal reaches every pixel (and the border) from
    // everywhere, so larger radii give the same result: no need to pay for them.
    const double diagonal = std::hypot(double(in.width()), double(in.height())) + 1.0;
    const double r =
        std::clamp(imaging::finiteOr(radius, 0.0), 0.0, std::min(Morphology::maxRadius, diagonal));
    const int r2 = int(std::floor(r * r));
    if (r2 == 0)
        return in;
    const int R = int(std::floor(std::sqrt(double(r2)) + 1e-9));
    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};

    const cv::Mat src = imaging::matOf(in);
    const int W = src.cols, H = src.rows;
    cv::Mat padded;
    cv::copyMakeBorder(src, padded, R, R, R, R,
                       edge == EdgeMode::extend ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT,
                       cv::Scalar::all(0));
    // run: the padded image filtered horizontally over a run of half-width `half`. Growing the
    // half-width by one is a filter over three neighbours; the outermost `half` columns of the
    // padded image lose their meaning, but the centre region never reads them. The two buffers
    // take turns; the padded original is consumed as one of them.
    cv::Mat run = padded, next = padded.clone();
    int half = 0;
    cv::Mat acc = imaging::matOf(out);
    bool first = true;
    for (int dy = R; dy >= 0; --dy) {
        const int w = int(std::floor(std::sqrt(double(r2 - dy * dy)) + 1e-9));
        while (half < w) {
            const int cols = padded.cols;
            cv::Mat mid = next.colRange(1, cols - 1);
            combine<Max>(run.colRange(0, cols - 2), run.colRange(1, cols - 1), mid);
            combine<Max>(mid, run.colRange(2, cols), mid);
            std::swap(run, next);
            ++half;
        }
        const cv::Rect below(R, R + dy, W, H), above(R, R - dy, W, H);
        if (first) {
            combine<Max>(run(below), run(above), acc);
            first = false;
        } else {
            combine<Max>(acc, run(below), acc);
            if (dy != 0)
                combine<Max>(acc, run(above), acc);
        }
    }
    return out;
}

} // namespace

QImage Morphology::maximum(const QImage &image, double radius, EdgeMode edge) {
    return discFilter<true>(image, radius, edge);
}

QImage Morphology::minimum(const QImage &image, double radius, EdgeMode edge) {
    return discFilter<false>(image, radius, edge);
}

} // namespace pictavo
