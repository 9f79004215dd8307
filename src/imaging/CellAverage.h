#pragma once

// Internal to the filter kit: the shared step of the cell filters (pixellate, hexagonal
// pixellate, crystallise): every pixel belongs to one cell, and every cell is painted with the
// mean of its pixels' premultiplied channels (rounded to the nearest value).

#include "imaging/PixelMat.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace pictavo::imaging {

// Pixels of one row, up to (not including) column `end`, that belong to cell `cell`.
struct CellRun {
    std::uint32_t end;
    std::uint32_t cell;
};

// Appends the runs of row y, left to right, covering the whole row.
using RowRuns = std::function<void(int y, std::vector<CellRun> &runs)>;

// Makes the labeller of one band of rows. Each band's labeller is called on one thread, once per
// row, in increasing order, so it may keep what neighbouring rows share; different bands' run
// at the same time.
using BandLabeller = std::function<RowRuns()>;

// The largest cell count averageCells takes (cell indices are 32-bit).
inline constexpr std::size_t maxCells = 0xFFFFFFFFu;

// Cells are dense indices 0 … cellCount − 1, at most maxCells. Rows are found once each and
// worked on in bands over threads; every cell's mean is computed once, and each run is filled
// with it in one go. The result does not depend on the number of threads.
QImage averageCells(const QImage &in, std::size_t cellCount, const BandLabeller &labeller);

// Appends the runs of a whole row given as one cell per pixel.
void appendRow(std::vector<CellRun> &runs, const std::uint32_t *cells, int width);

} // namespace pictavo::imaging
