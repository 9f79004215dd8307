/*
 * Copies chosen streams of a movie into another container with libavformat, without decoding them.
 * The order of calls is fixed: openInput loads the libraries and probes the movie, openOutput
 * allocates the muxer's context, the streams are added, startWriting creates the file with its
 * header, and only then may packets and the trailer follow. Input and Output own their contexts,
 * so an early return releases them.
 */
#include "platform/StreamCopy.h"

#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

namespace pictavo::StreamCopy {

namespace {

// The result is always false, so a bool function can return it directly. Functions that return a
// handle put it before a comma and nullptr, which sets the text and yields an empty handle.
bool fail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

struct PacketFree {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};

} // namespace

std::string avErrorText(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    // For a code it does not know, av_strerror still writes a generic text, so its result needs no
    // check.
    av_strerror(code, buf, sizeof buf);
    return buf;
}

void InputCloser::operator()(AVFormatContext *c) const {
    avformat_close_input(&c);
}

void OutputCloser::operator()(AVFormatContext *c) const {
    // avformat_free_context does not close pb, so the file is closed first. pb is null when
    // startWriting never opened the target.
    if (c && c->pb)
        avio_closep(&c->pb);
    avformat_free_context(c);
}

Input openInput(const std::filesystem::path &movie, std::string *error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(movie, ec))
        return fail(error, "not a regular file: " + movie.string()), nullptr;
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::video, &why))
        return fail(error, why), nullptr;
    AVFormatContext *raw = nullptr;
    // On failure libavformat frees the context and leaves raw null, so there is nothing to own
    // before the Input below.
    int r = avformat_open_input(&raw, movie.c_str(), nullptr, nullptr);
    if (r < 0)
        return fail(error, "cannot open " + movie.string() + ": " + avErrorText(r)), nullptr;
    Input in(raw);
    if ((r = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return fail(error, "cannot read the streams of " + movie.string() + ": " + avErrorText(r)),
               nullptr;
    return in;
}

// Loads no library itself: the video libraries must be there already, as they are after openInput.
Output openOutput(const std::filesystem::path &target, const char *muxer, const char *what,
                  std::string *error) {
    AVFormatContext *raw = nullptr;
    // The muxer is picked by its name, so the target's extension does not decide the container.
    const int r = avformat_alloc_output_context2(&raw, nullptr, muxer, target.c_str());
    Output out(raw);
    if (r < 0 || !out)
        return fail(error, std::string("no ") + what + " muxer: " + avErrorText(r)), nullptr;
    return out;
}

// The streams must already be in `out`, because the header describes them.
bool startWriting(AVFormatContext *out, const std::filesystem::path &target, const char *movflags,
                  std::string *error) {
    int r = avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return fail(error, "cannot create " + target.string() + ": " + avErrorText(r));
    AVDictionary *options = nullptr;
    if (movflags && *movflags)
        av_dict_set(&options, "movflags", movflags, 0);
    r = avformat_write_header(out, &options);
    // The header call leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&options);
    if (r < 0)
        return fail(error, "cannot start " + target.string() + ": " + avErrorText(r));
    return true;
}

bool copyStreams(AVFormatContext *in, const std::vector<int> &streams,
                 const std::filesystem::path &target, const Plan &plan, std::string *error) {
    Output out = openOutput(target, plan.muxer, plan.muxer, error);
    if (!out)
        return false;
    // Where each input stream goes in the output; -1 for one left out.
    std::vector<int> map(in->nb_streams, -1);
    for (const int i : streams) {
        // A repeated index is refused too, since its map entry is no longer -1. With streams {2,
        // 0}, input 2 becomes output 0 and input 0 becomes output 1.
        if (i < 0 || unsigned(i) >= in->nb_streams || map[i] >= 0)
            return fail(error, "no such stream to copy: " + std::to_string(i));
        const AVStream *source = in->streams[i];
        AVStream *stream = avformat_new_stream(out.get(), nullptr);
        if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0)
            return fail(error, "cannot add a stream");
        // A codec tag belongs to its container; zero lets the new muxer choose its own.
        stream->codecpar->codec_tag = 0;
        // This is only a request: writing the header may change it, so the packet loop reads the
        // output's time base afresh.
        stream->time_base = source->time_base;
        if (plan.keepStreamTags) {
            stream->avg_frame_rate = source->avg_frame_rate;
            av_dict_copy(&stream->metadata, source->metadata, 0);
        }
        map[i] = stream->index;
    }
    // Up to here nothing has touched the disk, so a refused request leaves an existing target as
    // it was.
    if (streams.empty())
        return fail(error, "no stream to copy into " + target.string());
    if (!startWriting(out.get(), target, plan.movflags, error))
        return false;

    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    if (!packet)
        return fail(error, "out of memory");
    int r;
    while ((r = av_read_frame(in, packet.get())) >= 0) {
        const int index = packet->stream_index;
        // Some demuxers add streams while reading, so an index can lie beyond the map made at the
        // start.
        if (index < 0 || unsigned(index) >= map.size() || map[index] < 0) {
            av_packet_unref(packet.get());
            continue;
        }
        AVStream *to = out->streams[map[index]];
        // From a base of 1/1000 to one of 1/90000, a timestamp of 40 becomes 3600.
        av_packet_rescale_ts(packet.get(), in->streams[index]->time_base, to->time_base);
        packet->stream_index = map[index];
        packet->pos = -1;
        // The muxer takes over the packet's data and may hold it back to interleave the streams by
        // time.
        r = av_interleaved_write_frame(out.get(), packet.get());
        av_packet_unref(packet.get());
        if (r < 0)
            return fail(error, "cannot write " + target.string() + ": " + avErrorText(r));
    }
    // The loop ends on any negative code, and only end of file means that the whole movie was
    // read.
    if (r != AVERROR_EOF)
        return fail(error, "cannot read the movie: " + avErrorText(r));
    // The trailer also flushes the packets still held for interleaving.
    if ((r = av_write_trailer(out.get())) < 0)
        return fail(error, "cannot finish " + target.string() + ": " + avErrorText(r));
    return true;
}

} // namespace pictavo::StreamCopy
