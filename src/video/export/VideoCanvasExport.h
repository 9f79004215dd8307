#pragma once

#include <QImage>
#include <optional>

namespace pictavo {

// The export of an edited video's canvas to a movie. For now the step that hands each rendered
// frame to the movie writers.
class VideoCanvasExport {
public:
    // Largest side of a frame handed to the writers.
    static constexpr int maxSide = 16384;

    // An opaque RGB32 image of exactly width × height: black, with `image` stretched over all of
    // it (its aspect not kept); what is transparent in it comes out black. The writers take it
    // as is. None for a side below 1 or above maxSide, or when no image can be allocated.
    static std::optional<QImage> pixelBuffer(const QImage &image, int width, int height);
};

} // namespace pictavo
