#pragma once

struct AVFrame;
struct AVStream;

namespace pictavo {

// The presentation time of a decoded movie frame in seconds from its stream's start (its best
// effort timestamp, else its pts); 0 for a frame without one.
double movieFrameSeconds(const AVStream *stream, const AVFrame *frame);

} // namespace pictavo
