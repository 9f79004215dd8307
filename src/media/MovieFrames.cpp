#include "media/MovieFrames.h"

#include "platform/LazyLibrary.h"
#include "platform/MovieFrameTime.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace pictavo {

struct MovieFrames::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    AVFrame *bgra = nullptr;
    SwsContext *sws = nullptr;
    int swsWidth = 0, swsHeight = 0, swsFormat = -1;
    int stream = -1;

    // Pairs of rows converted on their own, for callers that read a few rows of each frame.
    SwsContext *pairSws = nullptr;
    int pairWidth = 0, pairFormat = -1;
    std::vector<int> pairStarts; // the first (even) row of each pair to convert
    int pairsWidth = 0, pairsHeight = 0;

    ~Impl() {
        sws_freeContext(pairSws);
        sws_freeContext(sws);
        av_frame_free(&bgra);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // A converter of the decoded frames' format to BGRA at `height` rows; null when refused.
    // Point sampling: the formats share their size, so nothing is interpolated.
    SwsContext *converter(int height, int threads) const {
        SwsContext *c = sws_alloc_context();
        if (!c)
            return nullptr;
        av_opt_set_int(c, "srcw", frame->width, 0);
        av_opt_set_int(c, "srch", height, 0);
        av_opt_set_int(c, "src_format", frame->format, 0);
        av_opt_set_int(c, "dstw", frame->width, 0);
        av_opt_set_int(c, "dsth", height, 0);
        av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(c, "sws_flags", SWS_POINT, 0);
        av_opt_set_int(c, "threads", threads, 0);
        if (sws_init_context(c, nullptr, nullptr) < 0) {
            sws_freeContext(c);
            return nullptr;
        }
        return c;
    }

    // The BGRA picture the size of the decoded frame, kept from frame to frame.
    bool sizeBgra() {
        if (bgra->width == frame->width && bgra->height == frame->height)
            return true;
        av_frame_unref(bgra);
        bgra->format = AV_PIX_FMT_BGRA;
        bgra->width = frame->width;
        bgra->height = frame->height;
        return av_frame_get_buffer(bgra, 0) >= 0;
    }

    // The decoded frame as BGRA; false when it cannot be converted.
    bool convert(BgraFrame &out) {
        if (!sws || swsWidth != frame->width || swsHeight != frame->height ||
            swsFormat != frame->format) {
            sws_freeContext(sws);
            // The whole frame runs on as many threads as the converter finds useful.
            sws = converter(frame->height, 0);
            if (!sws)
                return false;
            swsWidth = frame->width;
            swsHeight = frame->height;
            swsFormat = frame->format;
        }
        if (!sizeBgra() || sws_scale_frame(sws, bgra, frame) < 0)
            return false;
        out = {bgra->data[0], bgra->linesize[0], bgra->width, bgra->height};
        return true;
    }

    // The rows `rows` names of the decoded frame as BGRA, at their places in the picture. Planar
    // 4:2:0 YUV of even height turns into BGRA two rows at a time, both over one chroma row,
    // however many rows one conversion covers: the pairs that hold the rows come out as they do
    // in a whole frame. Other pictures are converted whole.
    bool convertRows(BgraFrame &out, const RowsWanted &rows) {
        const bool pairwise =
            (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) &&
            frame->height >= 2 && frame->height % 2 == 0;
        if (!pairwise)
            return convert(out);
        if (pairsWidth != frame->width || pairsHeight != frame->height) {
            pairStarts.clear();
            for (const int r : rows(frame->width, frame->height))
                if (r >= 0 && r < frame->height)
                    pairStarts.push_back(r & ~1);
            std::sort(pairStarts.begin(), pairStarts.end());
            pairStarts.erase(std::unique(pairStarts.begin(), pairStarts.end()), pairStarts.end());
            pairsWidth = frame->width;
            pairsHeight = frame->height;
        }
        if (!pairSws || pairWidth != frame->width || pairFormat != frame->format) {
            sws_freeContext(pairSws);
            // Two rows are too little to share among threads.
            pairSws = converter(2, 1);
            if (!pairSws)
                return false;
            pairWidth = frame->width;
            pairFormat = frame->format;
        }
        if (!sizeBgra())
            return false;
        for (const int y : pairStarts) {
            const std::uint8_t *const src[4] = {
                frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0],
                frame->data[1] + std::ptrdiff_t(y / 2) * frame->linesize[1],
                frame->data[2] + std::ptrdiff_t(y / 2) * frame->linesize[2], nullptr};
            std::uint8_t *const dst[4] = {bgra->data[0] + std::ptrdiff_t(y) * bgra->linesize[0],
                                          nullptr, nullptr, nullptr};
            const int dstStride[4] = {bgra->linesize[0], 0, 0, 0};
            if (sws_scale(pairSws, src, frame->linesize, 0, 2, dst, dstStride) != 2)
                return false;
        }
        out = {bgra->data[0], bgra->linesize[0], bgra->width, bgra->height};
        return true;
    }
};

