/*
 * Encodes pictures and, if asked, sound into a movie file: H.264 or ProRes 4444 video and AAC
 * audio, muxed by libavformat. Opening sets up the muxer and the encoders and writes the header;
 * pictures and sound then arrive in separate calls, and finishing flushes the encoders and writes
 * the trailer. A QImage is converted by swscale before it is encoded, while an AVFrame already in
 * the movie's form skips that step. Both end, as sound does, in one routine that passes packets to
 * the muxer, and a mutex keeps the writing calls apart.
 */
#include "platform/MovieWriter.h"

#include "platform/LazyLibrary.h"
#include "platform/MovieColor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace pictavo {

namespace {

std::string movieWriterAvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

bool movieWriterFail(std::string *error, const std::string &text) {
    if (error)
        *error = text;
    return false;
}

// The BGRA to movie format converter of a picture size. Its work is split into slices over as
// many threads as there are processors: on one thread, converting a 1080p frame took a third of
// the time a frame may take at 30 fps, and the encoder thread fell behind on a busy machine.
SwsContext *movieWriterScaler(int srcWidth, int srcHeight, int dstWidth, int dstHeight,
                              AVPixelFormat dstFormat, const MovieColor &colour) {
    // The context is built option by option because sws_getContext has no parameter for the thread
    // count. The options must be in place before sws_init_context.
    SwsContext *s = sws_alloc_context();
    if (!s)
        return nullptr;
    av_opt_set_int(s, "srcw", srcWidth, 0);
    av_opt_set_int(s, "srch", srcHeight, 0);
    av_opt_set_int(s, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(s, "dstw", dstWidth, 0);
    av_opt_set_int(s, "dsth", dstHeight, 0);
    av_opt_set_int(s, "dst_format", dstFormat, 0);
    // Used when the source and the movie differ in size. The picture is stretched to fill the
    // movie's frame, so its aspect is not kept.
    av_opt_set_int(s, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(s, "threads", 0, 0);
    if (sws_init_context(s, nullptr, nullptr) < 0 || !colour.writeFrom(s)) {
        sws_freeContext(s);
        return nullptr;
    }
    return s;
}

// Release callback for a buffer laid over pixels that a QImage owns.
void movieWriterKeepPixels(void *, std::uint8_t *) {}

// The pixels the converter reads as BGRA. H.264 takes the picture as it is: premultiplied
// colours are what it shows over black. ProRes 4444 stores straight alpha, so premultiplied
// pixels are made straight first; left as they are, every half-transparent edge would decode
// darker than it was drawn.
QImage movieWriterSource(const QImage &image, MovieWriter::Codec codec) {
    // Qt's 32-bit formats hold 0xAARRGGBB words, which lie in memory as B, G, R, A on a
    // little-endian machine. The formats returned unchanged share their pixels with the caller's
    // image, so nothing is copied for them.
    const QImage::Format f = image.format();
    if (f == QImage::Format_RGB32 || f == QImage::Format_ARGB32)
        return image;
    if (codec == MovieWriter::Codec::h264 && f == QImage::Format_ARGB32_Premultiplied)
        return image;
    // A failed conversion gives a null image, which writePicture checks for.
    return image.convertToFormat(codec == MovieWriter::Codec::h264 ? QImage::Format_RGB32
                                                                   : QImage::Format_ARGB32);
}

} // namespace

// Owns everything one movie needs, from a half-built state during opening to the end. The two
// streams belong to `format` and are freed with it.
struct MovieWriter::Impl {
    // Held by the calls that encode or read the frame count, since video and sound share `packet`
    // and the muxer. The size getters and takesDirectly do without it: they read what opening set
    // and nothing here changes later.
    std::mutex mutex;
    AVFormatContext *format = nullptr;
    AVCodecContext *video = nullptr;
    AVStream *videoStream = nullptr;
    AVCodecContext *audio = nullptr;
    AVStream *audioStream = nullptr;
    AVFrame *videoFrame = nullptr;
    AVFrame *sourceFrame = nullptr; // the picture being converted, borrowed for the call
    AVFrame *audioFrame = nullptr;
    AVPacket *packet = nullptr;
    SwsContext *scaler = nullptr;
    // The source size `scaler` was built for; another size needs a new one.
    int scalerWidth = 0, scalerHeight = 0;
    MovieWriter::Codec codec = MovieWriter::Codec::h264;
    MovieColor colour;
    AVRational frameDuration{1, 30}; // seconds, the video time base
    // The pts of the last picture encoded. Each new one must be greater, so starting at -1 makes 0
    // the lowest accepted.
    std::int64_t lastIndex = -1;
    // Pictures encoded, not the movie's length: indexes 0, 1 and 5 give 3 here and 5 in
    // `lastIndex`.
    std::int64_t frames = 0;
    std::vector<float> pendingAudio; // interleaved, less than one encoder frame
    // The sound's clock, in samples per channel. Sound comes without times of its own, so a pause
    // between calls leaves no gap in the track.
    std::int64_t audioSamples = 0;
    int channels = 2;
    bool headerWritten = false;
    bool finished = false;

    // Also runs when opening fails halfway, as each of these calls accepts a null. It writes no
    // trailer; only `finish` does that.
    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&videoFrame);
        av_frame_free(&sourceFrame);
        av_frame_free(&audioFrame);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // After a successful or failed close in `finish` the pointer is null, so the file is
            // not closed twice.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends one frame (null: flush) and writes every packet the encoder gives back.
    bool encode(AVCodecContext *codec, AVStream *stream, AVFrame *frame, std::string *error) {
        // Sending null a second time gives AVERROR_EOF, which is accepted because the encoder is
        // then already flushing.
        int r = avcodec_send_frame(codec, frame);
        if (r < 0 && !(frame == nullptr && r == AVERROR_EOF))
            return movieWriterFail(error, "encoder refused a frame: " + movieWriterAvError(r));
        // One frame may yield no packet or several. Draining until EAGAIN (more input needed) or
        // EOF (flush complete) also makes room for the next send.
        for (;;) {
            r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return true;
            if (r < 0)
                return movieWriterFail(error, "encoder failed: " + movieWriterAvError(r));
            // The muxer may replace the time base asked for when it writes the header. If 1/30
            // became 1/15360, a packet at pts 3 would move to 1536.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next round without an unref.
            r = av_interleaved_write_frame(format, packet);
            if (r < 0)
                return movieWriterFail(error, "cannot write the movie: " + movieWriterAvError(r));
        }
    }

    // Converts and encodes one picture at `pts` (frame durations).
    bool writePicture(const QImage &image, std::int64_t pts, std::string *error);

    bool encodeAudioFrame(const float *interleaved, int count, std::string *error) {
        // The encoder may still hold a reference to the samples of the previous frame; in that
        // case this gives the frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(audioFrame) < 0)
            return movieWriterFail(error, "no memory for a sound frame");
        audioFrame->nb_samples = count;
        // The encoder wants one plane per channel. In stereo, sample 1 of the right channel comes
        // from interleaved[1 * 2 + 1], the fourth value.
        for (int c = 0; c < channels; ++c) {
            auto *plane = reinterpret_cast<float *>(audioFrame->data[c]);
            for (int i = 0; i < count; ++i)
                plane[i] = interleaved[i * channels + c];
        }
        audioFrame->pts = audioSamples;
        audioSamples += count;
        return encode(audio, audioStream, audioFrame, error);
    }
};

MovieWriter::MovieWriter() : d(std::make_unique<Impl>()) {}

MovieWriter::~MovieWriter() = default;

// H.264 is encoded here as 4:2:0, whose colour planes have half the width and height, so both
// sides must be even. 1081 becomes 1080, and 1 or less becomes 2.
int MovieWriter::evenSide(int side) {
    return std::max(2, side & ~1);
}

// Every early return gives null and lets the half-built writer free what it holds. The order
// matters: streams and encoders must be complete before the header, and the header must precede
// the first packet.
std::unique_ptr<MovieWriter> MovieWriter::open(const std::filesystem::path &path, Options o,
                                               std::string *error) {
    if (!LazyLibrary::ensure(LazyLibrary::Group::video, error))
        return nullptr;
    // The encoders' statistics and notes would fill the terminal of every run.
    av_log_set_level(AV_LOG_ERROR);
    std::unique_ptr<MovieWriter> w(new MovieWriter);
    Impl &m = *w->d;
    // The rate as a reduced fraction, 1 to 240 frames a second.
    int fpsNum = 0, fpsDen = 0;
    // 30000/1001 stays as it is, and 60/2 becomes 30/1. Below, 500/1 is cut to 240/1 and 1/2 is
    // raised to 1/1. The comparison is made in 64 bits because 240 times a large denominator
    // overflows an int.
    av_reduce(&fpsNum, &fpsDen, std::max(1, o.fps), std::max(1, o.fpsBase), 1 << 30);
    if (fpsNum > 240 * std::int64_t(fpsDen))
        fpsNum = 240, fpsDen = 1;
    if (fpsNum < fpsDen)
        fpsNum = 1, fpsDen = 1;
    m.codec = o.codec;
    const bool prores = o.codec == Codec::prores4444;
    const int width = prores ? o.width : evenSide(o.width);
    const int height = prores ? o.height : evenSide(o.height);
    // The caller's own sides are tested against the lower bound, since evenSide has already turned
    // a zero or negative one into 2.
    if (o.width < 1 || o.height < 1 || width > 16384 || height > 16384) {
        movieWriterFail(error, "no movie can have that size");
        return nullptr;
    }
    const char *muxer = movieMuxerName(o.container);
    int r = avformat_alloc_output_context2(&m.format, nullptr, muxer, path.c_str());
    if (r < 0 || !m.format) {
        movieWriterFail(error, std::string("the ") + muxer +
                                   " muxer is missing: " + movieWriterAvError(r));
        return nullptr;
    }
    const AVCodec *encoder = nullptr;
    // FFmpeg has more than one ProRes encoder, so this one is asked for by name; the profile set
    // below is its option. For H.264, libx264 comes first because the preset and crf are its
    // options.
    if (prores) {
        encoder = avcodec_find_encoder_by_name("prores_ks");
    } else {
        encoder = avcodec_find_encoder_by_name("libx264");
        if (!encoder)
            encoder = avcodec_find_encoder(AV_CODEC_ID_H264);
    }
    const std::string codecName = prores ? "ProRes 4444" : "H.264";
    if (!encoder) {
        movieWriterFail(error, "no " + codecName + " encoder is installed");
        return nullptr;
    }
    m.videoStream = avformat_new_stream(m.format, nullptr);
    m.video = avcodec_alloc_context3(encoder);
    m.packet = av_packet_alloc();
    m.videoFrame = av_frame_alloc();
    m.sourceFrame = av_frame_alloc();
    if (!m.videoStream || !m.video || !m.packet || !m.videoFrame || !m.sourceFrame) {
        movieWriterFail(error, "no memory for the encoder");
        return nullptr;
    }
    // The ProRes format has full-resolution colour planes and an alpha plane, which is why its
    // sides need not be even.
    const AVPixelFormat pixelFormat = prores ? AV_PIX_FMT_YUVA444P10LE : AV_PIX_FMT_YUV420P;
    m.frameDuration = AVRational{fpsDen, fpsNum};
    m.video->width = width;
    m.video->height = height;
    m.video->pix_fmt = pixelFormat;
    m.video->time_base = m.frameDuration;
    m.video->framerate = AVRational{fpsNum, fpsDen};
    // The same colour description tags the encoder and the frames and sets up the converter, so
    // the labels in the movie match how its pixels were made.
    m.colour = MovieColor::forOutput(height);
    m.colour.tag(m.video);
    // As many encoder threads as the encoder finds processors for (its own rule). libavcodec's
    // default is one, and a single thread cannot encode a 1080p screen at 30 fps on a busy
    // machine: frames waited for it and were dropped.
    m.video->thread_count = 0;
    // Such containers keep the codec's parameter sets in their header instead of in the packets.
    // The flag has to be set before the encoder is opened.
    if (m.format->oformat->flags & AVFMT_GLOBALHEADER)
        m.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (prores) {
        av_opt_set(m.video->priv_data, "profile", "4444", 0);
    } else {
        // At most two seconds between key frames, which bounds how far a seek must decode: 30 fps
        // gives 60, and 30000/1001 gives 59.
        m.video->gop_size = std::max(1, int(2 * std::int64_t(fpsNum) / fpsDen));
        // Without B-frames the packets leave the encoder in the order they are shown.
        m.video->max_b_frames = 0;
        av_opt_set(m.video->priv_data, "preset", o.preset.c_str(), 0);
        av_opt_set(m.video->priv_data, "crf", std::to_string(o.crf).c_str(), 0);
    }
    if ((r = avcodec_open2(m.video, encoder, nullptr)) < 0) {
        movieWriterFail(error,
                        "cannot open the " + codecName + " encoder: " + movieWriterAvError(r));
        return nullptr;
    }
    // Copied only after opening, because the encoder fills in its extradata there and the muxer
    // needs it for the header.
    avcodec_parameters_from_context(m.videoStream->codecpar, m.video);
    m.videoStream->time_base = m.video->time_base;
    m.videoStream->avg_frame_rate = AVRational{fpsNum, fpsDen};
    m.videoFrame->format = pixelFormat;
    m.videoFrame->width = width;
    m.videoFrame->height = height;
    m.colour.tag(m.videoFrame);
    // The buffer's size follows from the format, width and height, so they are set first.
    if (av_frame_get_buffer(m.videoFrame, 0) < 0) {
        movieWriterFail(error, "no memory for a picture");
        return nullptr;
    }

    if (o.audio) {
        const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        m.channels = std::clamp(o.channels, 1, 2);
        m.audioStream = aac ? avformat_new_stream(m.format, nullptr) : nullptr;
        m.audio = aac ? avcodec_alloc_context3(aac) : nullptr;
        m.audioFrame = av_frame_alloc();
        if (!m.audioStream || !m.audio || !m.audioFrame) {
            movieWriterFail(error, "no AAC encoder is installed");
            return nullptr;
        }
        m.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
        m.audio->sample_rate = o.sampleRate;
        av_channel_layout_default(&m.audio->ch_layout, m.channels);
        m.audio->bit_rate = 128000;
        // One tick is one sample, so the running sample count serves directly as the pts.
        m.audio->time_base = AVRational{1, o.sampleRate};
        if (m.format->oformat->flags & AVFMT_GLOBALHEADER)
            m.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((r = avcodec_open2(m.audio, aac, nullptr)) < 0) {
            movieWriterFail(error, "cannot open the AAC encoder: " + movieWriterAvError(r));
            return nullptr;
        }
        avcodec_parameters_from_context(m.audioStream->codecpar, m.audio);
        m.audioStream->time_base = m.audio->time_base;
        m.audioFrame->format = AV_SAMPLE_FMT_FLTP;
        m.audioFrame->sample_rate = o.sampleRate;
        av_channel_layout_copy(&m.audioFrame->ch_layout, &m.audio->ch_layout);
        // The frame size is known once the encoder is open; 0 means it takes any size, and 1024 is
        // used then. This count is also the piece size into which writeAudio cuts the sound.
        m.audioFrame->nb_samples = m.audio->frame_size > 0 ? m.audio->frame_size : 1024;
        if (av_frame_get_buffer(m.audioFrame, 0) < 0) {
            movieWriterFail(error, "no memory for sound");
            return nullptr;
        }
    }

    // The file is created or truncated only here, so a missing encoder or a bad size leaves a file
    // already at `path` as it was.
    if ((r = avio_open(&m.format->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) {
        movieWriterFail(error, "cannot create " + path.string() + ": " + movieWriterAvError(r));
        return nullptr;
    }
    AVDictionary *muxerOptions = nullptr;
    if (*movieMuxerFlags(o.container))
        av_dict_set(&muxerOptions, "movflags", movieMuxerFlags(o.container), 0);
    // The call replaces the dictionary with the options it did not use, so it is freed on success
    // and failure alike.
    r = avformat_write_header(m.format, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (r < 0) {
        movieWriterFail(error, "cannot write the movie header: " + movieWriterAvError(r));
        return nullptr;
    }
    m.headerWritten = true;
    return w;
}

bool MovieWriter::writeFrame(const QImage &image, std::int64_t frameIndex, std::string *error) {
    std::lock_guard lock(d->mutex);
    return d->writePicture(image, frameIndex, error);
}

bool MovieWriter::writeFrame(const QImage &image, Time time, std::string *error) {
    // AVRational holds ints, so a larger scale would not fit the cast below.
    if (time.scale <= 0 || time.scale > INT_MAX)
        return movieWriterFail(error, "a presentation time needs a positive scale");
    std::lock_guard lock(d->mutex);
    // Rounds to the nearest frame, halves away from zero. At 30 fps with a scale of 1000, 40 is
    // 1.2 frames and lands on 1, while 50 is 1.5 frames and lands on 2.
    const std::int64_t pts = av_rescale_q_rnd(time.value, AVRational{1, int(time.scale)},
                                              d->frameDuration, AV_ROUND_NEAR_INF);
    return d->writePicture(image, pts, error);
}

// True when a picture can be encoded without conversion. Matrix and range are compared because
// they decide which colours the stored numbers stand for; with others the picture would be shown
// in wrong colours.
bool MovieWriter::takesDirectly(const AVFrame *picture) const {
    if (!picture || picture->format != d->video->pix_fmt || picture->width != d->video->width ||
        picture->height != d->video->height || !picture->data[0])
        return false;
    const MovieColor colour = MovieColor::of(picture);
    return colour.matrix == d->colour.matrix && colour.range == d->colour.range;
}

bool MovieWriter::writeFrame(const AVFrame *picture, Time time, std::string *error) {
    if (time.scale <= 0 || time.scale > INT_MAX)
        return movieWriterFail(error, "a presentation time needs a positive scale");
    if (!takesDirectly(picture))
        return movieWriterFail(error, "the picture is not in the movie's own form");
    std::lock_guard lock(d->mutex);
    if (d->finished)
        return movieWriterFail(error, "the movie is already finished");
    const std::int64_t pts = av_rescale_q_rnd(time.value, AVRational{1, int(time.scale)},
                                              d->frameDuration, AV_ROUND_NEAR_INF);
    // A picture that rounds to a frame already taken, or an earlier one, is dropped: false comes
    // back with `error` untouched, unlike a real failure.
    if (pts <= d->lastIndex)
        return false;
    // The clone shares the pixels but has its own fields, so setting the pts, type and colour
    // leaves the caller's picture alone.
    AVFrame *ref = av_frame_clone(picture);
    if (!ref)
        return movieWriterFail(error, "no memory for a picture");
    ref->pts = pts;
    // The decoder's picture types would make the encoder copy the source's key frames.
    ref->pict_type = AV_PICTURE_TYPE_NONE;
    d->colour.tag(ref);
    const bool ok = d->encode(d->video, d->videoStream, ref, error);
    av_frame_free(&ref);
    if (!ok)
        return false;
    // Moved on only after success, so a failed picture does not use up its index.
    d->lastIndex = pts;
    ++d->frames;
    return true;
}

// The caller must hold the mutex; it is not recursive, so locking again here would hang.
bool MovieWriter::Impl::writePicture(const QImage &image, std::int64_t pts, std::string *error) {
    if (finished)
        return movieWriterFail(error, "the movie is already finished");
    if (pts <= lastIndex)
        return false;
    if (image.isNull())
        return movieWriterFail(error, "no picture");
    const QImage source = movieWriterSource(image, codec);
    if (source.isNull())
        return movieWriterFail(error, "cannot convert the picture");
    // Kept between pictures of the same size. After a failed build `scaler` is null, so the next
    // picture tries again.
    if (!scaler || scalerWidth != source.width() || scalerHeight != source.height()) {
        sws_freeContext(scaler);
        scaler = movieWriterScaler(source.width(), source.height(), video->width, video->height,
                                   video->pix_fmt, colour);
        scalerWidth = source.width();
        scalerHeight = source.height();
        if (!scaler)
            return movieWriterFail(error, "cannot convert the picture");
    }
    // The encoder may still be reading the previous picture from this frame's buffer.
    if (av_frame_make_writable(videoFrame) < 0)
        return movieWriterFail(error, "no memory for a picture");
    // The picture is lent to the converter as a frame whose buffer frees nothing (a frame
    // without a buffer would be copied first); the converter lets it go before it returns.
    AVFrame *in = sourceFrame;
    in->format = AV_PIX_FMT_BGRA;
    in->width = source.width();
    in->height = source.height();
    // constBits is used because bits() would make a deep copy of an image whose pixels are shared.
    in->data[0] = const_cast<std::uint8_t *>(source.constBits());
    in->linesize[0] = int(source.bytesPerLine());
    in->buf[0] = av_buffer_create(in->data[0], std::size_t(source.sizeInBytes()),
                                  movieWriterKeepPixels, nullptr, AV_BUFFER_FLAG_READONLY);
    const int converted = in->buf[0] ? sws_scale_frame(scaler, videoFrame, in) : -1;
    // Drops the borrowed pixels before `source` goes out of scope and clears the frame's fields,
    // which is why they are filled in anew for each picture.
    av_frame_unref(in);
    if (converted < 0)
        return movieWriterFail(error, "cannot convert the picture");
    videoFrame->pts = pts;
    if (!encode(video, videoStream, videoFrame, error))
        return false;
    lastIndex = pts;
    ++frames;
    return true;
}

// `frames` counts samples per channel. With 1024-sample frames, 1500 stereo ones add 3000 floats:
// 2048 are encoded and 952 wait for the next call.
bool MovieWriter::writeAudio(const float *samples, int frames, std::string *error) {
    std::lock_guard lock(d->mutex);
    if (d->finished)
        return movieWriterFail(error, "the movie is already finished");
    if (!d->audio)
        return movieWriterFail(error, "the movie has no sound track");
    if (frames <= 0)
        return true;
    const int ch = d->channels;
    const int frameSize = d->audioFrame->nb_samples;
    d->pendingAudio.insert(d->pendingAudio.end(), samples, samples + std::size_t(frames) * ch);
    std::size_t at = 0;
    const std::size_t step = std::size_t(frameSize) * ch;
    while (d->pendingAudio.size() - at >= step) {
        if (!d->encodeAudioFrame(d->pendingAudio.data() + at, frameSize, error))
            return false;
        at += step;
    }
    // Removed once after the loop, so the remainder is moved a single time however many frames
    // were encoded.
    d->pendingAudio.erase(d->pendingAudio.begin(), d->pendingAudio.begin() + std::ptrdiff_t(at));
    return true;
}

bool MovieWriter::finish(std::string *error) {
    std::lock_guard lock(d->mutex);
    if (d->finished)
        return movieWriterFail(error, "the movie is already finished");
    // Set before flushing, because a flushed encoder takes no more frames. A failed finish
    // therefore cannot be repeated, and later writes are refused.
    d->finished = true;
    if (!d->encode(d->video, d->videoStream, nullptr, error))
        return false;
    if (d->audio) {
        // The last partial frame is padded with silence: not every encoder takes a short one.
        const std::size_t step = std::size_t(d->audioFrame->nb_samples) * d->channels;
        if (!d->pendingAudio.empty()) {
            // 952 waiting floats grow to 2048, so the track ends with 548 silent samples per
            // channel.
            d->pendingAudio.resize(step, 0.0f);
            if (!d->encodeAudioFrame(d->pendingAudio.data(), d->audioFrame->nb_samples, error))
                return false;
        }
        if (!d->encode(d->audio, d->audioStream, nullptr, error))
            return false;
    }
    // Comes after both flushes, as no packet may follow the trailer.
    int r = av_write_trailer(d->format);
    if (r < 0)
        return movieWriterFail(error, "cannot finish the movie: " + movieWriterAvError(r));
    // Closed here rather than left to the destructor, so that an error in writing the last
    // buffered bytes reaches the caller.
    r = avio_closep(&d->format->pb);
    if (r < 0)
        return movieWriterFail(error, "cannot close the movie: " + movieWriterAvError(r));
    return true;
}

int MovieWriter::width() const {
    return d->video->width;
}
int MovieWriter::height() const {
    return d->video->height;
}
std::int64_t MovieWriter::framesWritten() const {
    // Another thread may be encoding and raising the count.
    std::lock_guard lock(d->mutex);
    return d->frames;
}

} // namespace pictavo
