#include "imaging/Pixellate.h"

#include "imaging/CellAverage.h"

namespace pictavo {

QImage Pixellate::apply(const QImage &image, double scale, QPointF centre) {
    const QImage in = imaging::workingImage(image);
    if (in.isNull())
        return {};
    const double s = std::min(imaging::finiteOr(scale, 0.0), 1e7);
    if (s <= 1.0)
        return in;
    // The lattice repeats every s, so only the centre's offset within one cell matters; this
    // keeps far-away centres from overflowing the cell indices.
    auto offset = [s](double c) {
        c = imaging::finiteOr(c, 0.0);
        return c - s * std::floor(c / s);
    };
    const double ox = offset(centre.x()), oy = offset(centre.y());
    auto cellX = [&](int x) { return long(std::floor((x + 0.5 - ox) / s)); };
    auto cellY = [&](int y) { return long(std::floor((y + 0.5 - oy) / s)); };
    const long x0 = cellX(0), y0 = cellY(0);
    const std::size_t nx = std::size_t(cellX(in.width() - 1) - x0 + 1);
    const std::size_t ny = std::size_t(cellY(in.height() - 1) - y0 + 1);
    // The cell columns as runs of one row: the same for every row, only the cell row changes.
    std::vector<std::uint32_t> cellColumn(static_cast<std::size_t>(in.width()));
    for (int x = 0; x < in.width(); ++x)
        cellColumn[std::size_t(x)] = std::uint32_t(cellX(x) - x0);
    std::vector<imaging::CellRun> columns;
    imaging::appendRow(columns, cellColumn.data(), in.width());
    const imaging::RowRuns rowRuns = [&](int y, std::vector<imaging::CellRun> &runs) {
        const std::uint32_t row = std::uint32_t(std::size_t(cellY(y) - y0) * nx);
        for (const imaging::CellRun &c : columns)
            runs.push_back({c.end, row + c.cell});
    };
    return imaging::averageCells(in, nx * ny, [&] { return rowRuns; });
}

} // namespace pictavo
