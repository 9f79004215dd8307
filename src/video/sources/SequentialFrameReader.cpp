#include "video/sources/SequentialFrameReader.h"

#include "platform/DebugLog.h"
#include "platform/MovieFrameTime.h"
#include "video/sources/BGRAConverter.h"
#include "video/sources/FrameImage.h"

#include <QSize>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

namespace pictavo {

// Held by the reader's state (outside an anonymous namespace for that reason).
namespace framereader {
using FramePtr = AVFramePtr;

struct Timed {
    double pts = 0;
    FramePtr frame;
};
} // namespace framereader

using framereader::FramePtr;
using framereader::Timed;

struct SequentialFrameReader::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    BGRAConverter converter;
    int stream = -1;
    double rangeEnd = 0; // source seconds; frames after it end the range
    bool draining = false;

    std::optional<Timed> pending; // decoded ahead, not due yet
    std::optional<Timed> lastPB;  // the frame showing
    std::optional<std::pair<double, QImage>> lastCG;
    bool finished = false;

    ~Impl() {
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    double timeOf(const AVFrame *f) const { return movieFrameSeconds(format->streams[stream], f); }

    // The next decoded frame; null at the end of the stream or on an error.
    FramePtr next() {
        FramePtr frame(av_frame_alloc());
        if (!frame)
            return nullptr;
        for (;;) {
            int r = avcodec_receive_frame(codec, frame.get());
            if (r == 0)
                return frame;
            if (r != AVERROR(EAGAIN)) {
                if (r != AVERROR_EOF)
                    DebugLog::log("video: frame reader stops: decoding failed");
                return nullptr;
            }
            if (draining)
                return nullptr;
            r = av_read_frame(format, packet);
            if (r < 0) {
                avcodec_send_packet(codec, nullptr); // the decoder gives up what it holds
                draining = true;
                continue;
            }
            if (packet->stream_index == stream)
                r = avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
                DebugLog::log("video: frame reader stops: the movie cannot be decoded");
                return nullptr;
            }
        }
    }
};

SequentialFrameReader::SequentialFrameReader() : d(std::make_unique<Impl>()) {}
SequentialFrameReader::~SequentialFrameReader() = default;

std::unique_ptr<SequentialFrameReader> SequentialFrameReader::make(const std::filesystem::path &url,
                                                                   double from, double to) {
    if (!std::isfinite(from) || !std::isfinite(to))
        return nullptr;
    // Only a regular file: opening a FIFO or a device would wait on it or read without end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(url, ec))
        return nullptr;
    std::unique_ptr<SequentialFrameReader> reader(new SequentialFrameReader);
    Impl &i = *reader->d;
    if (avformat_open_input(&i.format, url.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(i.format, nullptr) < 0)
        return nullptr;
    // The first video stream; a cover picture is no video.
    for (unsigned s = 0; s < i.format->nb_streams; ++s) {
        const AVStream *st = i.format->streams[s];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            i.stream = int(s);
            break;
        }
    }
    if (i.stream < 0)
        return nullptr;
    AVStream *st = i.format->streams[i.stream];
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder)
        return nullptr;
    i.codec = avcodec_alloc_context3(decoder);
    i.packet = av_packet_alloc();
    if (!i.codec || !i.packet || avcodec_parameters_to_context(i.codec, st->codecpar) < 0)
        return nullptr;
    i.codec->thread_count = 0; // as many as the decoder finds useful
    if (avcodec_open2(i.codec, decoder, nullptr) < 0)
        return nullptr;
    for (unsigned s = 0; s < i.format->nb_streams; ++s)
        if (int(s) != i.stream)
            i.format->streams[s]->discard = AVDISCARD_ALL;

    const double start = std::max(from, 0.0);
    i.rangeEnd = start + std::max(to - start, 0.05) + 0.5;
    if (start > 0) {
        const std::int64_t origin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        const double ticks = start / av_q2d(st->time_base);
        if (ticks < 9e18)
            av_seek_frame(i.format, i.stream, std::int64_t(ticks) + origin, AVSEEK_FLAG_BACKWARD);
    }
    return reader;
}

std::optional<QImage> SequentialFrameReader::frame(double t) {
    Impl &i = *d;
    // A time that is no number reads nothing further.
    const double horizon = std::isnan(t) ? -INFINITY : t + tolerance;
    while (!i.finished) {
        if (i.pending) {
            if (horizon >= i.pending->pts) {
                i.lastPB = std::move(i.pending);
                i.pending.reset();
                continue;
            }
            break;
        }
        FramePtr f = i.next();
        if (!f) {
            i.finished = true;
            break;
        }
        const double pts = i.timeOf(f.get());
        if (pts > i.rangeEnd) {
            i.finished = true;
            break;
        }
        if (pts > horizon) {
            i.pending = Timed{pts, std::move(f)};
            break;
        }
        i.lastPB = Timed{pts, std::move(f)};
    }
    if (!i.lastPB)
        return std::nullopt;
    if (i.lastCG && i.lastCG->first == i.lastPB->pts)
        return i.lastCG->second;
    FramePtr bgra = i.converter.convert(i.lastPB->frame.get());
    std::optional<QImage> image = bgra ? cgImage(bgra.get(), zeroCopy) : std::nullopt;
    if (image)
        i.lastCG = std::make_pair(i.lastPB->pts, *image);
    return image;
}

std::optional<double> SequentialFrameReader::shownTime() const {
    if (!d->lastPB)
        return std::nullopt;
    return d->lastPB->pts;
}

std::optional<QImage> SequentialFrameReader::cgImage(const AVFrame *bgra, bool zeroCopy) {
    return zeroCopy ? FrameImage::shared(bgra) : FrameImage::copied(bgra);
}

QColorSpace SequentialFrameReader::bufferColorSpace(const AVFrame *frame) {
    return FrameImage::colorSpace(frame);
}

} // namespace pictavo
