#pragma once

#include "kit/color/stores/Rgb.h"

#include <QColor>
#include <array>
#include <optional>

namespace pictavo {

// The colour picker's nine quick wells, kept in the user defaults as an array indexed by slot:
// [red, green, blue] for a filled slot, [] for an empty one. Posts nothing; the picker refreshes
// its wells itself. Main thread.
namespace ColorWellsStore {

inline constexpr const char *wellsKey = "PictavoColorWells";
inline constexpr int slotCount = 9;

// (`slots` with an underscore: the plain word is a Qt keyword macro.)
std::array<std::optional<Rgb>, slotCount> slots_();
// Fills slot `index` (0...8; any other index does nothing), or empties it for none. A shorter
// stored array grows to nine; a longer one keeps its extra elements.
void set(long long index, const std::optional<Rgb> &rgb);
void set(long long index, const std::optional<QColor> &color);

} // namespace ColorWellsStore

} // namespace pictavo
