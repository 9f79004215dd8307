/*
 * Turns the edited timeline into an audio mix, either muxed into a finished picture file or
 * measured for levels, and scales single frames to the export size. Muxing and measuring both
 * build the mix with addAudioTracks, so a report describes the same pieces, gains and fades the
 * movie gets. outputTime converts source times into times after trims and cuts, and audioDuration
 * gives the length that analysis measures against. Muxing reports trouble by throwing Fail, while
 * analysis returns either a JSON report or a message. analyzeAudio runs the same analysis in the
 * background and delivers its result on the main thread.
 */
#include "video/export/VideoCanvasExport.h"

#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "video/export/VideoCanvasBake.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo {

// The image is stretched to exactly width × height, so a different aspect ratio is distorted
// rather than letterboxed. A null image gives a plain black frame; nullopt means a side outside 1
// … maxSide or a failed allocation.
std::optional<QImage> VideoCanvasExport::pixelBuffer(const QImage &image, int width, int height) {
    if (width < 1 || height < 1 || width > maxSide || height > maxSide)
        return std::nullopt;
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull())
        return std::nullopt;
    // QImage leaves new pixels uninitialised, and transparent parts of the picture must blend over
    // something, so the black goes in first.
    out.fill(Qt::black);
    if (!image.isNull()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, width, height), image);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// The mix

namespace {

// Pieces of the base and clips this short are left out: they would only click.
constexpr double shortestBasePiece = 0.01;
constexpr double shortestClip = 0.02;
constexpr double shortestFade = 0.01;
// In output seconds: a ramp whose two ends fall closer together than this is dropped.
constexpr double shortestRamp = 0.0001;

// An envelope point the mix can use: a time and a gain, both numbers (a NaN gain would
// silence the whole track, or fill the movie with noise).
bool hasTwoElements(const std::vector<double> &point) {
    return point.size() == 2 && std::isfinite(point[0]) && std::isfinite(point[1]);
}

// What the user is told of an input of the mix whose sound cannot be read.
QString cannotReadSound(const std::filesystem::path &file) {
    return LE(QString::fromUtf8("音声を読み込めませんでした: %@"),
              QString::fromStdString(file.filename().string()));
}

} // namespace

// Maps a source time to its place in the output by subtracting whatever was cut before it. With
// trimIn 2, trimOut 10 and a cut 4 … 6, s = 8 gives 6 - 2 = 4, while s = 5 gives 3 - 1 = 2, the
// cut point itself. Times outside the trim clamp to its ends. Each range is subtracted on its own,
// so the ranges must not overlap; their order does not matter.
double VideoCanvasExport::outputTime(const TrackTimeline &t, double s) {
    const double clamped = std::min(t.trimOut, std::max(t.trimIn, s));
    double o = clamped - t.trimIn;
    for (const auto &[g, e] : t.removedRanges) {
        const double g1 = std::max(t.trimIn, g), e1 = std::min(t.trimOut, e);
        // A range lying wholly outside the trim comes out empty or reversed here and must not
        // change the sum.
        if (e1 <= g1)
            continue;
        if (clamped >= e1)
            o -= e1 - g1;
        else if (clamped > g1)
            o -= clamped - g1;
    }
    return std::max(0.0, o);
}

double VideoCanvasExport::audioDuration(const TrackTimeline &t) {
    const double tail = std::max(t.tailExtension, 0.0);
    // With the base hidden only the tail counts, held to at least 0.01 s so that the length is
    // never zero.
    if (t.baseHidden)
        return std::max(tail, 0.01);
    return removedranges::keptLength(t.trimIn, t.trimOut, t.removedRanges) + tail;
}

