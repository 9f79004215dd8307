#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

namespace pictavo {

// The sound of a file (a movie's first audio stream, or an audio file), decoded front to back
// and resampled to 48 kHz stereo float for the sound output and the audio preview. Seekable to
// the sample. One thread at a time.
class AudioReader {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    // Null when the file cannot be opened, is not a regular file (a pipe would block, a device
    // never end), holds no audio stream, or its decoder or resampler cannot start.
    static std::unique_ptr<AudioReader> open(const std::filesystem::path &path);
    ~AudioReader();
    AudioReader(const AudioReader &) = delete;
    AudioReader &operator=(const AudioReader &) = delete;

    // The stream's length in seconds (the container's when the stream names none; 0 when
    // neither does).
    double duration() const;

    // Reads up to `frames` stereo frames (interleaved left, right) into `out` and returns how
    // many were read: fewer only at the end of the sound or after a decoding error.
    std::size_t read(float *out, std::size_t frames);

    // The next read starts at `seconds` (negative: 0); samples before it are decoded and
    // dropped. False, changing nothing, for a time that is no number.
    bool seek(double seconds);

    // Seconds of the sample the next read starts with.
    double position() const;

private:
    AudioReader();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
