#pragma once

#include "video/export/VideoObjectInfo.h"
#include "video/sources/BGRAConverter.h"

#include <QImage>
#include <memory>
#include <optional>
#include <vector>

namespace pictavo {

class CanvasView;

// Fills a canvas's videoObjectFrames while an export renders it: every object's media is opened
// once (prepare), and for each exported frame the frame of every object at that time is decoded
// and stored under its annotation's index (setFrames). An object with annotations of its own is
// drawn through a private offscreen canvas whose base is the object's frame. The exporter
// empties videoObjectFrames when it is done. GUI thread only.
class VideoObjectCompositor {
public:
    static std::unique_ptr<VideoObjectCompositor>
    prepare(const std::vector<VideoObjectInfo> &objects);
    ~VideoObjectCompositor();
    VideoObjectCompositor(const VideoObjectCompositor &) = delete;
    VideoObjectCompositor &operator=(const VideoObjectCompositor &) = delete;

    // The frame of every object for output time `at` into `canvas`; the objects' clock is `srcT`
    // when given (the base video's source time), else `at`. In video mode (the canvas has a video
    // time) an object outside its display window loses its entry. A frame that cannot be read
    // keeps the object's previous one.
    void setFrames(CanvasView &canvas, double at, std::optional<double> srcT = std::nullopt);

    // The decoded frame (its own pixel format and colour tags) that setFrames would show for the
    // object of annotation `index` at clock time `t`, read by the same reader: for a frame the
    // canvas shows as that object alone, written to the movie without a trip through R'G'B'.
    // Null for a GIF, a turned or nested object, one outside its window or a frame not read.
    // Asked with the times setFrames is asked with (never decreasing between the two).
    AVFramePtr decoded(std::int64_t index, double t);
    // Whether annotation `index` is one of the objects, drawn from a movie as it is decoded (no
    // GIF, no turn, no annotations of its own).
    bool showsDecodedFrames(std::int64_t index) const;

    // The longest span of all objects (a used range plus its display start; a looping object's
    // media length); 0 without objects.
    double maxDur() const { return maxDur_; }

    // The local media time of an object at clock time t (tests and diagnostics).
    static double localTime(const VideoObjectInfo &object, double dur, double t);
    // Whether t lies outside the object's display window.
    static bool outsideWindow(const VideoObjectInfo &object, double t);
    // How many sequential readers were made so far (tests).
    int readersMade() const { return readersMade_; }

private:
    VideoObjectCompositor() = default;
    struct Obj;
    Obj *find(std::int64_t index) const;
    std::vector<std::unique_ptr<Obj>> objs_;
    double maxDur_ = 0;
    int readersMade_ = 0;
};

} // namespace pictavo
