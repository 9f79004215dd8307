#include "video/sources/SequentialFrameReader.h"

#include "platform/DebugLog.h"
#include "platform/MovieFrameTime.h"
#include "video/sources/FrameImage.h"

#include <QSize>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/macros.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>

namespace pictavo {

// Held by the reader's state (outside an anonymous namespace for that reason).
namespace framereader {
struct FrameFree {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct Timed {
    double pts = 0;
    FramePtr frame;
};
} // namespace framereader

using framereader::FramePtr;
using framereader::Timed;

namespace {

// The matrix that turns the frame's YCbCr into RGB. An untagged frame is taken as BT.709 from
// 720 lines up and BT.601 below, as players do.
int swsMatrixOf(const AVFrame *f) {
    switch (f->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return f->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool fullRange(const AVFrame *f) {
    switch (f->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return f->color_range == AVCOL_RANGE_JPEG;
    }
}

// A converter of w × h frames of `format` to BGRA of the same size that works on as many
// threads as there are processors (a 1080p frame is too much work for one at 30 fps).
SwsContext *makeScaler(int w, int h, AVPixelFormat format) {
    SwsContext *c = sws_alloc_context();
    if (!c)
        return nullptr;
    av_opt_set_int(c, "srcw", w, 0);
    av_opt_set_int(c, "srch", h, 0);
    av_opt_set_int(c, "src_format", format, 0);
    av_opt_set_int(c, "dstw", w, 0);
    av_opt_set_int(c, "dsth", h, 0);
    av_opt_set_int(c, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0);
    av_opt_set_int(c, "threads", 0, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) {
        sws_freeContext(c);
        return nullptr;
    }
    return c;
}

void premultiply(AVFrame *bgra) {
    for (int y = 0; y < bgra->height; ++y) {
        uint8_t *p = bgra->data[0] + std::size_t(y) * bgra->linesize[0];
        for (int x = 0; x < bgra->width; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255)
                continue;
            for (int c = 0; c < 3; ++c)
                p[c] = uint8_t((p[c] * a + 127) / 255);
        }
    }
}

bool isYUV(AVPixelFormat format) {
    const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(format);
    return desc && !(desc->flags & AV_PIX_FMT_FLAG_RGB) && desc->nb_components >= 3;
}

} // namespace

struct SequentialFrameReader::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr; // for frames of scalerSize and scalerFormat
    QSize scalerSize;
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
    AVBufferPool *pool = nullptr; // BGRA buffers of poolBytes each
    std::size_t poolBytes = 0;
    int stream = -1;
    double rangeEnd = 0; // source seconds; frames after it end the range
    bool draining = false;

    std::optional<Timed> pending; // decoded ahead, not due yet
    std::optional<Timed> lastPB;  // the frame showing
    std::optional<std::pair<double, QImage>> lastCG;
    bool finished = false;

    ~Impl() {
        sws_freeContext(scaler);
        av_buffer_pool_uninit(&pool); // buffers held by images keep the pool until they go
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

    // The frame converted to BGRA in a pooled buffer, with the source frame's colour tags.
    FramePtr toBGRA(const AVFrame *src) {
        const auto srcFormat = AVPixelFormat(src->format);
        if (src->width <= 0 || src->height <= 0 || !sws_isSupportedInput(srcFormat))
            return nullptr;
        // Rows padded to 64 bytes and one spare row: the scaler's vector code writes whole
        // blocks and may run past the end of a row.
        const int stride = FFALIGN(src->width * 4, 64);
        const std::size_t bytes = std::size_t(stride) * (src->height + 1) + 64;
        if (!pool || bytes != poolBytes) {
            av_buffer_pool_uninit(&pool);
            pool = av_buffer_pool_init(bytes, av_buffer_alloc);
            poolBytes = bytes;
            if (!pool)
                return nullptr;
        }
        FramePtr out(av_frame_alloc());
        if (!out)
            return nullptr;
        out->buf[0] = av_buffer_pool_get(pool);
        if (!out->buf[0])
            return nullptr;
        out->data[0] = out->buf[0]->data;
        out->linesize[0] = stride;
        out->width = src->width;
        out->height = src->height;
        out->format = AV_PIX_FMT_BGRA;
        out->color_primaries = src->color_primaries;
        out->color_trc = src->color_trc;
        out->colorspace = src->colorspace;
        out->color_range = AVCOL_RANGE_JPEG;
        out->pts = src->pts;

        if (!scaler || scalerSize != QSize(src->width, src->height) || scalerFormat != srcFormat) {
            sws_freeContext(scaler);
            scaler = makeScaler(src->width, src->height, srcFormat);
            scalerSize = QSize(src->width, src->height);
            scalerFormat = srcFormat;
        }
        if (!scaler)
            return nullptr;
        if (isYUV(srcFormat)) {
            // The frame's own matrix and range: a wrong matrix shifts every colour.
            const int *coefficients = sws_getCoefficients(swsMatrixOf(src));
            sws_setColorspaceDetails(scaler, coefficients, fullRange(src) ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        }
        uint8_t *planes[4] = {out->data[0], nullptr, nullptr, nullptr};
        const int strides[4] = {stride, 0, 0, 0};
        if (sws_scale(scaler, src->data, src->linesize, 0, src->height, planes, strides) <= 0)
            return nullptr;
        // The scaler keeps a source's alpha straight; the images are premultiplied.
        const AVPixFmtDescriptor *desc = av_pix_fmt_desc_get(srcFormat);
        if (desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA))
            premultiply(out.get());
        return out;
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
    FramePtr bgra = i.toBGRA(i.lastPB->frame.get());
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
