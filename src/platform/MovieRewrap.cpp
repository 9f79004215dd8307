#include "platform/MovieRewrap.h"

#include "platform/LazyLibrary.h"
#include "platform/MovieContainer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <memory>
#include <vector>

namespace pictavo::MovieRewrap {

namespace {

std::string avError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

struct InputDeleter {
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct OutputDeleter {
    void operator()(AVFormatContext *c) const {
        if (c && c->pb)
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

bool fail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

} // namespace

bool rewrap(const std::filesystem::path &movie, const std::filesystem::path &target, bool m4v,
            std::string *error) {
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::video, &why))
        return fail(error, why);
    AVFormatContext *rawIn = nullptr;
    int r = avformat_open_input(&rawIn, movie.c_str(), nullptr, nullptr);
    if (r < 0)
        return fail(error, "cannot open " + movie.string() + ": " + avError(r));
    std::unique_ptr<AVFormatContext, InputDeleter> in(rawIn);
    if ((r = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return fail(error, "cannot read the streams of " + movie.string() + ": " + avError(r));

    AVFormatContext *rawOut = nullptr;
    const MovieContainer container = m4v ? MovieContainer::m4v : MovieContainer::mpeg4;
    r = avformat_alloc_output_context2(&rawOut, nullptr, movieMuxerName(container), target.c_str());
    std::unique_ptr<AVFormatContext, OutputDeleter> out(rawOut);
    if (r < 0 || !out)
        return fail(error, "no MPEG-4 muxer: " + avError(r));

    // Streams the container cannot hold (a QuickTime timecode or data track) are left out; the
    // picture and the sound always fit.
    std::vector<int> map(in->nb_streams, -1);
    int next = 0;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVCodecParameters *par = in->streams[i]->codecpar;
        if (par->codec_type != AVMEDIA_TYPE_VIDEO && par->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        if (avformat_query_codec(out->oformat, par->codec_id, FF_COMPLIANCE_NORMAL) != 1)
            continue;
        AVStream *stream = avformat_new_stream(out.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, par) < 0)
            return fail(error, "cannot add a stream");
        stream->codecpar->codec_tag = 0;
        stream->time_base = in->streams[i]->time_base;
        stream->avg_frame_rate = in->streams[i]->avg_frame_rate;
        av_dict_copy(&stream->metadata, in->streams[i]->metadata, 0);
        map[i] = next++;
    }
    if (next == 0)
        return fail(error, "no picture or sound to copy in " + movie.string());

    if ((r = avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail(error, "cannot create " + target.string() + ": " + avError(r));
    AVDictionary *options = nullptr;
    av_dict_set(&options, "movflags", movieMuxerFlags(container), 0);
    r = avformat_write_header(out.get(), &options);
    av_dict_free(&options);
    if (r < 0)
        return fail(error, "cannot start " + target.string() + ": " + avError(r));

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return fail(error, "out of memory");
    while ((r = av_read_frame(in.get(), packet.get())) >= 0) {
        const int index = packet->stream_index;
        if (index < 0 || unsigned(index) >= map.size() || map[index] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        AVStream *to = out->streams[map[index]];
        av_packet_rescale_ts(packet.get(), in->streams[index]->time_base, to->time_base);
        packet->stream_index = map[index];
        packet->pos = -1;
        r = av_interleaved_write_frame(out.get(), packet.get());
        av_packet_unref(packet.get());
        if (r < 0)
            return fail(error, "cannot write " + target.string() + ": " + avError(r));
    }
    if (r != AVERROR_EOF)
        return fail(error, "cannot read " + movie.string() + ": " + avError(r));
    if ((r = av_write_trailer(out.get())) < 0)
        return fail(error, "cannot finish " + target.string() + ": " + avError(r));
    return true;
}

} // namespace pictavo::MovieRewrap
