/*
 * Finds the movie's best audio stream, then either passes it to copyStreams unchanged or sends the
 * sound through a decoder and an encoder. extract() makes that choice; encode() opens the movie
 * afresh through AudioReader and moves the samples block by block into the encoder, whose packets
 * go on to the muxer. Failures come back as a Result, with a text in `error` when the caller gave
 * a place for it.
 */
#include "platform/M4AExtract.h"

#include "platform/AudioReader.h"
#include "platform/StreamCopy.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <memory>
#include <vector>

namespace pictavo::M4AExtract {

namespace {

using StreamCopy::avErrorText;

struct CodecDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};

Result fail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return Result::failed;
}

// An M4A file is AAC in the iPod muxer's MPEG-4 container.
constexpr const char *m4aMuxer = "ipod";

Result encode(const std::filesystem::path &movie, const std::filesystem::path &target,
              std::string *error) {
    const auto reader = AudioReader::open(movie);
    if (!reader)
        return fail(error, "cannot decode the sound");
    const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    std::unique_ptr<AVCodecContext, CodecDeleter> enc(aac ? avcodec_alloc_context3(aac) : nullptr);
    if (!enc)
        return fail(error, "no AAC encoder");
    const StreamCopy::Output out = StreamCopy::openOutput(target, m4aMuxer, "M4A", error);
    if (!out)
        return Result::failed;
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = AudioReader::sampleRate;
    enc->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
    enc->bit_rate = 192000;
    // One tick per sample, so a frame's pts is just the number of samples sent before it.
    enc->time_base = {1, AudioReader::sampleRate};
    // Has to be set before avcodec_open2: the MPEG-4 container keeps the AAC configuration in its
    // header, and this flag makes the encoder hand it over separately.
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(enc.get(), aac, nullptr);
    if (r < 0)
        return fail(error, "cannot start the AAC encoder: " + avErrorText(r));
    AVStream *stream = avformat_new_stream(out.get(), nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, enc.get()) < 0)
        return fail(error, "cannot add the audio stream");
    // Only a wish: writing the header may pick another time base, which is why drain rescales each
    // packet.
    stream->time_base = enc->time_base;
    if (!StreamCopy::startWriting(out.get(), target, "", error))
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

    // Moves the packets the encoder has ready into the file. It leaves its last code in the outer
    // `r`, which the callers put into their messages. The write takes over the packet's data and
    // leaves it blank, so the one packet serves again.
    const auto drain = [&]() -> bool {
        while ((r = avcodec_receive_packet(enc.get(), packet.get())) >= 0) {
            av_packet_rescale_ts(packet.get(), enc->time_base, stream->time_base);
            packet->stream_index = 0;
            if ((r = av_interleaved_write_frame(out.get(), packet.get())) < 0)
                return false;
        }
        // EAGAIN means the encoder wants more input and EOF that it is fully flushed; both are
        // normal ends of the loop.
        return r == AVERROR(EAGAIN) || r == AVERROR_EOF;
    };
    std::vector<float> interleaved(std::size_t(samples) * AudioReader::channels);
    std::int64_t pts = 0;
    for (;;) {
        const std::size_t got = reader->read(interleaved.data(), std::size_t(samples));
        if (got == 0)
            break;
        // The encoder may still hold a reference to the last frame's samples; writing into shared
        // buffers would alter sound not yet coded.
        if (av_frame_make_writable(frame.get()) < 0)
            return fail(error, "out of memory");
        auto *left = reinterpret_cast<float *>(frame->data[0]);
        auto *right = reinterpret_cast<float *>(frame->data[1]);
        for (std::size_t i = 0; i < got; ++i) {
            // Stereo pairs lie side by side in the source but in one plane per channel in the
            // frame: for i = 3, values 6 and 7 go to left[3] and right[3].
            left[i] = interleaved[2 * i];
            right[i] = interleaved[2 * i + 1];
        }
        frame->nb_samples = int(got);
        frame->pts = pts;
        pts += std::int64_t(got);
        if ((r = avcodec_send_frame(enc.get(), frame.get())) < 0 || !drain())
            return fail(error, "cannot encode the sound: " + avErrorText(r));
        if (got < std::size_t(samples))
            break; // the encoder takes a short frame only as the last one
    }
    // A null frame starts the flush: the encoder holds back samples, and without this step the end
    // of the sound would be lost. The trailer may follow only after these last packets.
    if ((r = avcodec_send_frame(enc.get(), nullptr)) < 0 || !drain())
        return fail(error, "cannot finish the AAC stream: " + avErrorText(r));
    if ((r = av_write_trailer(out.get())) < 0)
        return fail(error, "cannot finish the M4A file: " + avErrorText(r));
    return Result::written;
}

} // namespace

Result extract(const std::filesystem::path &movie, const std::filesystem::path &target,
               std::string *error) {
    StreamCopy::Input in = StreamCopy::openInput(movie, error);
    if (!in)
        return Result::failed;
    const int index = av_find_best_stream(in.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (index < 0)
        return Result::noAudio;
    if (in->streams[index]->codecpar->codec_id == AV_CODEC_ID_AAC)
        return StreamCopy::copyStreams(in.get(), {index}, target, {m4aMuxer, "", false}, error)
                   ? Result::written
                   : Result::failed;
    in.reset();
    return encode(movie, target, error);
}

} // namespace pictavo::M4AExtract
