#pragma once

#include "kit/color/stores/Rgb.h"

#include <QColor>
#include <vector>

namespace pictavo {

// The saved colour presets every swatch grid shows, kept in the user defaults as an array of
// [red, green, blue] arrays (sRGB, 0...1, no alpha). Nothing is held in memory: every call reads
// the defaults afresh, so all grids see one list. Main thread.
//
// A fresh installation serves the 24 seed colours without storing them (the first change does).
// A list stored by an earlier version is migrated once: the seeds first, then the stored colours
// that match neither a seed nor an old palette colour.
namespace ColorPresetStore {

inline constexpr const char *presetsKey = "PictavoColorPresets";
inline constexpr const char *seedFlagKey = "PictavoColorPresetsSeedV2";
// Posted (no object, no user info) after every change; the gradient store posts it too.
inline constexpr const char *changedNotification = "PictavoColorPresetsChanged";

std::vector<Rgb> rgbColors();
std::vector<QColor> colors();

// Appends the colour; a stored colour within 0.004 on every channel is removed first, so saving
// a colour again moves it to the end.
void add(const Rgb &rgb);
void add(const QColor &color);
// Replace or delete the preset at `index`; an index outside the list does nothing (no write, no
// notification).
void update(long long index, const Rgb &rgb);
void update(long long index, const QColor &color);
void remove(long long index);

} // namespace ColorPresetStore

} // namespace pictavo
