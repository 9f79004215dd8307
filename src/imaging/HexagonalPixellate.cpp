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

    // Across a row only the column part of each distance changes, and it depends on the column
    // and the row's parity alone: for both parities, every column's nearest lattice column and
    // the squared horizontal distances to it and its two neighbours.
    struct Column {
        long i;
        double dxx[3]; // ii = i − 1, i, i + 1
    };
    const int width = in.width();
    std::vector<Column> columns[2];
    for (int parity = 0; parity < 2; ++parity) {
        const double shift = parity ? 0.5 : 0.0;
        columns[parity].resize(std::size_t(width));
        for (int x = 0; x < width; ++x) {
            const double fx = x + 0.5 - cx;
            Column &c = columns[parity][std::size_t(x)];
            c.i = long(std::floor(fx / s - shift + 0.5));
            for (int k = 0; k < 3; ++k) {
                const double dx = fx - (c.i - 1 + k + shift) * s;
                c.dxx[k] = dx * dx;
            }
        }
    }
    // A pixel's centre lies between lattice rows j0 and j0 + 1; its nearest centre is one of
    // three in each, compared in the order j0, j0 + 1 and left to right, a later one winning
    // only when nearer by more than the tolerance.
    const imaging::RowRuns rowRuns = [&](int y, std::vector<imaging::CellRun> &runs) {
        const double fy = y + 0.5 - cy;
        const long j0 = long(std::floor(fy / h));
        const Column *row[2];
        double dyy[2];
        for (int t = 0; t < 2; ++t) {
            const long j = j0 + t;
            row[t] = columns[(j & 1) ? 1 : 0].data();
            const double dy = fy - j * h;
            dyy[t] = dy * dy;
        }
        for (int x = 0; x < width; ++x) {
            long bestI = 0, bestJ = 0;
            double best = std::numeric_limits<double>::infinity();
            for (int t = 0; t < 2; ++t) {
                const Column &c = row[t][x];
                for (int k = 0; k < 3; ++k) {
                    const double d = c.dxx[k] + dyy[t];
                    if (d < best - 1e-9) {
                        best = d;
                        bestI = c.i - 1 + k;
                        bestJ = j0 + t;
                    }
                }
            }
            imaging::appendPixel(
                runs, std::uint32_t(x),
                std::uint32_t(std::size_t(bestJ - jMin) * nx + std::size_t(bestI - iMin)));
        }
    };
    return imaging::averageCells(in, nx * ny, [&] { return rowRuns; });
}

} // namespace pictavo
