#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

// A screen as a desktop shares it, for the stream tests: a PipeWire video source on the session's
// daemon whose picture, buffers and pointer the test chooses. Its buffers are shared memory as
// PipeWire allocates it, or memfd sent as DMA-BUF in the linear layout (as a desktop with a GPU
// sends them; this machine has no render node for real ones), or DMA-BUF descriptors too short
// for their buffers, which a reader cannot map. The pointer, when asked for, goes beside the
// frames as cursor metadata; once the screen stands still only the pointer's moves are sent, in
// buffers without a picture.
class ScriptedScreenSource {
public:
    enum class Buffers { sharedMemory, linearDmaBuf, unmappableDmaBufThenSharedMemory };
    struct Script {
        QImage screen;   // RGB32, sent as BGRx
        int padding = 0; // extra bytes at the end of each row
        Buffers buffers = Buffers::sharedMemory;
        bool pointer = false; // cursor metadata beside the frames
        QImage pointerShape;  // ARGB32, sent as RGBA
        QPoint hotspot;
        int fps = 30;
        bool silent = false; // streams, but never sends a frame
    };
    explicit ScriptedScreenSource(Script script);
    ~ScriptedScreenSource();

    std::uint32_t node() const;
    bool streaming() const;
    std::uint64_t framesSent() const;
    // Frames sent with a picture (the others carry only the pointer).
    std::uint64_t picturesSent() const;
    // The data type of the buffers the daemon agreed to (SPA_DATA_*; 0 before).
    std::uint32_t bufferType() const;
    std::string error() const;

    // The pointer's hotspot, in the screen's pixels.
    void movePointer(QPoint to);
    // From now on frames carry no picture unless the pointer has nothing to say either.
    void standStill();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