// Fills the mixer and returns the gains and ramps that go with its track indices, so the result is
// only meaningful together with that same mixer. Pieces are laid out from trimIn but ramps go
// through outputTime, which counts from timeline.trimIn: the two must be equal for the envelope to
// line up with the sound.
std::vector<AudioMixer::InputParameters>
VideoCanvasExport::addAudioTracks(AudioMixer &to, const BaseSound &source, double trimIn,
                                  double dur, const std::vector<AudioClip> &audioClips) {
    std::vector<AudioMixer::InputParameters> parameters;
    const TrackTimeline &t = source.timeline;
    const int base =
        source.isGIF || source.isBlank || source.baseMuted ? -1 : to.addTrack(source.path);
    if (base >= 0) {
        std::vector<removedranges::Range> ranges;
        for (const auto &r : t.removedRanges)
            if (trimIn < r.second && r.first < t.trimOut)
                ranges.push_back(r);
        std::sort(ranges.begin(), ranges.end());
        // cursor is the source time handled so far and at the output time where the next piece
        // lands. For 0 … 10 with cuts 2 … 3 and 2.5 … 5, the pieces are 0 … 2 at 0 and 5 … 10 at
        // 2.
        double cursor = trimIn, at = 0;
        for (const auto &[start, end] : ranges) {
            const double piece = std::max(cursor, start) - cursor;
            if (piece > shortestBasePiece) {
                to.insert(base, {cursor, piece, at});
                at += piece;
            }
            // Taking the larger end keeps a cut nested in an earlier one from moving the cursor
            // back and repeating removed sound.
            cursor = std::max(cursor, end);
        }
        const double rest = t.trimOut - cursor;
        if (rest > shortestBasePiece)
            to.insert(base, {cursor, rest, at});

        const auto &points = source.volume.points;
        if (points.size() < 2) {
            // Without at least two points there is nothing to ramp between, so the flat base
            // volume applies; a volume of exactly 1 adds no entry.
            if (source.volume.baseVolume != 1)
                parameters.push_back({base, source.volume.baseVolume, {}});
        } else {
            // The first point's gain also serves as the track's base gain, with 1 standing in when
            // that point is unusable.
            AudioMixer::InputParameters p{base, hasTwoElements(points[0]) ? points[0][1] : 1, {}};
            for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                const auto &a = points[i], &b = points[i + 1];
                if (!hasTwoElements(a) || !hasTwoElements(b))
                    continue;
                const double o0 = outputTime(t, a[0]), o1 = outputTime(t, b[0]);
                // Two points inside the same cut map to one output time, which leaves no length to
                // ramp over. A segment spanning a cut is kept, shortened, with its end gains
                // unchanged.
                if (o1 - o0 > shortestRamp)
                    p.ramps.push_back({o0, o1 - o0, a[1], b[1]});
            }
            parameters.push_back(std::move(p));
        }
    }

    for (const AudioClip &clip : audioClips) {
        const int track = to.addTrack(clip.path.toStdString());
        if (track < 0)
            continue;
        // A clip starting before zero loses its head. With start -1.5, duration 4 and srcIn 3, it
        // is placed at 0, reads from 4.5 and lasts at most 2.5 s.
        const double b = std::max(0.0, clip.start);
        const double lead = clip.start < 0 ? -clip.start : 0;
        const double len = std::min(dur - b, clip.duration - lead);
        // The length is negative for a clip starting past the end of the output. Written as a
        // negation, the test turns away a NaN length too.
        if (!(len > shortestClip))
            continue;
        to.insert(track, {clip.srcIn + lead, len, b});
        AudioMixer::InputParameters p{track, clip.volume, {}};
        // Linear, and not shortened when the two overlap.
        if (clip.fadeIn > shortestFade)
            p.ramps.push_back({b, clip.fadeIn, 0, clip.volume});
        if (clip.fadeOut > shortestFade)
            p.ramps.push_back({b + len - clip.fadeOut, clip.fadeOut, clip.volume, 0});
        parameters.push_back(std::move(p));
    }
    return parameters;
}

// Returns normally only when the mixer reports no error. Otherwise it logs the text and throws
// Fail carrying both the diagnostic and a localized message.
void VideoCanvasExport::muxAudio(const std::filesystem::path &video,
                                 const std::filesystem::path &into, const BaseSound &source,
                                 double trimIn, double dur,
                                 const std::vector<AudioClip> &audioClips,
                                 MovieContainer container) {
    AudioMixer mixer;
    const auto parameters = addAudioTracks(mixer, source, trimIn, dur, audioClips);
    const auto error = mixer.mux(video, into, parameters, dur, container);
    if (!error)
        return;
    DebugLog::log("VideoCanvasExport: muxAudio: " + error->text);
    // The most specific cause is tested first, so a file that cannot be read is named to the user
    // instead of being covered by a general message.
    if (!error->unreadable.empty())
        throw Fail("muxAudio: " + error->text, cannotReadSound(error->unreadable));
    if (error->setup)
        throw Fail("muxAudio: " + error->text, LE(QStringLiteral("音声合成の初期化に失敗")));
    throw Fail("muxAudio: " + error->text, LE(QStringLiteral("動画の書き出しに失敗しました")));
}

// ---------------------------------------------------------------------------------------------
// Measuring the mix

namespace {

double roundTo(double v, double scale) {
    return std::round(v * scale) / scale; // halves away from zero
}

double decibels(double level) {
    // Silence has no finite logarithm, so -120 stands for it. It is not a floor: a level of 1e-7
    // still gives -140. A level of 0.5 gives -6.
    return level > 0 ? roundTo(20 * std::log10(level), 10) : -120;
}

// Per thread, as the measuring itself runs: see samplesMeasuredOnThisThread.
thread_local std::uint64_t samplesMeasuredHere = 0;

} // namespace

// A running total that measure adds to, counting the samples of every channel rather than frames.
std::uint64_t VideoCanvasExport::samplesMeasuredOnThisThread() {
    return samplesMeasuredHere;
}

