#pragma once

#include <filesystem>

namespace pictavo {

// Turns a screen recording into a looping animated GIF: `fps` pictures a second, each the first
// picture of the movie at or after its time, scaled down to fit maxDimension × maxDimension.
// Blocking: run it off the main thread; it touches no interface object.
namespace GIFExporter {

// Throws GIFError (an empty movie, a GIF that cannot be written) or Error (a movie that cannot
// be read or decoded). On a failure no GIF is left at `gifURL`.
void convert(const std::filesystem::path &movURL, const std::filesystem::path &gifURL, double fps,
             double maxDimension);

// How many pictures a movie of `seconds` gives at `fps`: the whole part of the product, at
// least 1.
long long frameCount(double seconds, double fps);

} // namespace GIFExporter

} // namespace pictavo