MovieFrames::MovieFrames() : d(std::make_unique<Impl>()) {}
MovieFrames::~MovieFrames() = default;

std::unique_ptr<MovieFrames> MovieFrames::open(const std::filesystem::path &path, bool *noVideo,
                                               std::string *error) {
    *noVideo = false;
    if (!LazyLibrary::ensure(LazyLibrary::Group::video, error))
        return nullptr;
    std::error_code ec;
    std::unique_ptr<MovieFrames> m(new MovieFrames);
    Impl &i = *m->d;
    if (!std::filesystem::is_regular_file(path, ec) ||
        avformat_open_input(&i.format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(i.format, nullptr) < 0) {
        *error = "cannot read video: " + path.string();
        return nullptr;
    }
    for (unsigned s = 0; s < i.format->nb_streams; ++s) {
        const AVStream *st = i.format->streams[s];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            i.stream = int(s);
            break;
        }
    }
    if (i.stream < 0) {
        *noVideo = true;
        *error = "no video track: " + path.string();
        return nullptr;
    }
    AVStream *st = i.format->streams[i.stream];
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    i.codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    i.packet = av_packet_alloc();
    i.frame = av_frame_alloc();
    i.bgra = av_frame_alloc();
    if (!i.codec || !i.packet || !i.frame || !i.bgra ||
        avcodec_parameters_to_context(i.codec, st->codecpar) < 0) {
        *error = "cannot read video: " + path.string();
        return nullptr;
    }
    i.codec->thread_count = 0;
    if (avcodec_open2(i.codec, decoder, nullptr) < 0) {
        *error = "cannot read video: " + path.string();
        return nullptr;
    }
    for (unsigned s = 0; s < i.format->nb_streams; ++s)
        if (int(s) != i.stream)
            i.format->streams[s]->discard = AVDISCARD_ALL;
    return m;
}

double MovieFrames::averageFrameRate() const {
    const AVRational r = d->format->streams[d->stream]->avg_frame_rate;
    return r.num > 0 && r.den > 0 ? av_q2d(r) : 0;
}

double MovieFrames::duration() const {
    if (d->format->duration > 0)
        return double(d->format->duration) / AV_TIME_BASE;
    const AVStream *st = d->format->streams[d->stream];
    return st->duration > 0 ? double(st->duration) * av_q2d(st->time_base) : 0;
}

bool MovieFrames::read(double from, double to,
                       const std::function<void(double, const BgraFrame &)> &deliver,
                       const RowsWanted &rows) {
    Impl &i = *d;
    if (from > 0) {
        const AVStream *st = i.format->streams[i.stream];
        const auto ts = std::int64_t(std::floor(from / av_q2d(st->time_base)));
        if (av_seek_frame(i.format, i.stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(i.format, i.stream, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(i.codec);
    }
    // A frame counts from its time; half a microsecond absorbs time bases that do not hold the
    // requested second exactly.
    const double eps = 5e-7;
    bool draining = false;
    for (;;) {
        const int r = avcodec_receive_frame(i.codec, i.frame);
        if (r == 0) {
            const double t = movieFrameSeconds(i.format->streams[i.stream], i.frame);
            if (t >= to - eps)
                return true;
            BgraFrame out;
            if (t >= from - eps && (rows ? i.convertRows(out, rows) : i.convert(out)))
                deliver(t, out);
            av_frame_unref(i.frame);
            continue;
        }
        if (r != AVERROR(EAGAIN) || draining)
            return true;
        if (av_read_frame(i.format, i.packet) < 0) {
            avcodec_send_packet(i.codec, nullptr);
            draining = true;
            continue;
        }
        if (i.packet->stream_index == i.stream)
            avcodec_send_packet(i.codec, i.packet);
        av_packet_unref(i.packet);
    }
}

} // namespace pictavo
