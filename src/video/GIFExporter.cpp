/*
 * Converts a movie to a GIF in one blocking pass: the movie is opened and its length checked, the
 * writer is opened at the fitted size, then a frame is read at each i / fps and appended until the
 * count is reached. Failures are thrown, and the reader and writer are released by their
 * unique_ptrs on the way out.
 */
#include "video/GIFExporter.h"

#include "platform/DebugLog.h"
#include "platform/GifWriter.h"
#include "platform/MovieReader.h"
#include "video/GIFError.h"

#include <algorithm>
#include <cmath>

namespace pictavo::GIFExporter {

// The cast drops the fraction: 2.55 s at 10 fps gives 25 frames, while 0.15 s at 5 fps gives 0 and
// is raised to 1.
long long frameCount(double seconds, double fps) {
    return std::max(1LL, static_cast<long long>(seconds * fps));
}

void convert(const std::filesystem::path &movURL, const std::filesystem::path &gifURL, double fps,
             double maxDimension) {
    std::string error;
    std::unique_ptr<MovieReader> movie = MovieReader::open(movURL, &error);
    if (!movie)
        throw Error("gif: " + error);
    const double seconds = movie->duration();
    if (seconds <= 0.1) {
        DebugLog::log("export: gif aborted — empty movie");
        throw GIFError(GIFError::Kind::emptyMovie);
    }
    // Written as negated comparisons so that NaN is refused too; fps is a divisor below.
    if (!(fps > 0) || !std::isfinite(fps) || !(maxDimension >= 1) || !std::isfinite(maxDimension))
        throw GIFError(GIFError::Kind::destinationFailed, "no frame rate or size to write at");
    const long long n = frameCount(seconds, fps);
    // Clamped before the cast to int, as a GIF side is a 16-bit number.
    const int maxSide = int(std::min(maxDimension, 65535.0));
    DebugLog::log("export: gif start frames=" + std::to_string(n) +
                  " fps=" + std::to_string(static_cast<long long>(fps)) +
                  " maxDim=" + std::to_string(static_cast<long long>(maxDimension)));
    const QSize size = MovieReader::fitted(movie->size(), maxSide);
    std::unique_ptr<GifWriter> gif = GifWriter::open(gifURL, size.width(), size.height(), &error);
    if (!gif) {
        DebugLog::log("export: gif destination create failed");
        throw GIFError(GIFError::Kind::destinationFailed, error);
    }
    for (long long i = 0; i < n; ++i) {
        std::optional<QImage> frame = movie->frameAt(double(i) / fps, maxSide, &error);
        // Dropping the writer unfinished removes the partial file.
        if (!frame)
            throw Error("gif: frame " + std::to_string(i) + ": " + error);
        if (!gif->addFrame(*frame, 1.0 / fps, &error)) {
            DebugLog::log("export: gif finalize failed");
            throw GIFError(GIFError::Kind::destinationFailed, error);
        }
    }
    if (!gif->finish(&error)) {
        DebugLog::log("export: gif finalize failed");
        throw GIFError(GIFError::Kind::destinationFailed, error);
    }
    DebugLog::log("export: gif done " + std::to_string(n) + " frames");
}

} // namespace pictavo::GIFExporter
