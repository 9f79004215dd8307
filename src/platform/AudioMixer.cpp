/*
 * Lays pieces of sound files on a common timeline, mixes them to interleaved stereo floats and
 * joins the result to an existing picture as a finished movie. Tracks and segments are collected
 * first, in seconds; AudioMixer::read then turns them into whole frames and opens a decoder per
 * used track, and Reader::read sums those block by block. The muxing step pulls from such a
 * Reader, encodes to AAC and copies the picture's packets unchanged. It writes to a temporary file
 * that replaces the target at the very end. Files whose sound cannot be read are remembered on the
 * way and make the mux fail rather than leave a silent gap.
 */
#include "platform/AudioMixer.h"

#include "platform/AudioReader.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo {

namespace {

// Rounds to the nearest frame. The argument must be finite, since llround has no defined result
// for NaN or infinity.
std::int64_t toFrames(double seconds) {
    return std::llround(seconds * AudioMixer::sampleRate);
}

// Needed beside the sign checks in insert: a NaN compares false with everything, so it would pass
// `< 0` and `<= 0`.
bool finite(const AudioMixer::Segment &s) {
    return std::isfinite(s.sourceStart) && std::isfinite(s.duration) && std::isfinite(s.at);
}

} // namespace

// Finds the gain at output time t by walking the ramps, which must be sorted by start. With volume
// 1 and one ramp from 1 to 0 starting at 2 and lasting 4, t = 1 gives 1, t = 3 gives 1 - 1/4 =
// 0.75, and t = 7 gives 0.
double AudioMixer::InputParameters::gainAt(double t) const {
    double gain = volume;
    for (const Ramp &r : ramps) {
        if (t < r.start)
            break;
        // A ramp of zero length skips this division and acts as a step straight to its end value.
        if (r.duration > 0 && t < r.start + r.duration)
            return r.from + (r.to - r.from) * (t - r.start) / r.duration;
        // A finished ramp's end value holds until the next ramp starts.
        gain = r.to;
    }
    return gain;
}

namespace {

// av_strerror writes a generic text even for a code it does not know, so the result is usable
// either way.
std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Why `file` gave no AudioReader: none when it opens and simply holds no audio stream.
std::optional<std::string> whyUnreadable(const std::filesystem::path &file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        return ec ? ec.message() : std::string("no such file");
    if (!std::filesystem::is_regular_file(status))
        return "not a regular file";
    // The FFmpeg calls below need these libraries, so a failure to provide them is itself the
    // reason returned.
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::video, &why))
        return why;
    AVFormatContext *format = nullptr;
    int r = avformat_open_input(&format, file.c_str(), nullptr, nullptr);
    // On failure avformat_open_input leaves no context behind, so there is nothing to close here.
    if (r < 0)
        return "cannot open it: " + avError(r);
    r = avformat_find_stream_info(format, nullptr);
    const bool sound =
        r >= 0 && av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    // Closed before the results are looked at, so each return below leaves nothing open.
    avformat_close_input(&format);
    if (r < 0)
        return "cannot read its streams: " + avError(r);
    // A file without sound is no error: addTrack gives it no track but does not list it as
    // unreadable, so a mux can still go ahead.
    if (!sound)
        return std::nullopt;
    return "its sound cannot be decoded";
}

AudioMixer::Unreadable logged(const std::filesystem::path &file, std::string reason) {
    DebugLog::log("AudioMixer: cannot read the sound of " + file.string() + ": " + reason);
    return {file, std::move(reason)};
}

} // namespace

// Opens the file just to test it and drops the reader again; AudioMixer::read opens its own.
// Returns the track's index, or -1 both for a file without sound and for an unreadable one. The
// caller may pass -1 on to insert, which ignores it.
int AudioMixer::addTrack(const std::filesystem::path &file) {
    if (!AudioReader::open(file)) {
        if (auto why = whyUnreadable(file))
            unreadable_.push_back(logged(file, std::move(*why)));
        return -1;
    }
    tracks_.push_back({file, {}});
    // The index stays valid as tracks are appended, and it is what InputParameters::track is
    // matched against.
    return int(tracks_.size()) - 1;
}

