#pragma once

#include <QString>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

namespace pictavo {

class CanvasView;

// An image holding video or GIF objects exported as an H.264 movie at 30 frames a second into
// the save folder: the canvas stands still and the objects play. The outcome is told by toasts
// and kept for the control server.
namespace StillToMovieExport {

struct Hooks {
    // A toast (a Japanese source text, already formatted); Toast::show when empty.
    std::function<void(const QString &text, double seconds)> toast;
    // Shows the finished movie in the file manager; the desktop's when empty.
    std::function<void(const std::string &path)> reveal;
};

// Starts the export of `canvas`; an image without video objects is refused at once.
void start(CanvasView &canvas, Hooks hooks = {});

// The last outcome: {"ok": true, "path"} or {"ok": false, "error"}; none while an export runs
// (and before the first).
std::optional<nlohmann::json> &lastOutcome();

} // namespace StillToMovieExport

} // namespace pictavo
