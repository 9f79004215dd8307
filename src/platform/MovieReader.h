#pragma once

#include <QImage>
#include <QSize>
#include <QTransform>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace pictavo {

// Reads the pictures of a movie file (any container and codec libavformat and libavcodec know)
// front to back, seeking back or far ahead when asked for an earlier or distant time.
// One thread at a time.
class MovieReader {
public:
    // Bounds for files nobody vouches for (a library thumbnail of whatever lies in the folder).
    struct Limits {
        // Time for opening and for every read after it, from the call to `open`; 0: none.
        double seconds = 0;
        // Largest picture (width × height) the decoder takes; 0: FFmpeg's own limit.
        std::int64_t maxPixels = 0;
    };

    // The largest movie file taken. Movies are streamed, never read whole: the bound only
    // refuses sizes no recording reaches.
    static constexpr std::int64_t maxFileBytes = std::int64_t(1) << 40;

    // Null with `error` set when the file cannot be opened, is not a regular file (a pipe or a
    // device would block or never end), is larger than maxFileBytes or holds no video stream
    // within `limits`.
    static std::unique_ptr<MovieReader> open(const std::filesystem::path &path, std::string *error,
                                             const Limits &limits);
    static std::unique_ptr<MovieReader> open(const std::filesystem::path &path, std::string *error);
    ~MovieReader();

    // The container's duration in seconds; 0 when the file names none (an unfinished movie).
    double duration() const;
    QSize size() const;
    bool hasAudio() const;
    // The transform the movie's pictures are to be shown with (its display matrix, such as a
    // phone's rotation; translation in pixels); the identity when it names none.
    QTransform preferredTransform() const;

    // The first picture shown at or after `seconds` (the last one when the movie ends before),
    // scaled down to fit `maxSide` × `maxSide` keeping its aspect (0: full size), as RGB32.
    // None with `error` set when no picture can be decoded.
    std::optional<QImage> frameAt(double seconds, int maxSide, std::string *error);

    // The size a picture of `source` has when scaled down to fit maxSide × maxSide; never up.
    static QSize fitted(QSize source, int maxSide);

private:
    MovieReader();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
