#include "platform/AudioReader.h"

#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace pictavo {

namespace {

const double bothSpeakers[2] = {1, 1}; // left and right from the one channel
constexpr double preRoll = 0.1;        // seconds decoded before a seek's target

} // namespace

struct AudioReader::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *swr = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    int stream = -1;
    // Converted samples not yet read (interleaved stereo) and the sample index of the first.
    std::vector<float> pending;
    std::size_t pendingRead = 0;
    std::int64_t next = 0; // sample index (48 kHz) of the next sample to hand out
    std::int64_t dropBefore = 0;
    bool ended = false;
    bool timed = false; // the position is taken from the first frame after a seek

    ~Impl() {
        swr_free(&swr);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    std::size_t pendingFrames() const { return (pending.size() - pendingRead) / channels; }

    // Converts `in` (or flushes the resampler with null) onto the pending samples.
    bool convert(const AVFrame *in) {
        const int inSamples = in ? in->nb_samples : 0;
        const int room = swr_get_out_samples(swr, inSamples);
        if (room < 0)
            return false;
        std::vector<float> out(std::size_t(room) * channels);
        auto *dst = reinterpret_cast<uint8_t *>(out.data());
        const int got =
            swr_convert(swr, &dst, room,
                        in ? const_cast<const uint8_t **>(in->extended_data) : nullptr, inSamples);
        if (got < 0)
            return false;
        out.resize(std::size_t(got) * channels);
        // Samples before the seek target are dropped here, so the next read starts on it.
        std::size_t skip = 0;
        if (next < dropBefore)
            skip = std::size_t(std::min<std::int64_t>(dropBefore - next, got));
        next += std::int64_t(skip);
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(pendingRead));
        pendingRead = 0;
        pending.insert(pending.end(), out.begin() + std::ptrdiff_t(skip * channels), out.end());
        return true;
    }

    // Decodes until some samples are pending or the sound ends.
    void fill() {
        while (pendingFrames() == 0 && !ended) {
            const int r = avcodec_receive_frame(codec, frame);
            if (r == 0) {
                if (!timed) {
                    // The first frame after opening or a seek fixes where its samples lie.
                    const AVStream *s = format->streams[stream];
                    const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
                    const std::int64_t pts = frame->best_effort_timestamp;
                    next = pts == AV_NOPTS_VALUE
                               ? 0
                               : av_rescale_q(pts - start, s->time_base, {1, sampleRate});
                    timed = true;
                }
                const bool ok = convert(frame);
                av_frame_unref(frame);
                if (!ok)
                    ended = true;
                continue;
            }
            if (r == AVERROR_EOF) {
                convert(nullptr);
                ended = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                ended = true;
                break;
            }
            const int rr = av_read_frame(format, packet);
            if (rr < 0) {
                avcodec_send_packet(codec, nullptr);
                continue;
            }
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
    }
};

AudioReader::AudioReader() : d(std::make_unique<Impl>()) {}
AudioReader::~AudioReader() = default;

std::unique_ptr<AudioReader> AudioReader::open(const std::filesystem::path &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    if (!LazyLibrary::ensure(LazyLibrary::Group::video))
        return nullptr;
    std::unique_ptr<AudioReader> a(new AudioReader);
    Impl &i = *a->d;
    if (avformat_open_input(&i.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(i.format, nullptr) < 0)
        return nullptr;
    const AVCodec *decoder = nullptr;
    i.stream = av_find_best_stream(i.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (i.stream < 0 || !decoder)
        return nullptr;
    i.codec = avcodec_alloc_context3(decoder);
    i.frame = av_frame_alloc();
    i.packet = av_packet_alloc();
    if (!i.codec || !i.frame || !i.packet ||
        avcodec_parameters_to_context(i.codec, i.format->streams[i.stream]->codecpar) < 0 ||
        avcodec_open2(i.codec, decoder, nullptr) < 0)
        return nullptr;
    if (i.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&i.codec->ch_layout, i.codec->ch_layout.nb_channels);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (i.codec->sample_rate <= 0 ||
        swr_alloc_set_opts2(&i.swr, &stereo, AV_SAMPLE_FMT_FLT, sampleRate, &i.codec->ch_layout,
                            i.codec->sample_fmt, i.codec->sample_rate, 0, nullptr) < 0 ||
        // A mono track goes to both speakers at its own level, not 3 dB down as the
        // resampler's own mix would put it.
        (i.codec->ch_layout.nb_channels == 1 && swr_set_matrix(i.swr, bothSpeakers, 1) < 0) ||
        swr_init(i.swr) < 0)
        return nullptr;
    return a;
}

double AudioReader::duration() const {
    const AVStream *s = d->format->streams[d->stream];
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        return double(s->duration) * av_q2d(s->time_base);
    if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        return double(d->format->duration) / AV_TIME_BASE;
    return 0;
}

std::size_t AudioReader::read(float *out, std::size_t frames) {
    std::size_t done = 0;
    while (done < frames) {
        d->fill();
        const std::size_t take = std::min(frames - done, d->pendingFrames());
        if (take == 0)
            break;
        std::memcpy(out + done * channels, d->pending.data() + d->pendingRead,
                    take * channels * sizeof(float));
        d->pendingRead += take * channels;
        d->next += std::int64_t(take);
        done += take;
    }
    return done;
}

bool AudioReader::seek(double seconds) {
    if (std::isnan(seconds))
        return false;
    // Held far past any sound, so the sample index cannot overflow.
    const double t = std::clamp(seconds, 0.0, 1e7);
    Impl &i = *d;
    const AVStream *s = i.format->streams[i.stream];
    const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
    // Lossy codecs build each frame on the one before (AAC's overlapped transform, Opus's
    // pre-roll): the first frame out of a flushed decoder is not the sound. Decoding starts a
    // little before the target and what comes before it is dropped.
    const double from = std::max(t - preRoll, 0.0);
    const std::int64_t target =
        av_rescale_q(std::int64_t(std::llround(from * sampleRate)), {1, sampleRate}, s->time_base) +
        start;
    av_seek_frame(i.format, i.stream, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(i.codec);
    // The resampler's buffered tail belongs to the old position.
    swr_close(i.swr);
    swr_init(i.swr);
    i.pending.clear();
    i.pendingRead = 0;
    i.dropBefore = std::llround(t * sampleRate);
    i.next = i.dropBefore;
    i.ended = false;
    i.timed = false;
    return true;
}

double AudioReader::position() const {
    return double(d->next) / sampleRate;
}

} // namespace pictavo
