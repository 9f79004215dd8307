/*
 * Opens a movie's video stream with FFmpeg and hands out single pictures near a requested time as
 * QImages. open() checks the file, the limits and the decoder and collects everything in one Impl.
 * frameAt() chooses between seeking and decoding onward, pulls pictures with next() until one is
 * late enough, then scales and converts it. The last picture, its time and the scaler stay between
 * calls, which makes rising times cheap; no lock guards them, so calls on one reader must not
 * overlap.
 */
#include "platform/MovieReader.h"

#include "platform/LazyLibrary.h"
#include "platform/MovieColor.h"
#include "platform/MovieFrameTime.h"
#include "platform/MovieStreamFacts.h"
#include "platform/UserFileRead.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/macros.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace pictavo {

namespace {

bool movieReaderFail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

std::string movieReaderAvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

// Holds what FFmpeg allocates for one open movie. It sits behind a pointer, so its address stays
// fixed, which the interrupt callback relies on.
struct MovieReader::Impl {
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVFrame *frame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;
    int stream = -1;
    bool audio = false;
    bool ended = false;
    double decodedTime = -1; // of `frame`, when `haveFrame`
    bool haveFrame = false;
    std::vector<uint8_t> scaled;
    // When reads give up (AVERROR_EXIT); max() when there is no time limit.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();

    // FFmpeg polls this during blocking reads and aborts them with AVERROR_EXIT once it returns
    // nonzero. The deadline is fixed in open() and covers later frameAt() calls too; it does not
    // start anew with each call.
    static int pastDeadline(void *opaque) {
        return std::chrono::steady_clock::now() > static_cast<const Impl *>(opaque)->deadline;
    }

    // Each of these accepts null, so a reader given up halfway through open() is released here as
    // well.
    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    double timeOf(const AVFrame *f) const { return movieFrameSeconds(format->streams[stream], f); }

    // The next decoded picture into `frame`; false at the end of the stream or on an error.
    bool next(std::string *error) {
        // The decoder is asked first and fed only on EAGAIN, since one packet may yield no picture
        // or several.
        for (;;) {
            int r = avcodec_receive_frame(codec, frame);
            if (r == 0) {
                decodedTime = timeOf(frame);
                haveFrame = true;
                return true;
            }
            if (r == AVERROR_EOF) {
                ended = true;
                return false;
            }
            if (r != AVERROR(EAGAIN))
                return movieReaderFail(error, "cannot decode: " + movieReaderAvError(r));
            r = av_read_frame(format, packet);
            if (r == AVERROR_EXIT || pastDeadline(this))
                return movieReaderFail(error, "reading the movie took too long");
            // Any other read failure counts as the end of the file: the decoder then gives out its
            // last pictures and reports EOF, which ends the loop.
            if (r < 0) {
                avcodec_send_packet(codec, nullptr); // drain what the decoder holds
                continue;
            }
            if (packet->stream_index == stream) {
                r = avcodec_send_packet(codec, packet);
                av_packet_unref(packet);
                if (r < 0 && r != AVERROR(EAGAIN))
                    return movieReaderFail(error, "cannot decode: " + movieReaderAvError(r));
            } else {
                av_packet_unref(packet);
            }
        }
    }

