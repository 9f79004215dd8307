#pragma once

#include "video/sources/BGRAConverter.h"
#include "video/sources/VideoPicture.h"

#include <QImage>
#include <QTransform>
#include <filesystem>
#include <memory>
#include <optional>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

namespace pictavo {

// The first video stream of a movie file (a cover picture is no video), decoded forward frame by
// frame and repositioned at any time: what the frame readers and a video track's playing queue
// and exact frames decode with. One thread at a time.
class MovieDecoder {
public:
    // Null when the file is no regular file, cannot be opened or has no video it can decode.
    // `threads`: the decoder's threads; 0 lets it take as many as it finds useful (the most
    // frames a second), fewer give the first frame after a seek sooner.
    static std::unique_ptr<MovieDecoder> open(const std::filesystem::path &path, int threads = 0);
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder &) = delete;
    MovieDecoder &operator=(const MovieDecoder &) = delete;

    // The next frame in presentation order with its time in seconds; null at the end or after
    // an error the stream does not recover from.
    AVFramePtr next(double *seconds);
    // The next frame comes from the keyframe at or before `seconds` (the first one when there is
    // none before).
    void seek(double seconds);
    bool ended() const { return ended_; }

    // What the opening read of the movie, so that one opening serves both whoever asks what the
    // movie is and its playing: its duration in seconds (0 when it names none), its pictures'
    // coded size and their display transform (identity when the movie names none).
    double duration() const;
    QSize size() const;
    QTransform displayTransform() const;
    // Whether the file holds a sound stream beside its pictures (that stream is not read here).
    bool hasAudio() const { return hasAudio_; }

    // A decoded frame as packed BGRA (premultiplied, colour tags kept); null when it cannot be
    // converted.
    AVFramePtr bgra(const AVFrame *frame) { return converter_.convert(frame); }
    // An upright image of a decoded frame: converted to BGRA (sharing the converted buffer's
    // memory) and turned by `orientation` when that is no identity.
    std::optional<QImage> image(const AVFrame *frame);
    // A decoded frame as a player hands it out: with `planes`, its YCbCr planes untouched where
    // YUVPlanes takes them and the pictures need no turning; otherwise `image`. None when no
    // picture can be made.
    std::optional<VideoPicture> picture(AVFramePtr frame, bool planes);
    // The display transform of the movie's pictures (its rotation); translation is ignored.
    QTransform orientation;

private:
    MovieDecoder() = default;
    AVFormatContext *format_ = nullptr;
    AVCodecContext *codec_ = nullptr;
    AVPacket *packet_ = nullptr;
    int stream_ = -1;
    bool draining_ = false;
    bool ended_ = false;
    bool hasAudio_ = false;
    BGRAConverter converter_;
};

} // namespace pictavo
