#pragma once

#include <QImage>

namespace pictavo {

struct FramingPreset;

// The pictures on the framing presets' cards, kept for the whole process: every editor window
// shows the same grid, and drawing its pictures again (a blurred shadow each) was a large part of
// opening an editor. A picture is found again by what it shows: the framing without its name, the
// gradients its background number stands for now (the gradient stores can change) and whether the
// document is a blank canvas. The pictures used least lately go first once the cache is full.
// Main thread only.
namespace FramingPresetThumbs {

// The card picture (260 x 172) of the preset; `drawn` says whether it had to be drawn now.
QImage picture(const FramingPreset &preset, bool blank, bool *drawn = nullptr);

// Forgets every picture.
void forget();

} // namespace FramingPresetThumbs
} // namespace pictavo
