#pragma once

#include "platform/AudioMixer.h"
#include "video/export/VideoCanvasBake.h"
#include "video/export/VideoCanvasExportFail.h"
#include "video/model/AudioClip.h"
#include "video/playback/TrackTimeline.h"
#include "video/playback/VolumeEnvelope.h"

#include <QImage>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The export of an edited video's canvas to a movie: each rendered frame handed to the movie
// writers, and the movie's sound (the base video's own audio cut like the picture, plus the
// audio clips) mixed beside the written picture, and measured for the control server.
class VideoCanvasExport {
public:
    using Fail = VideoCanvasExportFail;

    // The edited video baked into a new H.264 movie with its mixed sound, or a looping GIF, in
    // the save folder (see VideoCanvasBake): the editor's and the control server's entry points.
    static VideoCanvasBake *render(VideoTrack &track, CanvasView &canvas, VideoBakeRequest request,
                                   VideoCanvasBake::Completion completion,
                                   VideoCanvasBake::Progress progress = {}) {
        return VideoCanvasBake::start(VideoCanvasBake::Kind::movie, track, canvas,
                                      std::move(request), std::move(completion),
                                      std::move(progress));
    }
    static VideoCanvasBake *renderGIF(VideoTrack &track, CanvasView &canvas,
                                      VideoBakeRequest request,
                                      VideoCanvasBake::Completion completion,
                                      VideoCanvasBake::Progress progress = {}) {
        return VideoCanvasBake::start(VideoCanvasBake::Kind::gif, track, canvas, std::move(request),
                                      std::move(completion), std::move(progress));
    }

    // Largest side of a frame handed to the writers.
    static constexpr int maxSide = 16384;

    // An opaque RGB32 image of exactly width × height: black, with `image` stretched over all of
    // it (its aspect not kept); what is transparent in it comes out black. The writers take it
    // as is. None for a side below 1 or above maxSide, or when no image can be allocated.
    static std::optional<QImage> pixelBuffer(const QImage &image, int width, int height);

    // What the mix reads of the base video: its file and kind, its cuts (trims, removed ranges,
    // tail, hidden base) and its volume.
    struct BaseSound {
        std::filesystem::path path;
        bool isGIF = false;
        bool isBlank = false;
        bool baseMuted = false;
        TrackTimeline timeline;
        VolumeEnvelope volume;
    };

    // The output time at which source time `s` of the base sounds: held to the trims, less the
    // removed time before it, at least 0.
    static double outputTime(const TrackTimeline &timeline, double s);
    // The length of the movie's sound: the tail alone (at least 0.01) under a hidden base, else
    // the kept length of the trims plus the tail.
    static double audioDuration(const TrackTimeline &timeline);

    // Puts the base's sound (unless it is a GIF, blank, muted or silent: cut by the removed
    // ranges into pieces longer than 0.01 s that close up) and then each clip (at max(start, 0)
    // for what is left of it within `dur`; left out at 0.02 s or less) into `to`. Returns the
    // gain of each track that needs one, base first: the envelope's ramps mapped through the
    // cuts (two points or more), else baseVolume when it is not 1; each placed clip's volume
    // with linear fades. A file without sound is skipped; one that cannot be read is left in
    // `to`'s unreadable(), which fails the mux and the measuring.
    static std::vector<AudioMixer::InputParameters>
    addAudioTracks(AudioMixer &to, const BaseSound &source, double trimIn, double dur,
                   const std::vector<AudioClip> &audioClips);

    // Writes `into`, a file of `container`, from the written picture at `video` (copied, not
    // encoded again) and the mix of 0 … dur. Throws Fail; the file at `video` is left to the
    // caller.
    static void muxAudio(const std::filesystem::path &video, const std::filesystem::path &into,
                         const BaseSound &source, double trimIn, double dur,
                         const std::vector<AudioClip> &audioClips,
                         MovieContainer container = MovieContainer::quickTime);

    // The mix report of output time from … to (to below 0: the end), measured on exactly the
    // mix the export writes: "ok", "from", "to", "sources", then either "silent" or "peak",
    // "peakDb", "peakAt", "rms", "rmsDb", "clipPercent", with "gainToPeakMinus1dB" and "note"
    // where they apply. Its failures are texts of the control protocol, but for a source whose
    // sound cannot be read: not silence, a failure in the user's language naming its file.
    struct Analysis {
        std::optional<nlohmann::ordered_json> report;
        std::string error; // set when there is no report
    };
    // Decodes and measures on the caller's thread (an hour of mix is some 345 million samples).
    static Analysis analyzeAudioNow(const BaseSound &track,
                                    const std::vector<AudioClip> &audioClips, double from,
                                    double to);
    // The same on a worker thread; `completion` runs on the main thread.
    static void analyzeAudio(BaseSound track, std::vector<AudioClip> audioClips, double from,
                             double to, std::function<void(Analysis)> completion);

    // The measures of the report ("peak" … "note") over the whole of `mix`, which starts at
    // output time `start`; none when it holds no sample.
    static std::optional<nlohmann::ordered_json> measure(AudioMixer::Reader &mix, double start);
    // How many samples `measure` has read on this thread so far: where an analysis did its work,
    // counted apart from how busy the machine is.
    static std::uint64_t samplesMeasuredOnThisThread();
};

} // namespace pictavo
