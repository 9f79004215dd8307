#pragma once

#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

namespace pictavo {

// Writes an animated GIF frame by frame: each frame gets its own palette of up to 256 colours
// (libimagequant), the file loops forever (the NETSCAPE2.0 block), and delays are whole
// centiseconds. The file is complete only after `finish()`; a writer dropped before that removes
// what it wrote.
class GifWriter {
public:
    // `width` × `height` is the logical screen; frames of another size are scaled to it.
    static std::unique_ptr<GifWriter> open(const std::filesystem::path &path, int width, int height,
                                           std::string *error);
    ~GifWriter();

    bool addFrame(const QImage &image, double delaySeconds, std::string *error);
    bool finish(std::string *error);

    // A delay in the file's centiseconds, rounded to the nearest (at least 1 for any delay above
    // 0, since 0 makes viewers race).
    static int centiseconds(double seconds);

private:
    GifWriter();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
