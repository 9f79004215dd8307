#pragma once

#include "canvas/icons/ObjectSource.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>

namespace pictavo {

// The object picker's grid, decided without widgets: which names a category and search list,
// the swatch keys that name a swatch across rebuilds, the grid's height, and which rows near the
// visible part of the inspector get buttons.
namespace ObjectPickerGrid {

inline constexpr int columns = 4;
inline constexpr double cellWidth = 62.5;
inline constexpr double cellHeight = 44;
inline constexpr double rowPitch = 50;
inline constexpr double width = 268;
// Rows built above and below the visible ones.
inline constexpr int rowMargin = 2;

// The ten cursor names, in cursor-kind order.
const QStringList &cursorNames();

// The category brought into cursor (0), icons (1), emoji (2), symbols (3).
std::int64_t clampCategory(std::int64_t category);
ObjectSource sourceOf(std::int64_t category);

// The search text lowercased, with spaces and tabs (not line breaks) trimmed from both ends.
QString normalizedQuery(const QString &text);
// The names that contain `query` (already normalised), in their order; all of them for an empty
// query. The names themselves are compared as written.
QStringList filter(const QStringList &names, const QString &query);

// "cursor:<index>" for a cursor, "<category>:<name>" otherwise.
QString swatchKey(std::int64_t category, std::int64_t index, const QString &name);

int rowCount(std::int64_t count);
// max(26, 50 · rows − 6).
double gridHeight(std::int64_t count);
// The cell of list entry `index`.
QRectF cellFrame(std::int64_t index);

// The rows to build for a visible span [minY, maxY] of the grid: the rows it touches, two more
// on each side, kept inside the list. None when that leaves no row.
std::optional<std::pair<int, int>> rowWindow(double minY, double maxY, std::int64_t count);

} // namespace ObjectPickerGrid
} // namespace pictavo
