#include "imaging/DistanceTransform.h"

#include <algorithm>

namespace pictavo::DistanceTransform {

namespace {

// One-dimensional pass over n samples of f (stride apart in `data`), written back in place.
// v: parabola apexes of the envelope, z: the boundaries between them (z[0] = −∞, z[k+1] = +∞).
void pass(float *data, int n, std::ptrdiff_t stride, std::vector<double> &f, std::vector<int> &v,
          std::vector<double> &z) {
    for (int q = 0; q < n; ++q)
        f[q] = data[q * stride];
    int k = 0;
    // Skip leading samples at `far`: they can never be nearer than a real apex, and starting the
    // envelope on one would lose precision against 1e20.
    v[0] = 0;
    z[0] = -1e20;
    z[1] = 1e20;
    for (int q = 1; q < n; ++q) {
        double s;
        for (;;) {
            const int p = v[k];
            s = ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p));
            if (s <= z[k] && k > 0) {
                --k;
                continue;
            }
            break;
        }
        if (s <= z[k]) { // k == 0 and the new parabola lies below the first everywhere
            v[0] = q;
            z[0] = -1e20;
            z[1] = 1e20;
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e20;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        const double d = double(q - v[k]);
        data[q * stride] = float(std::min(d * d + f[v[k]], double(far)));
    }
}

} // namespace

void squaredInPlace(std::vector<float> &field, int w, int h) {
    if (w <= 0 || h <= 0 || field.size() < std::size_t(w) * std::size_t(h))
        return;
    const int n = std::max(w, h);
    std::vector<double> f(n), z(n + 1);
    std::vector<int> v(n);
    for (int x = 0; x < w; ++x)
        pass(field.data() + x, h, w, f, v, z);
    for (int y = 0; y < h; ++y)
        pass(field.data() + std::ptrdiff_t(y) * w, w, 1, f, v, z);
}

std::vector<float> squaredFromAlpha(const std::uint8_t *alpha, int w, int h, int threshold) {
    if (w <= 0 || h <= 0)
        return {};
    std::vector<float> field(std::size_t(w) * std::size_t(h), far);
    for (std::size_t i = 0; i < field.size(); ++i)
        if (alpha[i] >= threshold)
            field[i] = 0;
    squaredInPlace(field, w, h);
    return field;
}

} // namespace pictavo::DistanceTransform
