#pragma once

#include <QColor>
#include <QSize>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A screen as a desktop shares it, for the recording tests: a PipeWire video source (BGRx in
// memfd buffers, as a wlroots desktop sends them) on the session's PipeWire daemon, driven at
// its own rate. It shows the first colour until `startClock`, then colour k from k seconds after.
class ColourScreenStream {
public:
    ColourScreenStream(QSize size, int fps, std::vector<QColor> colours);
    ~ColourScreenStream();

    // The node a consumer connects to, once the daemon has given one (0 until then).
    std::uint32_t node() const;
    // Whether a consumer is linked and frames flow.
    bool streaming() const;
    std::uint64_t framesSent() const;
    // The processor time spent painting the frames sent, in seconds (a benchmark takes it from
    // the recorder's, which shares the process).
    double paintSeconds() const;
    void startClock();
    std::string error() const;
    // A socket to the session's PipeWire daemon, as the ScreenCast portal hands one out; -1
    // when none answers.
    static int daemonSocket();
    // From now on the right half of the screen shows `colour` whatever the clock says.
    void splitRightHalf(const QColor &colour);
    // From now on each frame is painted by `paint` instead (on the stream's thread): BGRx
    // pixels, `size` of them, rows of `size.width()` pixels.
    using Painter = std::function<void(std::uint32_t *pixels, QSize size)>;
    void paintWith(Painter paint);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
