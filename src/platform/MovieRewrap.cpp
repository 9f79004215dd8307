/*
 * Builds the new file by stream copy: the input is opened, the codecs the chosen muxer can store
 * are looked up, and the indexes of the matching streams go to StreamCopy::copyStreams, which does
 * the copying. Nothing is handed to it unless at least one video or audio stream fits.
 */
#include "platform/MovieRewrap.h"

#include "platform/MovieContainer.h"
#include "platform/StreamCopy.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <vector>

namespace pictavo::MovieRewrap {

bool rewrap(const std::filesystem::path &movie, const std::filesystem::path &target, bool m4v,
            std::string *error) {
    const StreamCopy::Input in = StreamCopy::openInput(movie, error);
    if (!in)
        return false;
    const MovieContainer container = m4v ? MovieContainer::m4v : MovieContainer::mpeg4;
    const StreamCopy::Plan plan{movieMuxerName(container), movieMuxerFlags(container), true};
    const AVOutputFormat *format = av_guess_format(plan.muxer, nullptr, nullptr);
    if (!format) {
        if (error)
            *error = "no MPEG-4 muxer";
        return false;
    }

    // Streams the container cannot hold (a QuickTime timecode or data track) are left out; the
    // picture and the sound always fit.
    std::vector<int> streams;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters *par = in->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // The answer 1 means the muxer can store the codec, 0 that it cannot, and a negative value
        // that it does not know, so an unknown codec is left out too.
        if (avformat_query_codec(format, par->codec_id, FF_COMPLIANCE_NORMAL) == 1)
            streams.push_back(int(i));
    }
    if (streams.empty()) {
        if (error)
            *error = "no picture or sound to copy in " + movie.string();
        return false;
    }
    return StreamCopy::copyStreams(in.get(), streams, target, plan, error);
}

} // namespace pictavo::MovieRewrap