// A segment that fails a check is dropped without notice. Segments of one track may come in any
// order, since AudioMixer::read sorts them.
void AudioMixer::insert(int track, const Segment &segment) {
    if (track < 0 || track >= trackCount() || !finite(segment) || segment.sourceStart < 0 ||
        segment.at < 0 || segment.duration <= 0)
        return;
    tracks_[std::size_t(track)].segments.push_back(segment);
}

bool AudioMixer::hasSegments() const {
    return std::any_of(tracks_.begin(), tracks_.end(),
                       [](const Track &t) { return !t.segments.empty(); });
}

// ---------------------------------------------------------------------------------------------
// The mix

namespace mixing {

// Covers output frames out0 up to but not including out1; source0 is the source frame heard at
// out0.
struct FramedSegment {
    std::int64_t out0, out1, source0;
};

struct TrackState {
    std::unique_ptr<AudioReader> reader;
    std::vector<FramedSegment> segments;
    // None means unchanged gain, the same as a volume of 1.
    std::optional<AudioMixer::InputParameters> gain;
    std::int64_t readerNext = 0; // the source frame the reader hands out next
};

} // namespace mixing

// Position and end are output frames, with position never above end. The scratch buffer is kept
// between reads to avoid allocating for each block.
struct AudioMixer::Reader::Impl {
    std::vector<mixing::TrackState> tracks;
    std::vector<Unreadable> unreadable;
    std::int64_t position = 0, end = 0;
    std::vector<float> scratch;
};

