#pragma once

#include "platform/MovieContainer.h"

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

struct AVFrame;

namespace pictavo {

// Writes a QuickTime or MPEG-4 movie with an optional AAC sound track. The picture is H.264
// (libx264 through libavcodec, yuv420p) or ProRes 4444 with alpha (prores_ks, yuva444p10le),
// coded and tagged as MovieColor::forOutput says for its height (BT.709 from 720 lines up, BT.601
// below, limited range). Frames come in any size and are scaled to the movie's; H.264 sides are
// made even (4:2:0 needs them so).
// Video frames and sound may arrive from two threads: every call holds the writer's lock. The
// file is complete only after `finish()` wrote the trailer.
class MovieWriter {
public:
    enum class Codec {
        h264,       // opaque; premultiplied pictures show as over black
        prores4444, // keeps alpha, stored straight (not premultiplied)
    };

    struct Options {
        int width = 0;  // H.264: made even, at least 2
        int height = 0; // H.264: made even, at least 2
        // The frame rate is fps / fpsBase frames a second: 30000 / 1001 for 29.97. At most 240.
        int fps = 30;
        int fpsBase = 1;
        Codec codec = Codec::h264;
        MovieContainer container = MovieContainer::quickTime;
        bool audio = false;
        int sampleRate = 48000;
        int channels = 2;
        // x264's speed preset; "veryfast" keeps up with a 1080p screen at 30 fps on one core.
        std::string preset = "veryfast";
        int crf = 23;
    };

    // A presentation time of value / scale seconds: n / fps for frame n is exact at any rate,
    // where a fixed grid of 1/600 s would space 7 or 29.97 frames a second unevenly.
    struct Time {
        std::int64_t value = 0;
        std::int64_t scale = 1;
    };

    // The movie at `path` (any file there is replaced); null with `error` set on failure.
    static std::unique_ptr<MovieWriter> open(const std::filesystem::path &path, Options options,
                                             std::string *error);
    ~MovieWriter();

    // One picture at `frameIndex` (1 / fps units). An index at or before the last written one
    // is dropped (false without error): the caller grabbed twice within one frame.
    bool writeFrame(const QImage &image, std::int64_t frameIndex, std::string *error);
    // One picture at a presentation time, put on the nearest frame of the movie's rate; dropped
    // as above when that frame is at or before the last written one.
    bool writeFrame(const QImage &image, Time time, std::string *error);
    // Whether a decoded picture can be encoded as it is, with no conversion: the movie's pixel
    // format and size, coded with the matrix and range the movie is written with.
    bool takesDirectly(const AVFrame *picture) const;
    // A decoded picture that takesDirectly, encoded as it is at a presentation time (put on the
    // nearest frame and dropped as writeFrame does); it is referenced, not copied.
    bool writeFrame(const AVFrame *picture, Time time, std::string *error);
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
