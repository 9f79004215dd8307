#pragma once

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace pictavo {

// Writes an H.264 QuickTime movie (libx264 through libavcodec, yuv420p), with an optional AAC
// sound track. Frames come in any size and are scaled to the movie's, whose sides are made even
// (4:2:0 needs them so). Video frames and sound may arrive from two threads: every call holds
// the writer's lock. The file is complete only after `finish()` wrote the trailer.
class MovieWriter {
public:
    struct Options {
        int width = 0;  // made even, at least 2
        int height = 0; // made even, at least 2
        int fps = 30;
        bool audio = false;
        int sampleRate = 48000;
        int channels = 2;
        // x264's speed preset; "veryfast" keeps up with a 1080p screen at 30 fps on one core.
        std::string preset = "veryfast";
        int crf = 23;
    };

    // The movie at `path` (any file there is replaced); null with `error` set on failure.
    static std::unique_ptr<MovieWriter> open(const std::filesystem::path &path, Options options,
                                             std::string *error);
    ~MovieWriter();

    // One picture at `frameIndex` (1 / fps units). An index at or before the last written one
    // is dropped (false without error): the caller grabbed twice within one frame.
    bool writeFrame(const QImage &image, std::int64_t frameIndex, std::string *error);
    // Interleaved float samples in -1...1, `frames` of them per channel, appended after the last.
    bool writeAudio(const float *samples, int frames, std::string *error);
    // Flushes both encoders and writes the trailer. Nothing can be written afterwards.
    bool finish(std::string *error);

    int width() const;
    int height() const;
    std::int64_t framesWritten() const;

    // The even size a side is recorded at: the lowest bit cleared, at least 2.
    static int evenSide(int side);

private:
    MovieWriter();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
