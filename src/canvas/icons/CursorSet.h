#pragma once

#include "canvas/icons/IconSet.h"

#include <array>

namespace pictavo {

// The ten cursor glyphs a stamp can show, each a Japanese label and the outline icon that
// draws it.
namespace CursorSet {

struct Item {
    const char *label;
    const char *icon;
};

const std::array<Item, 10> &items();

// The outline icon of a cursor object: the item whose label is `id`, else item `kind` (0 … 9);
// nothing otherwise.
std::optional<QString> iconName(const QString &id, std::int64_t kind);

// Item `index` drawn from the outline set in `color` (black when none); nothing outside 0 … 9
// or without the outline set.
std::shared_ptr<const IconImage> image(std::int64_t index,
                                       const std::optional<QColor> &color = std::nullopt,
                                       std::optional<double> strokeWidth = std::nullopt);

} // namespace CursorSet
} // namespace pictavo
