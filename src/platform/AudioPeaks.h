#pragma once

#include <filesystem>
#include <vector>

namespace pictavo {

// A file's sound reduced to one peak level per time bucket, for waveform drawing.
namespace AudioPeaks {

// Peaks 0 … 1 in time order, read from the file's first audio stream as interleaved 16-bit
// samples at the file's own rate and channel count. A bucket holds channels × ⌊rate ÷
// bucketsPerSec⌋ samples (at least 1); a partial last bucket counts too. A sample of −32768
// counts as 32767. Empty when the file holds no readable sound or bucketsPerSec is not a
// positive number; the buckets read so far after a decoding error. Blocks while it reads the
// whole file; touches no shared state.
std::vector<float> compute(const std::filesystem::path &file, double bucketsPerSec);

} // namespace AudioPeaks

} // namespace pictavo
