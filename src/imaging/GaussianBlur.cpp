#include "imaging/GaussianBlur.h"

#include "imaging/PixelMat.h"

#include <opencv2/imgproc.hpp>

namespace pictavo {

namespace {

int borderOf(EdgeMode edge) {
    return edge == EdgeMode::extend ? cv::BORDER_REPLICATE : cv::BORDER_CONSTANT;
}

void exactBlur(const cv::Mat &src, cv::Mat &dst, double sigma, EdgeMode edge) {
    const int k = 2 * int(std::ceil(4.0 * sigma)) + 1;
    cv::GaussianBlur(src, dst, cv::Size(k, k), sigma, sigma, borderOf(edge));
}

cv::Scalar pixelAt(const cv::Mat &m, int y, int x) {
    if (m.channels() == 1)
        return cv::Scalar(m.at<uchar>(y, x));
    const cv::Vec4b v = m.at<cv::Vec4b>(y, x);
    return cv::Scalar(v[0], v[1], v[2], v[3]);
}

// The blur of a large σ: reduce by f, blur, enlarge. The reduced image is padded far enough for
// its kernel, and with extended edges the padding is made of the full-resolution edge lines
// (reduced along their length only), exactly what repeating the edge pixels and then reducing
// would give; enlarging reads that padding too, so the borders come out right.
void reducedBlur(const cv::Mat &src, cv::Mat &dst, int f, double sigma, EdgeMode edge) {
    const int border = borderOf(edge);
    cv::Mat full; // the source padded to whole blocks of f
    cv::copyMakeBorder(src, full, 0, (f - src.rows % f) % f, 0, (f - src.cols % f) % f, border,
                       cv::Scalar::all(0));
    cv::Mat small;
    cv::resize(full, small, cv::Size(full.cols / f, full.rows / f), 0, 0, cv::INTER_AREA);
    const int pad = int(std::ceil(4.0 * sigma)) + 2;
    cv::Mat padded;
    cv::copyMakeBorder(small, padded, pad, pad, pad, pad, border, cv::Scalar::all(0));
    if (edge == EdgeMode::extend) {
        const int w = small.cols, h = small.rows;
        cv::Mat line;
        cv::resize(full.row(0), line, cv::Size(w, 1), 0, 0, cv::INTER_AREA);
        for (int y = 0; y < pad; ++y)
            line.copyTo(padded(cv::Rect(pad, y, w, 1)));
        cv::resize(full.row(full.rows - 1), line, cv::Size(w, 1), 0, 0, cv::INTER_AREA);
        for (int y = pad + h; y < padded.rows; ++y)
            line.copyTo(padded(cv::Rect(pad, y, w, 1)));
        cv::resize(full.col(0), line, cv::Size(1, h), 0, 0, cv::INTER_AREA);
        for (int x = 0; x < pad; ++x)
            line.copyTo(padded(cv::Rect(x, pad, 1, h)));
        cv::resize(full.col(full.cols - 1), line, cv::Size(1, h), 0, 0, cv::INTER_AREA);
        for (int x = pad + w; x < padded.cols; ++x)
            line.copyTo(padded(cv::Rect(x, pad, 1, h)));
        const int right = full.cols - 1, bottom = full.rows - 1;
        padded(cv::Rect(0, 0, pad, pad)).setTo(pixelAt(full, 0, 0));
        padded(cv::Rect(pad + w, 0, pad, pad)).setTo(pixelAt(full, 0, right));
        padded(cv::Rect(0, pad + h, pad, pad)).setTo(pixelAt(full, bottom, 0));
        padded(cv::Rect(pad + w, pad + h, pad, pad)).setTo(pixelAt(full, bottom, right));
    }
    cv::Mat blurred;
    exactBlur(padded, blurred, sigma, edge);
    // Output pixel centre x + ½ lies at (x + ½) / f − ½ in reduced pixels, plus the padding.
    const double shift = pad + 0.5 / f - 0.5;
    const cv::Matx23d toReduced(1.0 / f, 0, shift, 0, 1.0 / f, shift);
    cv::warpAffine(blurred, dst, toReduced, dst.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                   border, cv::Scalar::all(0));
}

} // namespace

QImage GaussianBlur::apply(const QImage &image, double sigma, EdgeMode edge) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    sigma = imaging::finiteOr(sigma, 0.0);
    if (sigma <= 0.1)
        return in;
    sigma = std::min(sigma, maxSigma);

    QImage out = imaging::blankLike(in);
    if (out.isNull())
        return {};
    const cv::Mat src = imaging::matOf(in);
    cv::Mat dst = imaging::matOf(out);

    if (sigma <= exactSigmaLimit) {
        exactBlur(src, dst, sigma, edge);
        return out;
    }
    const int f = std::max(2, int(sigma / 8.0));
    const double reduced =
        std::sqrt(std::max(sigma * sigma - (f * f - 1) / 12.0 - f * f / 6.0, 1.0)) / f;
    reducedBlur(src, dst, f, reduced, edge);
    return out;
}

} // namespace pictavo
