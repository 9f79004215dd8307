#pragma once

#include <QImage>
#include <functional>
#include <vector>

namespace pictavo {

struct FramingPreset;

// The pictures on the framing presets' cards, kept for the whole process: every editor window
// shows the same grid, and drawing its pictures again (a blurred shadow each) was a large part of
// opening an editor. A picture is found again by what it shows: the framing without its name, the
// gradients its background number stands for now (the gradient stores can change) and whether the
// document is a blank canvas. The pictures used least lately go first once the cache is full.
// Main thread only, but for the work drawLater answers.
namespace FramingPresetThumbs {

// The card picture (260 x 172) of the preset; `drawn` says whether it had to be drawn now. A
// picture that `drawLater` took on and is being drawn is waited for; one not started yet is drawn
// here.
QImage picture(const FramingPreset &preset, bool blank, bool *drawn = nullptr);

// Takes on the pictures of these presets not kept yet and answers the work that draws them, one
// after another from the last, to be run on a background thread: the first editor window then
// finds them ready.
std::function<void()> drawLater(const std::vector<FramingPreset> &presets, bool blank);

// Forgets every picture (one being drawn later finishes unseen).
void forget();

} // namespace FramingPresetThumbs
} // namespace pictavo
