/*
 * Does the object picker's arithmetic and text matching in functions that keep no state beyond one
 * cached list of cursor names. A query goes through normalizedQuery before filter, and the length
 * of the resulting list is what rowCount takes; gridHeight and rowWindow both build on rowCount,
 * so the height and the rows to build agree.
 */
#include "editor/inspector/ObjectPickerGrid.h"

#include "canvas/icons/CursorSet.h"

#include <algorithm>
#include <cmath>

namespace pictavo::ObjectPickerGrid {

const QStringList &cursorNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const CursorSet::Item &item : CursorSet::items())
            list.push_back(QString::fromUtf8(item.label));
        return list;
    }();
    return names;
}

std::int64_t clampCategory(std::int64_t category) {
    return std::clamp<std::int64_t>(category, 0, 3);
}

ObjectSource sourceOf(std::int64_t category) {
    return objectSourceFromRaw(clampCategory(category)).value_or(ObjectSource::cursor);
}

QString normalizedQuery(const QString &text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) {
        return c.isSpace() && c != QChar('\n') && c != QChar('\r') && c != QChar(0x2028) &&
               c != QChar(0x2029) && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85);
    };
    // Text made only of blanks ends with both positions equal, so the result is empty and filter
    // returns the whole list.
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from).toLower();
}

QStringList filter(const QStringList &names, const QString &query) {
    if (query.isEmpty())
        return names;
    QStringList kept;
    for (const QString &name : names)
        if (name.contains(query, Qt::CaseSensitive))
            kept.push_back(name);
    return kept;
}

QString swatchKey(std::int64_t category, std::int64_t index, const QString &name) {
    if (category == 0)
        return QStringLiteral("cursor:%1").arg(index);
    return QStringLiteral("%1:%2").arg(category).arg(name);
}

int rowCount(std::int64_t count) {
    // Adding columns - 1 rounds up: 5 names give (5 + 3) / 4 = 2 rows, 4 names give 7 / 4 = 1.
    return count <= 0 ? 0 : int((count + columns - 1) / columns);
}

double gridHeight(std::int64_t count) {
    // The last row has no gap below it, hence the 6 taken off; an empty list would give -6 and
    // gets 26 instead.
    return std::max(26.0, rowPitch * rowCount(count) - 6);
}

QRectF cellFrame(std::int64_t index) {
    const auto row = index / columns;
    const auto column = index % columns;
    return {double(column) * (cellWidth + 6), double(row) * rowPitch, cellWidth, cellHeight};
}

std::optional<std::pair<int, int>> rowWindow(double minY, double maxY, std::int64_t count) {
    const int rows = rowCount(count);
    if (rows == 0 || !std::isfinite(minY) || !std::isfinite(maxY))
        return std::nullopt;
    // Far outside the grid the span touches no row; clamping first keeps the casts defined.
    const double limit = double(rows) + rowMargin + 1;
    // With 10 rows the limit is 13. A span far below gives lo = 11 against hi = 9, a span far
    // above gives hi = -11 against lo = 0, and both end as no window.
    const double first = std::clamp(std::floor(minY / rowPitch), -limit, limit);
    const double last = std::clamp(std::ceil(maxY / rowPitch), -limit, limit);
    const int lo = std::max(0, int(first) - rowMargin);
    const int hi = std::min(int(last) + rowMargin, rows - 1);
    if (hi < lo)
        return std::nullopt;
    return std::make_pair(lo, hi);
}

} // namespace pictavo::ObjectPickerGrid
