#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pictavo {

// One decoded picture as packed BGRA bytes (blue, green, red, alpha), in the stream's stored
// orientation; valid only during the callback that receives it.
struct BgraFrame {
    const std::uint8_t *data = nullptr;
    int stride = 0; // bytes per row
    int width = 0;
    int height = 0;
};

// Every frame of a movie's first video stream over a time range, front to back, for the
// frame analyses. One thread at a time.
class MovieFrames {
public:
    // Null with `error` set when the file cannot be opened or decoded ("cannot read video")
    // or holds no video stream (`noVideo` set).
    static std::unique_ptr<MovieFrames> open(const std::filesystem::path &path, bool *noVideo,
                                             std::string *error);
    ~MovieFrames();
    MovieFrames(const MovieFrames &) = delete;
    MovieFrames &operator=(const MovieFrames &) = delete;

    // The stream's average frame rate; 0 when it names none.
    double averageFrameRate() const;
    // The whole file's duration in seconds (the stream's when the container names none).
    double duration() const;

    // The rows of a frame of the given size that a caller reads, in increasing order.
    using RowsWanted = std::function<std::vector<int>(int width, int height)>;

    // Calls `frame` with each frame whose time lies in [from, to), in order, and its time in
    // seconds. With `rows`, only those rows of the delivered frame are sure to hold the picture
    // (the others may hold anything); their bytes are the same as a whole conversion's. False
    // when decoding could not start.
    bool read(double from, double to, const std::function<void(double, const BgraFrame &)> &frame,
              const RowsWanted &rows = {});

private:
    MovieFrames();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
