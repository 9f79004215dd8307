#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The audio the speech recogniser reads: 16 kHz mono 16-bit PCM in a WAV file.
namespace SpeechAudio {

inline constexpr int sampleRate = 16000;

// Whether `path` is such a WAV file already (it is then read in place).
bool isSpeechWav(const std::filesystem::path &path);

// The samples of a speech WAV file; none when it is not one.
std::optional<std::vector<std::int16_t>> readSpeechWav(const std::filesystem::path &path);

// Writes `samples` as a speech WAV file (not atomic: the files are scratch files).
bool writeSpeechWav(const std::filesystem::path &path, const std::vector<std::int16_t> &samples);

// The first audio stream of a media file from `from` to `to` seconds (to the end when `to` is
// none), mixed to mono and resampled to 16 kHz. None when the file holds no audio stream.
std::optional<std::vector<std::int16_t>> extract(const std::filesystem::path &source, double from,
                                                 std::optional<double> to);

} // namespace SpeechAudio
} // namespace pictavo
