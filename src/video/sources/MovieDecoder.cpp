/*
 * Demuxes a movie with libavformat and decodes one of its video streams with libavcodec. open()
 * sets up both halves, next() feeds packets until the decoder yields a frame, and seek() moves the
 * demuxer and clears the decoder along with the end state. image() and picture() turn a frame from
 * next() into something to show, applying the orientation the caller has set. The reused packet
 * and the draining and ended flags carry state from one next() to the following one.
 */
#include "video/sources/MovieDecoder.h"

#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"
#include "platform/MovieFrameTime.h"
#include "platform/MovieStreamFacts.h"
#include "video/sources/FrameImage.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>

namespace pictavo {

std::unique_ptr<MovieDecoder> MovieDecoder::open(const std::filesystem::path &path, int threads) {
    // Only a regular file: opening a FIFO or a device would wait on it or read without end.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    // Every frame reader and player opens its movie here: without FFmpeg there is no movie to
    // decode, which each of them already reports as a movie that cannot be opened.
    if (!LazyLibrary::ensure(LazyLibrary::Group::video))
        return nullptr;
    // Owned from here on, so each early return below runs the destructor on a partly built
    // decoder. Its pointers start out null, which the FFmpeg free functions accept.
    std::unique_ptr<MovieDecoder> d(new MovieDecoder);
    if (avformat_open_input(&d->format_, path.c_str(), nullptr, nullptr) < 0)
        return nullptr;
    if (avformat_find_stream_info(d->format_, nullptr) < 0)
        return nullptr;
    // Streams of audio, cover picture and video, in that order, leave stream_ at 2; with no match
    // it stays -1 and the open fails.
    for (unsigned s = 0; s < d->format_->nb_streams; ++s) {
        const AVStream *st = d->format_->streams[s];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            d->stream_ = int(s);
            break;
        }
    }
    if (d->stream_ < 0)
        return nullptr;
    AVStream *st = d->format_->streams[d->stream_];
    const AVCodec *decoder = avcodec_find_decoder(st->codecpar->codec_id);
    if (!decoder)
        return nullptr;
    d->codec_ = avcodec_alloc_context3(decoder);
    d->packet_ = av_packet_alloc();
    if (!d->codec_ || !d->packet_ || avcodec_parameters_to_context(d->codec_, st->codecpar) < 0)
        return nullptr;
    // Set before avcodec_open2, which creates the threads; a negative count is treated as 0.
    d->codec_->thread_count = std::max(threads, 0); // 0: as many as the decoder finds useful
    if (avcodec_open2(d->codec_, decoder, nullptr) < 0)
        return nullptr;
    d->hasAudio_ = av_find_best_stream(d->format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // Lets the demuxer drop packets of the other streams early; next() still checks the index of
    // each packet it gets.
    for (unsigned s = 0; s < d->format_->nb_streams; ++s)
        if (int(s) != d->stream_)
            d->format_->streams[s]->discard = AVDISCARD_ALL;
    return d;
}

MovieDecoder::~MovieDecoder() {
    av_packet_free(&packet_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
}

// Takes a finished frame if there is one, otherwise feeds one packet and asks again, since a
// decoder may need several packets before its first frame. `seconds` is written only when a frame
// is returned.
AVFramePtr MovieDecoder::next(double *seconds) {
    AVFramePtr frame(av_frame_alloc());
    if (!frame || ended_)
        return nullptr;
    for (;;) {
        int r = avcodec_receive_frame(codec_, frame.get());
        if (r == 0) {
            *seconds = movieFrameSeconds(format_->streams[stream_], frame.get());
            return frame;
        }
        // EAGAIN asks for another packet, which can be met only while not draining. Any other
        // result, the normal end included, stops decoding until seek() clears ended_.
        if (r != AVERROR(EAGAIN) || draining_) {
            if (r != AVERROR_EOF && r != AVERROR(EAGAIN))
                DebugLog::log("video: decoding stops: a frame failed to decode");
            ended_ = true;
            return nullptr;
        }
        r = av_read_frame(format_, packet_);
        // Any read failure counts as the end of input. The null packet starts draining, and the
        // loop then collects the frames held back for reordering.
        if (r < 0) {
            avcodec_send_packet(codec_, nullptr); // the decoder gives up what it holds
            draining_ = true;
            continue;
        }
        if (packet_->stream_index == stream_)
            r = avcodec_send_packet(codec_, packet_);
        // The packet is reused by the next read, so its data is released whether or not it was
        // sent.
        av_packet_unref(packet_);
        // Invalid data costs just that packet and decoding goes on with the next one.
        if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA) {
            DebugLog::log("video: decoding stops: the movie cannot be decoded");
            ended_ = true;
            return nullptr;
        }
    }
}

double MovieDecoder::duration() const {
    return movieDuration(format_, format_->streams[stream_]);
}

QSize MovieDecoder::size() const {
    return {codec_->width, codec_->height};
}

QTransform MovieDecoder::displayTransform() const {
    return movieDisplayTransform(format_->streams[stream_]);
}

// Converts seconds to ticks of the stream's time base, counted from its start time: with a time
// base of 1/1024 and a start of 100, 2 s becomes 2048 + 100 = 2148.
void MovieDecoder::seek(double seconds) {
    const AVStream *st = format_->streams[stream_];
    const std::int64_t origin = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const double ticks = std::max(seconds, 0.0) / av_q2d(st->time_base);
    // Negated so that NaN is refused too; the bound keeps the conversion to 64 bits in range. A
    // refused time leaves position and flags as they were.
    if (!(ticks < 9e18))
        return;
    if (av_seek_frame(format_, stream_, std::int64_t(ticks) + origin, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(format_, stream_, origin, AVSEEK_FLAG_BACKWARD);
    // Without the flush, frames from before the seek would come out next. It also makes a drained
    // decoder accept packets again, so seeking works after the end.
    avcodec_flush_buffers(codec_);
    draining_ = false;
    ended_ = false;
}

std::optional<QImage> MovieDecoder::image(const AVFrame *frame) {
    AVFramePtr converted = bgra(frame);
    std::optional<QImage> image = converted ? FrameImage::shared(converted.get()) : std::nullopt;
    if (image && !orientation.isIdentity()) {
        // QImage::transformed sizes its result to the turned picture, so a quarter turn makes
        // 1920×1080 into 1080×1920.
        const QTransform turn(orientation.m11(), orientation.m12(), orientation.m21(),
                              orientation.m22(), 0, 0);
        image = image->transformed(turn);
    }
    return image;
}

std::optional<VideoPicture> MovieDecoder::picture(AVFramePtr frame, bool planes) {
    if (!frame)
        return std::nullopt;
    // `handles` is asked before the frame is moved away, so a refused frame is still there for the
    // image path below.
    if (planes && orientation.isIdentity() && YUVPlanes::handles(frame.get()))
        return VideoPicture{QImage(), YUVPlanes::of(std::move(frame))};
    std::optional<QImage> turned = image(frame.get());
    if (!turned)
        return std::nullopt;
    return VideoPicture{std::move(*turned), nullptr};
}

} // namespace pictavo
