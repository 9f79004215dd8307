#pragma once

#include <QVariant>
#include <cstddef>
#include <functional>
#include <string>

namespace pictavo {

class CanvasView;

// The context menu's background removal, subject removal, restore and upscale commands, on the
// single selected image object or on the screenshot card. The pixel work runs on a worker
// behind the editor's busy sheet; its result lands on the main thread as one undo step (an
// object) or as a replacement capture (the card), and only when its target is unchanged. They
// go through mattingServices() and do nothing while it is not installed.
namespace MattingMenuCommands {

// Quick background removal with the built-in mask, from the current pixels.
void removeBackground(CanvasView &view);
// The object cut-out with the model id the item carries (text; anything else does nothing).
void matting(CanvasView &view, const QVariant &model, bool invert);
// The card cut-out with that model.
void cardMatting(CanvasView &view, const QVariant &model, bool invert);
void restoreBackground(CanvasView &view);
void restoreBackgroundCard(CanvasView &view);
// Upscales by the item's factor (2 when it carries no number).
void upscale(CanvasView &view, const QVariant &factor);

// Makes the model usable (asking to download it when it needs a download) and then runs
// `then` on the main thread while the canvas lives. An id outside the catalogue does nothing.
void ensureModelInteractive(CanvasView &view, const std::string &model,
                            std::function<void(CanvasView &)> then);
void runMatting(CanvasView &view, std::size_t index, const std::string &model, bool invert);
void runCardMatting(CanvasView &view, const std::string &model, bool invert);

} // namespace MattingMenuCommands
} // namespace pictavo
