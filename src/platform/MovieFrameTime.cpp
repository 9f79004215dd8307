/*
 * Turns a decoded frame's timestamp into seconds counted from its stream's start.
 */
#include "platform/MovieFrameTime.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdint>

namespace pictavo {

double movieFrameSeconds(const AVStream *stream, const AVFrame *frame) {
    const std::int64_t pts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (pts == AV_NOPTS_VALUE)
        return 0;
    const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    // With a time base of 1/1000, a start of 500 and a pts of 2500 this gives 2.0.
    return double(pts - start) * av_q2d(stream->time_base);
}

} // namespace pictavo
