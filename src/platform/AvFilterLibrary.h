#pragma once

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

namespace pictavo {

// FFmpeg's filter library, opened on its first use rather than linked into the program: with
// the many libraries its filters pull in, the dynamic loader spent longer on it at every start
// than on FFmpeg's codecs and formats together, for a filter only the speed change of a
// movie's sound uses. The functions that code calls, and nothing more.
struct AvFilterLibrary {
    decltype(&avfilter_graph_alloc) graphAlloc = nullptr;
    decltype(&avfilter_graph_free) graphFree = nullptr;
    decltype(&avfilter_graph_create_filter) graphCreateFilter = nullptr;
    decltype(&avfilter_graph_parse_ptr) graphParse = nullptr;
    decltype(&avfilter_graph_config) graphConfig = nullptr;
    decltype(&avfilter_get_by_name) getByName = nullptr;
    decltype(&avfilter_inout_alloc) inOutAlloc = nullptr;
    decltype(&avfilter_inout_free) inOutFree = nullptr;
    decltype(&av_buffersrc_add_frame) sourceAddFrame = nullptr;
    decltype(&av_buffersink_get_frame) sinkGetFrame = nullptr;

    // The library the program was built against (same major version), opened once; null when
    // it or one of the functions is missing, which the diagnostic log says once.
    static const AvFilterLibrary *get();
};

} // namespace pictavo
