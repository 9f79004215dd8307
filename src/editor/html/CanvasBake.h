#pragma once

#include "document/Annotation.h"
#include "document/payload/FramingState.h"

#include <QSize>
#include <QSizeF>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace pictavo {

// Bakes the animated document of a video-mode canvas into a ProRes 4444 movie with alpha: an
// offscreen canvas that is never shown takes the annotations and framing, each frame k is drawn
// at exactly k / fps over a transparent base, and the transparent areas stay transparent. The
// editor's own canvas and its undo state are not touched.
//
// The movie goes into the clip folder of rendered HTML movies, not the temporary folder: the
// object that receives it keeps pointing at it, and a cleaned temporary folder would take the
// object's video away.
namespace CanvasBake {

struct Source {
    // The video track's size in points; none when the editor is not in video mode.
    std::optional<QSizeF> trackSize = {};
    std::vector<Annotation> annotations = {};
    FramingState framing = {};
};

struct Options {
    double duration = 2; // seconds
    double fps = 30;
    double scale = 1; // pixels per point
    // Where the movie is written; empty: the clip folder (HTMLRenderer::animClipDirectory).
    std::filesystem::path folder = {};
    // Runs after frame `k` went to the writer, before the next turn of the event loop (tests
    // slow the bake or change the document here).
    std::function<void(int k)> afterFrame = {};
};

// The movie's file, or the text of why there is none (shown to the user as it is).
using Result = std::variant<std::filesystem::path, QString>;

// W x H pixels: each side the points times `scale` rounded half away from zero, at least 2.
QSize pixelSize(QSizeF points, double scale);

// Renders and writes one frame per turn of the event loop, so that the window stays responsive
// and the caller sees what the user does meanwhile; `done` runs exactly once on the main thread.
// Failures: "not in video mode" (no track), "bad render size" (frames above the HTML renderer's
// area bound), the writer's own error (it cannot start, or a frame
// or the trailer cannot be written; "write failed" when it gives no reason). A failure leaves no
// movie behind. A frame that cannot be rendered is left out.
void bake(Source source, Options options, std::function<void(Result)> done);

} // namespace CanvasBake
} // namespace pictavo
