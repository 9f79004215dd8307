#pragma once

#include <cstdint>

namespace pictavo {

class CanvasView;

namespace LoopSource {

// Marks the movie of video object `index` as a looping source (its source in point becomes -1,
// so that playback repeats the whole movie) and redraws. Nothing for an index outside the list
// or an annotation without a movie.
void debugSetLoopSource(CanvasView &view, std::int64_t index);

} // namespace LoopSource
} // namespace pictavo
