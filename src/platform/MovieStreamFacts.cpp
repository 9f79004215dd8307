#include "platform/MovieStreamFacts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>

namespace pictavo {

double movieDuration(const AVFormatContext *format, const AVStream *stream) {
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        return double(format->duration) / AV_TIME_BASE;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    return 0;
}

QTransform movieDisplayTransform(const AVStream *stream) {
    std::size_t size = 0;
    const auto *m = reinterpret_cast<const std::int32_t *>(
        av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!m || size < 9 * sizeof(std::int32_t))
        return {};
    // The matrix [a b u; c d v; x y w] maps (x, y) to (a x + c y + x0, b x + d y + y0); its
    // a, b, c, d, x0, y0 are 16.16 fixed point.
    const auto fixed = [](std::int32_t v) { return double(v) / 65536.0; };
    return QTransform(fixed(m[0]), fixed(m[1]), fixed(m[3]), fixed(m[4]), fixed(m[6]), fixed(m[7]));
}

} // namespace pictavo
