#include "platform/M4AExtract.h"

#include "platform/AudioReader.h"
#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <memory>
#include <vector>

namespace pictavo::M4AExtract {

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
struct CodecDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;

Result fail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return Result::failed;
}

Output openOutput(const std::filesystem::path &target, std::string *error) {
    AVFormatContext *raw = nullptr;
    const int r = avformat_alloc_output_context2(&raw, nullptr, "ipod", target.c_str());
    Output out(raw);
    if (r < 0 || !out) {
        fail(error, "no M4A muxer: " + avError(r));
        return nullptr;
    }
    return out;
}

bool startWriting(AVFormatContext *out, const std::filesystem::path &target, std::string *error) {
    int r = avio_open(&out->pb, target.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return fail(error, "cannot create " + target.string() + ": " + avError(r)), false;
    r = avformat_write_header(out, nullptr);
    if (r < 0)
        return fail(error, "cannot start the M4A file: " + avError(r)), false;
    return true;
}

Result copyStream(AVFormatContext *in, int index, const std::filesystem::path &target,
                  std::string *error) {
    Output out = openOutput(target, error);
    if (!out)
        return Result::failed;
    AVStream *source = in->streams[index];
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_parameters_copy(stream->codecpar, source->codecpar) < 0)
        return fail(error, "cannot add the audio stream");
    stream->codecpar->codec_tag = 0;
    stream->time_base = source->time_base;
    if (!startWriting(out.get(), target, error))
        return Result::failed;
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!packet)
        return fail(error, "out of memory");
    int r;
    while ((r = av_read_frame(in, packet.get())) >= 0) {
        if (packet->stream_index == index) {
            av_packet_rescale_ts(packet.get(), source->time_base, stream->time_base);
            packet->stream_index = 0;
            packet->pos = -1;
            if ((r = av_interleaved_write_frame(out.get(), packet.get())) < 0)
                return fail(error, "cannot write the sound: " + avError(r));
        }
        av_packet_unref(packet.get());
    }
    if (r != AVERROR_EOF)
        return fail(error, "cannot read the movie: " + avError(r));
    if ((r = av_write_trailer(out.get())) < 0)
        return fail(error, "cannot finish the M4A file: " + avError(r));
    return Result::written;
}

Result encode(const std::filesystem::path &movie, const std::filesystem::path &target,
              std::string *error) {
    const auto reader = AudioReader::open(movie);
    if (!reader)
        return fail(error, "cannot decode the sound");
    const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    std::unique_ptr<AVCodecContext, CodecDeleter> enc(aac ? avcodec_alloc_context3(aac) : nullptr);
    if (!enc)
        return fail(error, "no AAC encoder");
    Output out = openOutput(target, error);
    if (!out)
        return Result::failed;
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = AudioReader::sampleRate;
    enc->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    enc->bit_rate = 192000;
    enc->time_base = {1, AudioReader::sampleRate};
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(enc.get(), aac, nullptr);
    if (r < 0)
        return fail(error, "cannot start the AAC encoder: " + avError(r));
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, enc.get()) < 0)
        return fail(error, "cannot add the audio stream");
    stream->time_base = enc->time_base;
    if (!startWriting(out.get(), target, error))
        return Result::failed;

    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!frame || !packet)
        return fail(error, "out of memory");
    const int samples = enc->frame_size > 0 ? enc->frame_size : 1024;
    frame->format = AV_SAMPLE_FMT_FLTP;
    frame->sample_rate = enc->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &enc->ch_layout);
    frame->nb_samples = samples;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return fail(error, "out of memory");

    const auto drain = [&]() -> bool {
        while ((r = avcodec_receive_packet(enc.get(), packet.get())) >= 0) {
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = 0;
            if ((r = av_interleaved_write_frame(out.get(), packet.get())) < 0)
                return false;
        }
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
    };
    std::vector<float> interleaved(std::size_t(samples) * AudioReader::channels);
    std::int64_t pts = 0;
    for (;;) {
        const std::size_t got = reader->read(interleaved.data(), std::size_t(samples));
        if (got == 0)
            break;
        if (av_frame_make_writable(frame.get()) < 0)
            return fail(error, "out of memory");
        auto *left = reinterpret_cast<float *>(frame->data[0]);
        auto *right = reinterpret_cast<float *>(frame->data[1]);
        for (std::size_t i = 0; i < got; ++i) {
            left[i] = interleaved[2 * i];
            right[i] = interleaved[2 * i + 1];
        }
        frame->nb_samples = int(got);
        frame->pts = pts;
        pts += std::int64_t(got);
        if ((r = avcodec_send_frame(enc.get(), frame.get())) < 0 || !drain())
            return fail(error, "cannot encode the sound: " + avError(r));
        if (got < std::size_t(samples))
            break; // the encoder takes a short frame only as the last one
    }
    if ((r = avcodec_send_frame(enc.get(), nullptr)) < 0 || !drain())
        return fail(error, "cannot finish the AAC stream: " + avError(r));
    if ((r = av_write_trailer(out.get())) < 0)
        return fail(error, "cannot finish the M4A file: " + avError(r));
    return Result::written;
}

} // namespace

Result extract(const std::filesystem::path &movie, const std::filesystem::path &target,
               std::string *error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(movie, ec))
        return fail(error, "not a regular file: " + movie.string());
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::video, &why))
        return fail(error, why);
    AVFormatContext *raw = nullptr;
    int r = avformat_open_input(&raw, movie.c_str(), nullptr, nullptr);
    if (r < 0)
        return fail(error, "cannot open " + movie.string() + ": " + avError(r));
    std::unique_ptr<AVFormatContext, InputDeleter> in(raw);
    if ((r = avformat_find_stream_info(in.get(), nullptr)) < 0)
        return fail(error, "cannot read " + movie.string() + ": " + avError(r));
    const int index = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return Result::noAudio;
    if (in->streams[index]->codecpar->codec_id == AV_CODEC_ID_AAC)
        return copyStream(in.get(), index, target, error);
    in.reset();
    return encode(movie, target, error);
}

} // namespace pictavo::M4AExtract