    // Aims for a key frame at or before the time, so frameAt() still has to decode forward. The
    // target is in stream ticks, with the start added back that movieFrameSeconds() takes off: 10
    // s at 1/512 with a start of 1024 gives 6144.
    void seek(double seconds) {
        const AVStream *s = format->streams[stream];
        const std::int64_t start = s->start_time != AV_NOPTS_VALUE ? s->start_time : 0;
        const auto target = std::int64_t(seconds / av_q2d(s->time_base)) + start;
        av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        // Drops pictures from the old position and lets a drained decoder take packets again.
        avcodec_flush_buffers(codec);
        ended = false;
        haveFrame = false;
    }
};

MovieReader::MovieReader() : d(std::make_unique<Impl>()) {}
MovieReader::~MovieReader() = default;

std::unique_ptr<MovieReader> MovieReader::open(const std::filesystem::path &path,
                                               std::string *error, const Limits &limits) {
    if (!LazyLibrary::ensure(LazyLibrary::Group::video, error))
        return nullptr;
    // A pipe would block the opening thread until a writer comes; a device may never end.
    if (const auto failure = UserFileRead::check(path, maxFileBytes)) {
        movieReaderFail(error, std::string("cannot open the movie: it is ") +
                                   UserFileRead::describe(*failure));
        return nullptr;
    }
    std::unique_ptr<MovieReader> m(new MovieReader);
    Impl &i = *m->d;
    if (limits.seconds > 0)
        i.deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(limits.seconds));
    i.format = avformat_alloc_context();
    if (!i.format) {
        movieReaderFail(error, "no memory for the movie");
        return nullptr;
    }
    // Set before opening, so that the deadline holds for the opening too; the context is allocated
    // by hand for this reason.
    i.format->interrupt_callback = {&Impl::pastDeadline, &i};
    int r = avformat_open_input(&i.format, path.c_str(), nullptr, nullptr);
    if (r < 0) {
        movieReaderFail(error, r == AVERROR_EXIT ? std::string("reading the movie took too long")
                                                 : "cannot open the movie: " + movieReaderAvError(r));
        return nullptr;
    }
    // Probing can stop at the deadline and still return success, so the clock is checked as well;
    // r >= 0 inside this branch means the time ran out.
    if ((r = avformat_find_stream_info(i.format, nullptr)) < 0 || Impl::pastDeadline(&i)) {
        movieReaderFail(error, r >= 0 || r == AVERROR_EXIT
                                   ? std::string("reading the movie took too long")
                                   : "cannot read the movie: " + movieReaderAvError(r));
        return nullptr;
    }
    const AVCodec *decoder = nullptr;
    // Passing `decoder` limits the choice to streams this FFmpeg build can decode.
    i.stream = av_find_best_stream(i.format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (i.stream < 0 || !decoder) {
        movieReaderFail(error, "the movie holds no pictures");
        return nullptr;
    }
    i.audio = av_find_best_stream(i.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    i.codec = avcodec_alloc_context3(decoder);
    i.frame = av_frame_alloc();
    i.packet = av_packet_alloc();
    if (!i.codec || !i.frame || !i.packet) {
        movieReaderFail(error, "no memory for the decoder");
        return nullptr;
    }
    avcodec_parameters_to_context(i.codec, i.format->streams[i.stream]->codecpar);
    if (limits.maxPixels > 0) {
        // Widened before multiplying, since 65536 × 65536 would overflow an int.
        if (std::int64_t(i.codec->width) * i.codec->height > limits.maxPixels) {
            movieReaderFail(error, "the movie's pictures are larger than can be read here");
            return nullptr;
        }
        // The stream's header may understate what its pictures declare: the decoder refuses
        // any picture past the limit before allocating it.
        i.codec->max_pixels = limits.maxPixels;
    }
    if ((r = avcodec_open2(i.codec, decoder, nullptr)) < 0 || i.codec->width <= 0 ||
        i.codec->height <= 0) {
        movieReaderFail(error, "cannot open the decoder: " + movieReaderAvError(r));
        return nullptr;
    }
    return m;
}

std::unique_ptr<MovieReader> MovieReader::open(const std::filesystem::path &path,
                                               std::string *error) {
    return open(path, error, Limits{});
}

double MovieReader::duration() const {
    return movieDuration(d->format, d->format->streams[d->stream]);
}

QSize MovieReader::size() const {
    return {d->codec->width, d->codec->height};
}

bool MovieReader::hasAudio() const {
    return d->audio;
}

// frameAt() does not apply this: its pictures come out as stored, and size() is likewise without
// it.
QTransform MovieReader::preferredTransform() const {
    return movieDisplayTransform(d->format->streams[d->stream]);
}

// Shrinks by the tighter side and never enlarges; a maxSide of 0 or less means no limit. 1920 ×
// 1080 with 500 gives k = 0.2604 and so 500 × 281. A side that would round to 0 becomes 1: 4000 ×
// 3 with 100 gives 100 × 1.
QSize MovieReader::fitted(QSize source, int maxSide) {
    if (maxSide <= 0 || (source.width() <= maxSide && source.height() <= maxSide))
        return source;
    const double k = std::min(double(maxSide) / source.width(), double(maxSide) / source.height());
    return {std::max(1, int(std::lround(source.width() * k))),
            std::max(1, int(std::lround(source.height() * k)))};
}

// Looks for the first picture at or after the time, less a slack. With the picture of 2.0 s held,
// asking for 2.0 reuses it, 4.0 decodes onward, and 1.5 or 8.0 seeks first.
std::optional<QImage> MovieReader::frameAt(double seconds, int maxSide, std::string *error) {
    // A small slack absorbs timestamps rounded to the stream's time base.
    const double target = seconds - 1e-4;
    // Back in time, or far ahead where decoding every picture in between would be slow.
    if ((d->haveFrame && d->decodedTime > target + 1e-3) ||
        (d->haveFrame && target - d->decodedTime > 5.0) || (!d->haveFrame && seconds > 5.0))
        d->seek(seconds);
    if (!d->haveFrame || d->decodedTime < target) {
        while (!d->ended) {
            std::string failure;
            if (!d->next(&failure)) {
                // An empty text tells the end of the stream from a decoding error.
                if (!failure.empty()) {
                    movieReaderFail(error, failure);
                    return std::nullopt;
                }
                break;
            }
            if (d->decodedTime >= target)
                break;
        }
    }
    if (!d->haveFrame) {
        movieReaderFail(error, "the movie holds no picture at that time");
        return std::nullopt;
    }
    const AVFrame *f = d->frame;
    // A damaged file can decode to a picture without a known pixel format or size, which the
    // scaler would abort the program on.
    const auto format = AVPixelFormat(f->format);
    if (f->width <= 0 || f->height <= 0 || !sws_isSupportedInput(format)) {
        movieReaderFail(error, "the movie's picture is in a form that cannot be read");
        return std::nullopt;
    }
    const QSize out = fitted(QSize(f->width, f->height), maxSide);
    // Reuses the scaler while sizes and format stay the same and replaces it when the stream or
    // `maxSide` changes them.
    d->scaler =
        sws_getCachedContext(d->scaler, f->width, f->height, format, out.width(),
                             out.height(), AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    if (!d->scaler) {
        movieReaderFail(error, "cannot convert the picture");
        return std::nullopt;
    }
    // The frame's own matrix and range (swscale's default reads every picture as limited-range
    // BT.601, which shifts the colours of HD movies).
    if (MovieColor::isYUV(format))
        MovieColor::of(f).readInto(d->scaler);
    // The scaler's vector code writes whole blocks and may run past the end of a row: it writes
    // into a padded buffer of its own, and the picture is copied out of it.
    const int stride = FFALIGN(out.width() * 4, 64);
    // A width of 500 takes 2000 bytes, padded to a stride of 2048; the spare row and 64 bytes
    // catch what is written past the last row.
    d->scaled.resize(std::size_t(stride) * (out.height() + 1) + 64);
    uint8_t *planes[1] = {d->scaled.data()};
    const int strides[1] = {stride};
    sws_scale(d->scaler, f->data, f->linesize, 0, f->height, planes, strides);
    // The copy is needed because the QImage only wraps `scaled`, which the next call overwrites.
    // BGRA bytes are RGB32 words on a little-endian machine.
    return QImage(d->scaled.data(), out.width(), out.height(), stride, QImage::Format_RGB32).copy();
}

} // namespace pictavo
