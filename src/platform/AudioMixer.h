#pragma once

#include "platform/MovieContainer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// A composition of sound and its mix: tracks of segments (a stretch of one file's sound placed
// on the output timeline), each track shaped by its own gain automation, all summed at 48 kHz
// stereo float without clamping. Built on one thread; a built mixer is only read afterwards,
// so it may be handed to a worker for the mix.
class AudioMixer {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    // A piece of a track: `duration` seconds of the file from `sourceStart`, sounding from
    // output time `at`.
    struct Segment {
        double sourceStart = 0;
        double duration = 0;
        double at = 0;
    };

    // A straight line from `from` to `to` over `duration` seconds of output from `start`.
    struct Ramp {
        double start = 0;
        double duration = 0;
        double from = 0;
        double to = 0;
    };

    // The gain of one track: `volume` from time 0, then the ramps; after a ramp the gain holds
    // its end value until the next one starts. Tracks without parameters play at unity.
    struct InputParameters {
        int track = -1;
        double volume = 1;
        std::vector<Ramp> ramps;

        double gainAt(double t) const;
    };

    // An input that could not be read (gone, not a file, not permitted, damaged, its sound not
    // decodable), and why, for the diagnostic log.
    struct Unreadable {
        std::filesystem::path file;
        std::string reason;
    };

    // Adds an empty track that sounds `file`'s first audio stream. -1, nothing added, when the
    // file holds no audio stream (a movie without sound has nothing to be heard), or when it
    // cannot be read: that is a failure, listed in unreadable() and logged with its reason, and
    // not silence. The tracks added before and after stay.
    int addTrack(const std::filesystem::path &file);
    const std::vector<Unreadable> &unreadable() const { return unreadable_; }
    // Places a segment on a track. A bad track, a time that is not finite, a negative start or
    // place or a duration of 0 or less is ignored.
    void insert(int track, const Segment &segment);

    int trackCount() const { return int(tracks_.size()); }
    const std::filesystem::path &file(int track) const { return tracks_.at(track).file; }
    const std::vector<Segment> &segments(int track) const { return tracks_.at(track).segments; }
    bool hasSegments() const;

    // Pulls the mix of output time start … end (seconds; a start below 0 counts as 0) in
    // 48 kHz stereo frames. Each track has a decoder of its own; the reader does not refer to
    // the mixer after it was made.
    class Reader {
    public:
        ~Reader();
        Reader(const Reader &) = delete;
        Reader &operator=(const Reader &) = delete;
        // Up to `frames` interleaved stereo frames; fewer only at the end of the range.
        std::size_t read(float *out, std::size_t frames);
        std::int64_t framesLeft() const;
        // The tracks whose files could no longer be read when the reader was made (they were
        // when added): left out of the mix, which is then not the one asked for.
        const std::vector<Unreadable> &unreadable() const;

    private:
        friend class AudioMixer;
        Reader();
        struct Impl;
        std::unique_ptr<Impl> d;
    };
    std::unique_ptr<Reader> read(const std::vector<InputParameters> &parameters, double start,
                                 double end) const;

    // Why mux failed: `setup` when the output could not even be started (the input unreadable,
    // no video in it, no AAC encoder, the output not creatable), else an error while writing.
    struct MuxError {
        bool setup = false;
        std::string text;
        // The input whose sound could not be read, if that was it.
        std::filesystem::path unreadable = {};
    };
    // Writes `into` (a file of `container`, replaced atomically) from the picture of `video`,
    // copied packet for packet, and, when any track has a segment, the mix of 0 … duration
    // encoded to AAC at 48 kHz stereo. None on success. A track whose file can no longer be read
    // fails it before anything is written, rather than writing a movie with that sound missing.
    std::optional<MuxError> mux(const std::filesystem::path &video,
                                const std::filesystem::path &into,
                                const std::vector<InputParameters> &parameters, double duration,
                                MovieContainer container = MovieContainer::quickTime) const;

private:
    struct Track {
        std::filesystem::path file;
        std::vector<Segment> segments;
    };
    std::vector<Track> tracks_;
    std::vector<Unreadable> unreadable_;
};

} // namespace pictavo
