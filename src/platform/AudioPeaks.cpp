/*
 * Decodes a file's sound with FFmpeg in one pass and reduces it to peaks as it goes, so only one
 * frame's converted samples are held at a time. Packets go from the demuxer to the codec, decoded
 * frames through the resampler into 16-bit samples, and those into Buckets, whose list becomes the
 * result. A failure during setup returns an empty list, while one inside the decoding loop ends it
 * and keeps the peaks gathered.
 */
#include "platform/AudioPeaks.h"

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
#include <cstdlib>
#include <sys/stat.h>

namespace pictavo::AudioPeaks {

namespace {

// Owns the FFmpeg objects of one run. The free functions accept pointers that are still null, so
// compute() can return after any setup step.
struct Decoder {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    SwrContext *swr = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    std::vector<std::int16_t> samples;

    ~Decoder() {
        swr_free(&swr);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// Folds interleaved samples into buckets of `size`.
struct Buckets {
    std::size_t size = 1;
    int peak = 0;
    std::size_t count = 0;
    std::vector<float> out;

    // The running peak and count outlive the call, so a bucket may span frames: with size 4, two
    // calls of 3 samples push one peak and leave 2 samples waiting.
    void add(const std::int16_t *s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // Without the special case the lowest sample would give 32768 / 32767, a peak above 1.
            const int level = s[i] == -32768 ? 32767 : std::abs(int(s[i]));
            peak = std::max(peak, level);
            if (++count == size) {
                out.push_back(float(peak) / 32767.0f);
                peak = 0;
                count = 0;
            }
        }
    }
    // Moves the list out, so it is called once, after the last add().
    std::vector<float> finish() {
        if (count > 0)
            out.push_back(float(peak) / 32767.0f);
        return std::move(out);
    }
};

} // namespace

std::vector<float> compute(const std::filesystem::path &file, double bucketsPerSec) {
    // The negated comparison also turns away NaN.
    if (!(bucketsPerSec > 0) || !std::isfinite(bucketsPerSec))
        return {};
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    if (!LazyLibrary::ensure(LazyLibrary::Group::video))
        return {};
    Decoder d;
    if (avformat_open_input(&d.format, file.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(d.format, nullptr) < 0)
        return {};
    const AVCodec *decoder = nullptr;
    const int stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder)
        return {};
    d.codec = avcodec_alloc_context3(decoder);
    d.frame = av_frame_alloc();
    d.packet = av_packet_alloc();
    if (!d.codec || !d.frame || !d.packet ||
        avcodec_parameters_to_context(d.codec, d.format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(d.codec, decoder, nullptr) < 0)
        return {};
    if (d.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&d.codec->ch_layout, d.codec->ch_layout.nb_channels);
    const int rate = d.codec->sample_rate > 0 ? d.codec->sample_rate : 44100;
    const int channels = std::max(1, d.codec->ch_layout.nb_channels);
    // Only the sample format changes: the same rate and channels, interleaved.
    if (swr_alloc_set_opts2(&d.swr, &d.codec->ch_layout, AV_SAMPLE_FMT_S16, rate,
                            &d.codec->ch_layout, d.codec->sample_fmt, rate, 0, nullptr) < 0 ||
        swr_init(d.swr) < 0)
        return {};
    // At 44100 Hz stereo, 100 buckets a second give 441 frames, or 882 samples. Rounding down
    // shortens uneven buckets: 1000 a second gives 44 frames, so slightly more than 1000 peaks per
    // second.
    const double perBucket = std::floor(double(rate) / bucketsPerSec);
    Buckets buckets;
    buckets.size = std::size_t(std::max(1.0, channels * perBucket));

    bool flushed = false;
    for (;;) {
        const int r = avcodec_receive_frame(d.codec, d.frame);
        if (r == 0) {
            // An upper bound for the buffer; the conversion may return fewer, and only those are
            // counted.
            const int room = swr_get_out_samples(d.swr, d.frame->nb_samples);
            if (room < 0)
                break;
            d.samples.resize(std::size_t(room) * std::size_t(channels));
            auto *dst = reinterpret_cast<uint8_t *>(d.samples.data());
            const int got =
                swr_convert(d.swr, &dst, room, const_cast<const uint8_t **>(d.frame->extended_data),
                            d.frame->nb_samples);
            av_frame_unref(d.frame);
            if (got < 0)
                break;
            buckets.add(d.samples.data(), std::size_t(got) * std::size_t(channels));
            continue;
        }
        if (r != AVERROR(EAGAIN))
            break; // the end, or a decoding error: what was read so far stands
        // A drained codec has no more input to wait for; this keeps the loop from running on.
        if (flushed)
            break;
        if (av_read_frame(d.format, d.packet) < 0) {
            // A null packet starts draining, so frames the codec still holds are received before
            // the end.
            avcodec_send_packet(d.codec, nullptr);
            flushed = true;
            continue;
        }
        if (d.packet->stream_index == stream)
            avcodec_send_packet(d.codec, d.packet);
        av_packet_unref(d.packet);
    }
    return buckets.finish();
}

} // namespace pictavo::AudioPeaks
