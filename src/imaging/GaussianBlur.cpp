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

// The source reduced by f with area averaging, as if it were first padded to whole blocks of f
// (by `border`): the whole blocks are reduced in place, and only the last, cut-short column and
// row of blocks are padded, on their own, so the full image is never copied.
cv::Mat areaReduced(const cv::Mat &src, int f, int border) {
    const int wholeCols = src.cols / f * f, wholeRows = src.rows / f * f;
    cv::Mat small((src.rows + f - 1) / f, (src.cols + f - 1) / f, src.type());
    if (wholeCols > 0 && wholeRows > 0) {
        cv::Mat part = small(cv::Rect(0, 0, wholeCols / f, wholeRows / f));
        cv::resize(src(cv::Rect(0, 0, wholeCols, wholeRows)), part, part.size(), 0, 0,
                   cv::INTER_AREA);
    }
    const auto reduceStrip = [&](const cv::Rect &from, const cv::Rect &into) {
        cv::Mat padded;
        cv::copyMakeBorder(src(from), padded, 0, into.height * f - from.height, 0,
                           into.width * f - from.width, border | cv::BORDER_ISOLATED,
                           cv::Scalar::all(0));
        cv::Mat part = small(into);
        cv::resize(padded, part, part.size(), 0, 0, cv::INTER_AREA);
    };
    if (wholeCols < src.cols) // the last column of blocks, down to the corner
        reduceStrip(cv::Rect(wholeCols, 0, src.cols - wholeCols, src.rows),
                    cv::Rect(small.cols - 1, 0, 1, small.rows));
    if (wholeRows < src.rows && wholeCols > 0)
        reduceStrip(cv::Rect(0, wholeRows, wholeCols, src.rows - wholeRows),
                    cv::Rect(0, small.rows - 1, wholeCols / f, 1));
    return small;
}

// One edge line of the source (a row or a column), padded to whole blocks and reduced along its
// length only.
cv::Mat edgeLineReduced(const cv::Mat &line, int f, cv::Size size) {
    cv::Mat padded;
    cv::copyMakeBorder(line, padded, 0, size.height * (line.rows > 1 ? f : 1) - line.rows, 0,
                       size.width * (line.cols > 1 ? f : 1) - line.cols,
                       cv::BORDER_REPLICATE | cv::BORDER_ISOLATED);
    cv::Mat reduced;
    cv::resize(padded, reduced, size, 0, 0, cv::INTER_AREA);
    return reduced;
}

// The blur of a large σ: reduce by f, blur, enlarge. The reduced image is padded far enough for
// its kernel, and with extended edges the padding is made of the full-resolution edge lines
// (reduced along their length only), exactly what repeating the edge pixels and then reducing
// would give; enlarging reads that padding too, so the borders come out right.
void reducedBlur(const cv::Mat &src, cv::Mat &dst, int f, double sigma, EdgeMode edge) {
    const int border = borderOf(edge);
    const cv::Mat small = areaReduced(src, f, border);
    const int pad = int(std::ceil(4.0 * sigma)) + 2;
    cv::Mat padded;
    cv::copyMakeBorder(small, padded, pad, pad, pad, pad, border, cv::Scalar::all(0));
    if (edge == EdgeMode::extend) {
        const int w = small.cols, h = small.rows;
        cv::Mat line = edgeLineReduced(src.row(0), f, cv::Size(w, 1));
        for (int y = 0; y < pad; ++y)
            line.copyTo(padded(cv::Rect(pad, y, w, 1)));
        line = edgeLineReduced(src.row(src.rows - 1), f, cv::Size(w, 1));
        for (int y = pad + h; y < padded.rows; ++y)
            line.copyTo(padded(cv::Rect(pad, y, w, 1)));
        line = edgeLineReduced(src.col(0), f, cv::Size(1, h));
        for (int x = 0; x < pad; ++x)
            line.copyTo(padded(cv::Rect(x, pad, 1, h)));
        line = edgeLineReduced(src.col(src.cols - 1), f, cv::Size(1, h));
        for (int x = pad + w; x < padded.cols; ++x)
            line.copyTo(padded(cv::Rect(x, pad, 1, h)));
        const int right = src.cols - 1, bottom = src.rows - 1;
        padded(cv::Rect(0, 0, pad, pad)).setTo(pixelAt(src, 0, 0));
        padded(cv::Rect(pad + w, 0, pad, pad)).setTo(pixelAt(src, 0, right));
        padded(cv::Rect(0, pad + h, pad, pad)).setTo(pixelAt(src, bottom, 0));
        padded(cv::Rect(pad + w, pad + h, pad, pad)).setTo(pixelAt(src, bottom, right));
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
    if (!imaging::openCvReady())
        return {};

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