AudioMixer::Reader::Reader() : d(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr cannot delete an incomplete type.
AudioMixer::Reader::~Reader() = default;

// Counts the requested range, not the sound in it: silence before, between and after segments is
// included.
std::int64_t AudioMixer::Reader::framesLeft() const {
    return std::max<std::int64_t>(0, d->end - d->position);
}

const std::vector<AudioMixer::Unreadable> &AudioMixer::Reader::unreadable() const {
    return d->unreadable;
}

// Builds an independent Reader with its own decoders, so several can run over one mixer. A track
// that cannot be opened is listed in the Reader's unreadable files and left out of the mix; the
// caller has to check that list.
std::unique_ptr<AudioMixer::Reader> AudioMixer::read(const std::vector<InputParameters> &parameters,
                                                     double start, double end) const {
    std::unique_ptr<Reader> r(new Reader);
    Reader::Impl &m = *r->d;
    // A start that is negative or not finite becomes 0. An end that is not finite, or lies before
    // the start, gives an empty range: at 48000 frames a second, start 2 and end 1 both become
    // 96000.
    m.position = toFrames(std::isfinite(start) ? std::max(start, 0.0) : 0.0);
    m.end = std::isfinite(end) ? std::max(m.position, toFrames(end)) : m.position;
    for (int t = 0; t < trackCount(); ++t) {
        const Track &track = tracks_[std::size_t(t)];
        if (track.segments.empty())
            continue;
        mixing::TrackState state;
        state.reader = AudioReader::open(track.file);
        if (!state.reader) {
            // The file may have changed since addTrack accepted it. No reason from whyUnreadable
            // means it now opens but has no audio stream.
            m.unreadable.push_back(logged(
                track.file, whyUnreadable(track.file).value_or("its sound is no longer there")));
            continue;
        }
        for (const Segment &s : track.segments) {
            const std::int64_t out0 = toFrames(s.at);
            // The end is rounded from the summed seconds, not from a rounded length, so touching
            // segments stay touching. At 10 frames a second, a segment at 0.14 lasting 0.14 covers
            // frames 1 to 3 and a next one at 0.28 starts at 3; a rounded length of 1 would end at
            // 2 and leave a gap.
            state.segments.push_back({out0, toFrames(s.at + s.duration), toFrames(s.sourceStart)});
        }
        std::sort(state.segments.begin(), state.segments.end(),
                  [](const mixing::FramedSegment &a, const mixing::FramedSegment &b) {
                      return a.out0 < b.out0;
                  });
        // If several entries name the same track, the last one wins.
        for (const InputParameters &p : parameters)
            if (p.track == t)
                state.gain = p;
        m.tracks.push_back(std::move(state));
    }
    return r;
}

// Adds every track's part of the next block into `out`, which must hold `frames` times `channels`
// floats. Returns fewer frames than asked only at the end of the range, and 0 once it is used up.
// The sum is not limited, so loud tracks together can pass 1.0.
std::size_t AudioMixer::Reader::read(float *out, std::size_t frames) {
    Impl &m = *d;
    const std::int64_t n = std::min<std::int64_t>(std::int64_t(frames), framesLeft());
    if (n <= 0)
        return 0;
    // Tracks are added on top of this, and whatever no segment covers stays silent.
    std::fill(out, out + n * channels, 0.0f);
    const std::int64_t from = m.position, to = m.position + n;
    for (mixing::TrackState &track : m.tracks) {
        const bool constantGain = !track.gain || track.gain->ramps.empty();
        const float constant = track.gain ? float(track.gain->volume) : 1.0f;
        for (const mixing::FramedSegment &s : track.segments) {
            // The part of the segment inside this block. For a block 1000 to 2024 and a segment
            // 1500 to 3000 with source0 200, it is 1500 to 2024, read from source frame 200 and
            // added 500 frames into `out`. The next block starts at 2024 and needs source frame
            // 724, just where the reader stands.
            const std::int64_t o0 = std::max(s.out0, from), o1 = std::min(s.out1, to);
            if (o1 <= o0)
                continue;
            const std::int64_t source = s.source0 + (o0 - s.out0);
            // Seeks only when the source does not simply run on, so a segment spread over many
            // blocks is decoded straight through.
            if (track.readerNext != source) {
                track.reader->seek(double(source) / sampleRate);
                track.readerNext = source;
            }
            const std::size_t want = std::size_t(o1 - o0);
            if (m.scratch.size() < want * channels)
                m.scratch.resize(want * channels);
            // May be short when the source ends early; the rest of the stretch stays silent.
            // Advancing by `got` instead of `want` keeps readerNext true to the decoder, so a
            // later block seeks again.
            const std::size_t got = track.reader->read(m.scratch.data(), want);
            track.readerNext += std::int64_t(got);
            float *dst = out + (o0 - from) * channels;
            const float *src = m.scratch.data();
            if (constantGain) {
                for (std::size_t k = 0; k < got * channels; ++k)
                    dst[k] += src[k] * constant;
            } else {
                for (std::size_t k = 0; k < got; ++k) {
                    // Ramps run on output time, not source time. Evaluating each frame keeps a
                    // fade smooth across block borders.
                    const float g =
                        float(track.gain->gainAt(double(o0 + std::int64_t(k)) / sampleRate));
                    dst[2 * k] += src[2 * k] * g;
                    dst[2 * k + 1] += src[2 * k + 1] * g;
                }
            }
        }
    }
    // Moves on by the whole block, including stretches where no track had sound.
    m.position = to;
    return std::size_t(n);
}

// ---------------------------------------------------------------------------------------------
// Muxing

namespace {

// Everything one mux holds; freed in any case.
struct MuxState {
    AVFormatContext *in = nullptr;
    AVFormatContext *out = nullptr;
    AVCodecContext *encoder = nullptr;
    AVPacket *packet = nullptr;      // the picture's
    AVPacket *soundPacket = nullptr; // the encoder's
    AVFrame *frame = nullptr;
    std::filesystem::path temp;
    // Set once the rename is done; until then the destructor deletes the temporary file, whichever
    // return is taken.
    bool keep = false;

    // Copes with a half-built state, since the FFmpeg free functions used here accept null
    // pointers. The output file is closed before its context goes, because avformat_free_context
    // does not close it.
    ~MuxState() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        av_packet_free(&soundPacket);
        avcodec_free_context(&encoder);
        if (out) {
            if (out->pb)
                avio_closep(&out->pb);
            avformat_free_context(out);
        }
        avformat_close_input(&in);
        if (!temp.empty() && !keep)
            ::unlink(temp.c_str());
    }
};

// A fresh file beside `into`, so the finished movie can be renamed over it. mkstemp makes it
// private to the user: it takes the mode of the movie it replaces, or the usual 0644.
std::filesystem::path tempBeside(const std::filesystem::path &into) {
    // The same folder means the same file system, which a rename needs. For film.mp4 the name is
    // .film.mp4. plus six random characters; isAtomicTemporaryName does not match that, so
    // removeLeftoverTemporaries leaves it alone.
    std::string pattern =
        (into.parent_path() / ("." + into.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen name into the pattern, so the string must be writable and
    // afterwards holds the real path.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return {};
    struct stat st {};
    ::fchmod(fd, ::stat(into.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    ::close(fd);
    return pattern;
}

// Flushes a written file to disk, so the rename never exposes a movie that is not all there.
bool flushToDisk(const std::filesystem::path &path) {
    // A new descriptor will do, because fsync works on the file, whoever wrote it. FFmpeg's own
    // buffer must have been written out first, so call this after avio_closep.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    // The close stands first so that it also happens when the sync failed.
    return ::close(fd) == 0 && ok;
}

} // namespace

// Returns none on success, otherwise the reason. `into` is not touched before the final rename, so
// any earlier failure leaves an old movie there as it was.
std::optional<AudioMixer::MuxError> AudioMixer::mux(const std::filesystem::path &video,
                                                    const std::filesystem::path &into,
                                                    const std::vector<InputParameters> &parameters,
                                                    double duration,
                                                    MovieContainer container) const {
    // The flag is true for failures up to and including the movie's header, and false for those
    // once packets are being written.
    const auto setup = [](std::string text) { return MuxError{true, std::move(text)}; };
    const auto failed = [](std::string text) { return MuxError{false, std::move(text)}; };
    const auto unreadable = [](const Unreadable &u) {
        return MuxError{true, "cannot read the sound of " + u.file.string() + ": " + u.reason,
                        u.file};
    };
    if (!unreadable_.empty())
        return unreadable(unreadable_.front());
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::video, &why))
        return setup(why);
    // Stays null without segments, and the movie then gets no audio stream at all.
    std::unique_ptr<Reader> mix;
    if (hasSegments()) {
        mix = read(parameters, 0, duration);
        if (!mix->unreadable().empty())
            return unreadable(mix->unreadable().front());
    }
    MuxState s;
    int r = avformat_open_input(&s.in, video.c_str(), nullptr, nullptr);
    if (r < 0 || (r = avformat_find_stream_info(s.in, nullptr)) < 0)
        return setup("cannot read the picture: " + avError(r));
    const int videoIndex = av_find_best_stream(s.in, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex < 0)
        return setup("the picture file holds no video");
    const AVStream *inVideo = s.in->streams[videoIndex];

    s.temp = tempBeside(into);
    if (s.temp.empty())
        return setup("cannot create a file beside " + into.string());
    // The muxer is named outright because the temporary file's random ending tells FFmpeg nothing
    // about the format.
    const char *muxer = movieMuxerName(container);
    if ((r = avformat_alloc_output_context2(&s.out, nullptr, muxer, s.temp.c_str())) < 0)
        return setup(std::string("no ") + muxer + " muxer: " + avError(r));
    AVStream *outVideo = avformat_new_stream(s.out, nullptr);
    if (!outVideo || avcodec_parameters_copy(outVideo->codecpar, inVideo->codecpar) < 0)
        return setup("cannot add the video stream");
    // The tag belongs to the input's container and may be invalid in the output; with zero the
    // muxer picks its own.
    outVideo->codecpar->codec_tag = 0;
    outVideo->time_base = inVideo->time_base;
    outVideo->avg_frame_rate = inVideo->avg_frame_rate;

    AVStream *outAudio = nullptr;
    if (mix) {
        const AVCodec *aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        s.encoder = aac ? avcodec_alloc_context3(aac) : nullptr;
        if (!s.encoder)
            return setup("no AAC encoder");
        // Planar floats: one buffer per channel, which is why pumpAudio takes the interleaved mix
        // apart.
        s.encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
        s.encoder->sample_rate = sampleRate;
        s.encoder->ch_layout = AV_CHANNEL_LAYOUT_STEREO;
        s.encoder->bit_rate = 192000;
        // One tick per sample, so a frame's pts is simply the count of frames before it.
        s.encoder->time_base = {1, sampleRate};
        // Must be set before avcodec_open2: such containers keep the codec's setup data in the
        // header, and it is copied from the opened encoder below.
        if (s.out->oformat->flags & AVFMT_GLOBALHEADER)
            s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((r = avcodec_open2(s.encoder, aac, nullptr)) < 0)
            return setup("cannot start the AAC encoder: " + avError(r));
        outAudio = avformat_new_stream(s.out, nullptr);
        if (!outAudio || avcodec_parameters_from_context(outAudio->codecpar, s.encoder) < 0)
            return setup("cannot add the audio stream");
        outAudio->time_base = {1, sampleRate};
        s.frame = av_frame_alloc();
        if (!s.frame)
            return setup("out of memory");
        s.frame->format = AV_SAMPLE_FMT_FLTP;
        s.frame->sample_rate = sampleRate;
        av_channel_layout_copy(&s.frame->ch_layout, &s.encoder->ch_layout);
        // A frame_size of 0 means the encoder takes blocks of any length.
        s.frame->nb_samples = s.encoder->frame_size > 0 ? s.encoder->frame_size : 1024;
        if (av_frame_get_buffer(s.frame, 0) < 0)
            return setup("out of memory");
    }
    s.packet = av_packet_alloc();
    s.soundPacket = av_packet_alloc();
    if (!s.packet || !s.soundPacket)
        return setup("out of memory");
    if ((r = avio_open(&s.out->pb, s.temp.c_str(), AVIO_FLAG_WRITE)) < 0)
        return setup("cannot open " + s.temp.string() + ": " + avError(r));
    AVDictionary *muxerOptions = nullptr;
    if (*movieMuxerFlags(container))
        av_dict_set(&muxerOptions, "movflags", movieMuxerFlags(container), 0);
    r = avformat_write_header(s.out, &muxerOptions);
    // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    av_dict_free(&muxerOptions);
    if (r < 0)
        return setup("cannot write the movie's header: " + avError(r));

    // The encoder's packets go straight to the file.
    const auto drain = [&]() -> int {
        for (;;) {
            const int e = avcodec_receive_packet(s.encoder, s.soundPacket);
            // Not errors: the encoder wants more input, or it has been flushed and is empty.
            if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
                return 0;
            if (e < 0)
                return e;
            // Writing the header may have changed the stream's time base, so the one set earlier
            // cannot be assumed.
            av_packet_rescale_ts(s.soundPacket, s.encoder->time_base, outAudio->time_base);
            s.soundPacket->stream_index = outAudio->index;
            // Takes over the packet's data and leaves it blank, ready for the next receive.
            const int w = av_interleaved_write_frame(s.out, s.soundPacket);
            if (w < 0)
                return w;
        }
    };
    std::vector<float> interleaved;
    std::int64_t audioPts = 0;
    bool audioDone = !mix;
    // Encodes the mix up to output time `until` (seconds); at the end of the mix, flushes.
    const auto pumpAudio = [&](double until) -> int {
        while (!audioDone && double(audioPts) / sampleRate < until) {
            const int size = s.frame->nb_samples;
            interleaved.resize(std::size_t(size) * channels);
            const std::size_t got = mix->read(interleaved.data(), std::size_t(size));
            // A null frame tells the encoder that the input is over, and drain collects the
            // packets it still held back. audioDone makes sure this happens once.
            if (got == 0) {
                audioDone = true;
                const int e = avcodec_send_frame(s.encoder, nullptr);
                return e < 0 ? e : drain();
            }
            // The encoder may still refer to the previous block's buffers, so they must not be
            // overwritten in place.
            if (int e = av_frame_make_writable(s.frame); e < 0)
                return e;
            // The last block may be short. A mix of 2500 frames in blocks of 1024 goes out as
            // 1024, 1024 and 452, with pts 0, 1024 and 2048.
            s.frame->nb_samples = int(got);
            auto *left = reinterpret_cast<float *>(s.frame->data[0]);
            auto *right = reinterpret_cast<float *>(s.frame->data[1]);
            for (std::size_t k = 0; k < got; ++k) {
                left[k] = interleaved[2 * k];
                right[k] = interleaved[2 * k + 1];
            }
            s.frame->pts = audioPts;
            audioPts += std::int64_t(got);
            int e = avcodec_send_frame(s.encoder, s.frame);
            // Restores the full length, which the next round takes as its block size.
            s.frame->nb_samples = size;
            if (e < 0 || (e = drain()) < 0)
                return e;
        }
        return 0;
    };

    // A picture's stamps need not begin at 0. This offset only steers how far the sound is pumped;
    // the packets' own stamps are not shifted by it.
    const double start = inVideo->start_time != AV_NOPTS_VALUE
                             ? double(inVideo->start_time) * av_q2d(inVideo->time_base)
                             : 0;
    while ((r = av_read_frame(s.in, s.packet)) >= 0) {
        // Any other stream of the input is dropped, including sound of its own.
        if (s.packet->stream_index != videoIndex) {
            av_packet_unref(s.packet);
            continue;
        }
        // Decoding stamps rise in file order, while display stamps can jump back and forth with
        // reordered frames.
        const std::int64_t stamp = s.packet->dts != AV_NOPTS_VALUE ? s.packet->dts : s.packet->pts;
        if (stamp != AV_NOPTS_VALUE) {
            // The sound runs a little ahead of the picture, so the muxer's queue stays short.
            if (int e = pumpAudio(double(stamp) * av_q2d(inVideo->time_base) - start + 0.5);
                e < 0) {
                av_packet_unref(s.packet);
                return failed("cannot encode the sound: " + avError(e));
            }
        }
        av_packet_rescale_ts(s.packet, inVideo->time_base, outVideo->time_base);
        s.packet->stream_index = outVideo->index;
        // The byte position refers to the input file and means nothing in the output.
        s.packet->pos = -1;
        // Takes over the packet even on failure, so no unref is needed here, unlike after a failed
        // pumpAudio.
        if ((r = av_interleaved_write_frame(s.out, s.packet)) < 0)
            return failed("cannot write the picture: " + avError(r));
    }
    // The loop ends on any negative code, and only the end of the file is a normal one.
    if (r != AVERROR_EOF)
        return failed("cannot read the picture: " + avError(r));
    // Encodes what is left of the mix, also past the last picture, and flushes the encoder.
    if (int e = pumpAudio(INFINITY); e < 0)
        return failed("cannot encode the sound: " + avError(e));
    if ((r = av_write_trailer(s.out)) < 0)
        return failed("cannot finish the movie: " + avError(r));
    // Closing can bring up a late write error, hence the check. It also nulls the pointer, so the
    // destructor does not close again. Trailer, close, flush and rename must keep this order.
    if ((r = avio_closep(&s.out->pb)) < 0)
        return failed("cannot finish the movie: " + avError(r));
    if (!flushToDisk(s.temp))
        return failed("cannot flush the movie to disk");
    std::error_code ec;
    std::filesystem::rename(s.temp, into, ec);
    if (ec)
        return failed("cannot move the movie into place: " + ec.message());
    s.keep = true;
    return std::nullopt;
}

} // namespace pictavo
