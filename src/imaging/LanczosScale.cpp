/*
 * Resizes an image in two passes, horizontal and then vertical, through a buffer of floats. The
 * weights for both axes are computed beforehand by lanczosTaps, and the bands of each pass just
 * read them. The second pass combines whole rows of the first one's output, so the first must be
 * complete before it starts. Values stay unrounded and unclamped until the final write, which
 * keeps the filter's negative and overshooting parts intact between the passes.
 */
#include "imaging/LanczosScale.h"

#include "imaging/ParallelBands.h"
#include "imaging/PixelMat.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pictavo {

namespace {

constexpr double kLanczosLobes = 3.0;

double lanczos3(double x) {
    x = std::abs(x);
    // The formula below is 0 / 0 at zero, where its limit is 1.
    if (x < 1e-9)
        return 1.0;
    if (x >= kLanczosLobes)
        return 0.0;
    const double px = M_PI * x;
    return kLanczosLobes * std::sin(px) * std::sin(px / kLanczosLobes) / (px * px);
}

// The taps of every output sample along one axis: first source index and normalised weights.
struct LanczosTaps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights; // `stride` per output sample
    int stride = 0;
};

LanczosTaps lanczosTaps(int in, int out) {
    LanczosTaps t;
    const double s = double(out) / double(in);
    const double f = std::max(1.0, 1.0 / s);
    const double support = kLanczosLobes * f;
    // An upper bound on the taps of one sample, so that the weights fit in one flat array.
    // Enlarging gives 2 × 3 + 2 = 8, halving 2 × 6 + 2 = 14.
    t.stride = int(std::ceil(2 * support)) + 2;
    t.first.resize(std::size_t(out));
    t.count.resize(std::size_t(out));
    t.weights.assign(std::size_t(out) * std::size_t(t.stride), 0.0f);
    for (int i = 0; i < out; ++i) {
        // The half-pixel shifts line up pixel centres instead of corners. Going from 100 to 50,
        // sample 10 has c = 10.5 / 0.5 − 0.5 = 20.5, and with support 6 its taps run from 15 to
        // 26. The bounds leave out samples exactly at the support, where the weight is 0.
        const double c = (i + 0.5) / s - 0.5;
        const int lo = std::max(0, int(std::floor(c - support)) + 1);
        const int hi = std::min(in - 1, int(std::ceil(c + support)) - 1);
        double sum = 0;
        std::vector<double> w;
        for (int j = lo; j <= hi; ++j) {
            w.push_back(lanczos3((j - c) / f));
            sum += w.back();
        }
        if (w.empty() || std::abs(sum) < 1e-12) { // a sample with no taps takes its nearest
            t.first[std::size_t(i)] = std::clamp(int(std::lround(c)), 0, in - 1);
            t.count[std::size_t(i)] = 1;
            t.weights[std::size_t(i) * std::size_t(t.stride)] = 1.0f;
            continue;
        }
        t.first[std::size_t(i)] = lo;
        t.count[std::size_t(i)] = int(w.size());
        // Dividing by the sum makes the weights add up to 1, so flat areas keep their value, also
        // near an edge where part of the filter is cut off.
        for (std::size_t k = 0; k < w.size(); ++k)
            t.weights[std::size_t(i) * std::size_t(t.stride) + k] = float(w[k] / sum);
    }
    return t;
}

} // namespace

QImage LanczosScale::apply(const QImage &image, int width, int height) {
    if (image.isNull() || width < 1 || height < 1)
        return {};
    const QImage in = imaging::colourImage(image);
    if (in.isNull())
        return {};
    QImage out(width, height, in.format());
    if (out.isNull())
        return {};
    const int inW = in.width(), inH = in.height();
    const LanczosTaps tx = lanczosTaps(inW, width);
    const LanczosTaps ty = lanczosTaps(inH, height);
    // Rows first: every source row resampled to the output width, in floats.
    std::vector<float> rows(std::size_t(width) * std::size_t(inH) * 4);
    imaging::forEachBand(inH, 8, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const uchar *src = in.constScanLine(y);
            // Each source row has its own slice of the buffer, so bands can write without locking.
            float *dst = rows.data() + std::size_t(y) * std::size_t(width) * 4;
            for (int x = 0; x < width; ++x) {
                const float *w = tx.weights.data() + std::size_t(x) * std::size_t(tx.stride);
                const uchar *p = src + std::size_t(tx.first[std::size_t(x)]) * 4;
                float a0 = 0, a1 = 0, a2 = 0, a3 = 0;
                for (int k = 0; k < tx.count[std::size_t(x)]; ++k, p += 4) {
                    a0 += w[k] * p[0];
                    a1 += w[k] * p[1];
                    a2 += w[k] * p[2];
                    a3 += w[k] * p[3];
                }
                dst[4 * x] = a0;
                dst[4 * x + 1] = a1;
                dst[4 * x + 2] = a2;
                dst[4 * x + 3] = a3;
            }
        }
    });
    const imaging::ChannelOrder o = imaging::channelOrder(in.format());
    imaging::forEachBand(height, 8, [&](int first, int end) {
        // One accumulator per band, reused for its rows, so that bands do not share it. It has to
        // be cleared for each output row because the taps are added into it.
        std::vector<float> acc(std::size_t(width) * 4);
        for (int y = first; y < end; ++y) {
            std::fill(acc.begin(), acc.end(), 0.0f);
            const float *w = ty.weights.data() + std::size_t(y) * std::size_t(ty.stride);
            for (int k = 0; k < ty.count[std::size_t(y)]; ++k) {
                const float *r = rows.data() +
                                 std::size_t(ty.first[std::size_t(y)] + k) * std::size_t(width) * 4;
                const float wk = w[k];
                for (std::size_t i = 0; i < acc.size(); ++i)
                    acc[i] += wk * r[i];
            }
            // No other QImage shares the pixels of out while the bands run, so scanLine does not
            // detach and the rows all go into the same buffer.
            uchar *d = out.scanLine(y);
            for (int x = 0; x < width; ++x, d += 4) {
                const float *v = acc.data() + 4 * x;
                // Alpha is settled first because it is the upper limit for the colours, as a
                // premultiplied format requires. The negative lobes can push values out of range:
                // an alpha of 262 becomes 255, and one of −4 becomes 0, which forces the colours
                // to 0 as well.
                const int alpha = std::clamp(int(std::lround(v[o.a])), 0, 255);
                for (int c = 0; c < 4; ++c)
                    d[c] = uchar(c == o.a ? alpha : std::clamp(int(std::lround(v[c])), 0, alpha));
            }
        }
    });
    return out;
}

} // namespace pictavo
