#pragma once

#include <QTransform>

struct AVFormatContext;
struct AVStream;

namespace pictavo {

// A movie's duration in seconds: the container's, else its stream's; 0 when neither names one
// (an unfinished movie).
double movieDuration(const AVFormatContext *format, const AVStream *stream);

// The transform a stream's pictures are to be shown with (its display matrix, such as a phone's
// rotation; translation in pixels); the identity when it names none.
QTransform movieDisplayTransform(const AVStream *stream);

} // namespace pictavo