// Reads the mix to its end in blocks, so memory use does not grow with its length. start is the
// output time of the reader's first sample and only shifts peakAt. Returns nullopt when nothing
// was read, which also keeps the divisions by count valid.
std::optional<nlohmann::ordered_json> VideoCanvasExport::measure(AudioMixer::Reader &mix,
                                                                 double start) {
    constexpr std::size_t block = 16384;
    std::vector<float> samples(block * AudioMixer::channels);
    double peak = 0, sumSquares = 0;
    std::uint64_t peakIndex = 0, clipped = 0, count = 0;
    while (const std::size_t frames = mix.read(samples.data(), block)) {
        const std::size_t n = frames * AudioMixer::channels;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = std::fabs(samples[i]);
            // The strict comparison keeps the earliest of several equal peaks.
            if (a > peak) {
                peak = a;
                peakIndex = count + i;
            }
            clipped += a >= 0.99;
            sumSquares += a * a;
        }
        count += n;
        samplesMeasuredHere += n;
    }
    if (count == 0)
        return std::nullopt;
    const double rms = std::sqrt(sumSquares / double(count));
    nlohmann::ordered_json m;
    m["peak"] = peak;
    m["peakDb"] = decibels(peak);
    // Samples are interleaved, so halving the index turns it into a frame number for two channels:
    // indices 96000 and 96001 both give frame 48000.
    m["peakAt"] = double(peakIndex / 2) / AudioMixer::sampleRate + start;
    m["rms"] = rms;
    m["rmsDb"] = decibels(rms);
    m["clipPercent"] = roundTo(double(clipped) / double(count) * 100, 100);
    // 0.891 is the linear level of -1 dB, so a peak of 1.25 gives 0.713. A silent mix gets no such
    // key, as no gain could raise it.
    if (peak > 0)
        m["gainToPeakMinus1dB"] = roundTo(0.891 / peak, 1000);
    if (peak >= 1)
        m["note"] = "the mix exceeds full scale and will distort in the export — scale the master "
                    "(setMasterVolume) or clip volumes (setClipAudio/setAudioClip) by "
                    "gainToPeakMinus1dB";
    else if (clipped >= 1)
        m["note"] = "peaks touch full scale (>= -0.1 dBFS) without exceeding it — AAC encoding "
                    "can still overshoot slightly; scale by gainToPeakMinus1dB for 1 dB of "
                    "headroom";
    return m;
}

VideoCanvasExport::Analysis
VideoCanvasExport::analyzeAudioNow(const BaseSound &track, const std::vector<AudioClip> &audioClips,
                                   double from, double to) {
    const double duration = audioDuration(track.timeline);
    // A negative `to` means up to the end. For a 12 s output, from 3 and to -1 measure 3 … 12, and
    // a `to` of 20 is cut back to 12.
    const double end = to < 0 ? duration : std::min(to, duration);
    const double start = std::max(from, 0.0);
    if (!(end - start > 0.05))
        return {std::nullopt,
                "range is empty (output duration " + VideoCanvasBake::decimal(duration) + "s)"};
    AudioMixer mixer;
    const auto parameters =
        addAudioTracks(mixer, track, track.timeline.trimIn, duration, audioClips);
    // A source that cannot be read is a failure to say, never measured as silence (the mixer
    // logged why).
    const auto unreadable = [](const AudioMixer::Unreadable &u) {
        return Analysis{std::nullopt, cannotReadSound(u.file).toStdString()};
    };
    // Checked before the track count, so that a failed source is not taken for an edit without
    // sound.
    if (!mixer.unreadable().empty())
        return unreadable(mixer.unreadable().front());
    nlohmann::ordered_json report;
    report["ok"] = true;
    report["from"] = start;
    report["to"] = end;
    report["sources"] = mixer.trackCount();
    // An edit without any sound source is a valid result, reported as silent with zero levels and
    // without the decibel keys.
    if (mixer.trackCount() == 0) {
        report["silent"] = true;
        report["peak"] = 0;
        report["rms"] = 0;
        report["clipPercent"] = 0;
        return {report, {}};
    }
    const auto mix = mixer.read(parameters, start, end);
    // Asked again of the reader, since opening the mix for reading can turn up a source that
    // adding the tracks did not.
    if (!mix->unreadable().empty())
        return unreadable(mix->unreadable().front());
    const auto measures = measure(*mix, start);
    if (!measures)
        return {std::nullopt, "no audio samples were read"};
    report.update(*measures);
    return {report, {}};
}

void VideoCanvasExport::analyzeAudio(BaseSound track, std::vector<AudioClip> audioClips,
                                     double from, double to,
                                     std::function<void(Analysis)> completion) {
    // The job owns its copies of the inputs, so the caller's may change or go away meanwhile. Both
    // lambdas are mutable because a const capture could not be moved onward.
    Dispatch::background([track = std::move(track), audioClips = std::move(audioClips), from, to,
                          completion = std::move(completion)]() mutable {
        Analysis result = analyzeAudioNow(track, audioClips, from, to);
        Dispatch::onMain([completion = std::move(completion),
                          result = std::move(result)]() mutable { completion(std::move(result)); });
    });
}

} // namespace pictavo
