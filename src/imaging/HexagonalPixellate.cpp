#include "imaging/HexagonalPixellate.h"

#include "imaging/CellAverage.h"

namespace pictavo {

QImage HexagonalPixellate::apply(const QImage &image, double scale, QPointF centre) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    const double s = std::min(imaging::finiteOr(scale, 0.0), 1e7);
    if (s <= 1.0)
        return in;
    const double h = s * std::sqrt(3.0) / 2.0;
    // The lattice repeats every s across and every two rows down; reduce the centre into one
    // period so that far-away centres cannot overflow the indices.
    const double px = 2.0 * h;
    const double cx0 = imaging::finiteOr(centre.x(), 0.0), cy0 = imaging::finiteOr(centre.y(), 0.0);
    const double cx = cx0 - s * std::floor(cx0 / s);
    const double cy = cy0 - px * std::floor(cy0 / px);

    const long jMin = long(std::floor((0.0 - cy) / h)) - 1;
    const long jMax = long(std::floor((in.height() - cy) / h)) + 2;
    const long iMin = long(std::floor((0.0 - cx) / s)) - 2;
    const long iMax = long(std::floor((in.width() - cx) / s)) + 2;
    const std::size_t nx = std::size_t(iMax - iMin + 1);
    const std::size_t ny = std::size_t(jMax - jMin + 1);

    auto cellOf = [&](int x, int y) {
        const double fx = x + 0.5 - cx, fy = y + 0.5 - cy;
        const long j0 = long(std::floor(fy / h));
        long bestI = 0, bestJ = 0;
        double best = std::numeric_limits<double>::infinity();
        for (long j = j0; j <= j0 + 1; ++j) {
            const double shift = (j & 1) ? 0.5 : 0.0;
            const long i = long(std::floor(fx / s - shift + 0.5));
            for (long ii = i - 1; ii <= i + 1; ++ii) {
                const double dx = fx - (ii + shift) * s, dy = fy - j * h;
                const double d = dx * dx + dy * dy;
                if (d < best - 1e-9) {
                    best = d;
                    bestI = ii;
                    bestJ = j;
                }
            }
        }
        return std::size_t(bestJ - jMin) * nx + std::size_t(bestI - iMin);
    };
    return imaging::averageCells(in, nx * ny, cellOf);
}

} // namespace pictavo
