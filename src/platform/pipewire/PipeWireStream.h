#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pictavo {

// The frames of one shared screen: a PipeWire video stream (libpipewire 0.3) read on a thread of
// its own from the socket the ScreenCast portal opened. Buffers come as shared memory (memfd or
// plain memory) or, where the desktop offers it in the linear layout a processor can read, as
// DMA-BUF; pixels are 4-byte BGRx, BGRA, RGBx, RGBA, xRGB or xBGR. Each frame the desktop sends
// is cut to the area wanted and kept as the newest picture, so the reader sees what the screen
// showed last, at whatever rate it reads. Without libpipewire at build time `open` says so.
class PipeWireStream {
public:
    // The area of the stream's pixels to keep, for the stream's size once it is known (on the
    // stream's thread).
    using AreaFor = std::function<QRect(QSize streamSize)>;

    // Takes `fd` (closed here in every case) and connects to `node` on it, at most `maxFps`
    // frames a second. Null with `error` set when PipeWire refuses.
    static std::unique_ptr<PipeWireStream> open(int fd, std::uint32_t node, int maxFps,
                                                AreaFor area, std::string *error);

    // Where the pointer in the frames comes from.
    enum class Pointer {
        asSent,       // the desktop draws it into the frames, or it is not shown
        fromMetadata, // the desktop sends it beside the frames: drawn into them here
    };
    static std::unique_ptr<PipeWireStream> open(int fd, std::uint32_t node, int maxFps,
                                                AreaFor area, Pointer pointer, std::string *error);
    ~PipeWireStream(); // disconnects and ends the thread

    struct Frame {
        QImage image;               // RGB32, the area's size
        std::int64_t ptsNs = 0;     // the stream's own timestamp of the frame (0 when none)
        std::uint64_t sequence = 0; // 1 for the first frame, increasing
    };
    // The newest frame, waiting up to `wait` while none has come; none with `error` set when
    // the stream failed, ended, or sent nothing in time.
    std::optional<Frame> newest(std::chrono::milliseconds wait, std::string *error);
    // Frames the desktop sent so far.
    std::uint64_t received() const;
    QSize streamSize() const;
    // Whether the desktop's buffers come as DMA-BUF (once the format is agreed).
    bool readsDmaBuf() const;

    // A picture of the area (desktop pixels, scaled to the area's stream pixels when those
    // differ) that stands for the first frame while the desktop has sent none: a desktop may
    // send nothing until the screen changes. False, and nothing changes, once a frame came or
    // the stream failed.
    bool seed(const QImage &picture);

    struct Impl;

private:
    explicit PipeWireStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

} // namespace pictavo
