#pragma once

#include "core/TranscriptMapping.h"
#include "foundation/Error.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// Speech of an audio or movie file turned into timed caption segments, on this machine only.
// A namespace of operations without stored state: the shaping of a transcript (segments,
// confidence, pauses, SubRip text) and the pipeline from a file path to the finished output.
class Transcriber {
public:
    // A caption segment, or a pause (text empty, no confidence): t0, t1 (never below t0), the
    // UTF-8 text, and the lowest confidence of the pieces under it (3 decimals), the same record
    // the timeline mapping places.
    using Segment = TranscriptMapping::Seg;

    // One timed piece the recogniser delivered; its text keeps the spacing around it.
    struct Piece {
        double t0 = 0;
        double t1 = 0;
        std::string piece;
        std::optional<double> conf = std::nullopt;
    };

    struct Output {
        double duration = 0; // seconds analysed (the range's length with a range)
        std::string text;    // every recognised piece's text, in order, joined without separator
        std::vector<Segment> segments;            // source-file time
        std::string locale;                       // as the caller passed it
        std::vector<Segment> silences;            // pauses of 0.3 s or more, source-file time
        std::vector<TranscriptMapping::Run> runs; // every piece, source-file time
        double sourceDuration = 0;                // the whole file, 0.01; 0 when unreadable
        double analyzedT0 = 0;
        double analyzedT1 = 0; // 0.01
    };

    // A failure the pipeline itself detects; its message is what the caller shows.
    class Fail : public Error {
    public:
        explicit Fail(std::string m);
        std::string m;
    };

    // The recogniser behind the pipeline: a 16 kHz mono 16-bit WAV file in, its pieces in time
    // order out (times from 0 at the file's start). Throws Error when it cannot run.
    using Engine = std::function<std::vector<Piece>(const std::filesystem::path &wav,
                                                    const std::string &localeID)>;

    // --- shaping (pure; none of these fails: bad input gives empty results) ---

    // Groups pieces into segments of about maxChars user-perceived characters, breaking at
    // sentence ends, pauses, commas and natural word boundaries.
    static std::vector<Segment> makeSegments(const std::vector<Piece> &runs, int maxChars);
    // The character offset at which the next line of `text` should begin, if any.
    static std::optional<int> naturalBreakIndex(const QString &text, int maxChars);
    // Each segment gets the lowest confidence of the pieces overlapping it by more than 1 ms.
    static std::vector<Segment> attachConfidence(std::vector<Segment> segments,
                                                 const std::vector<Piece> &runs);
    // Pauses of at least minDuration seconds by energy (0.05 s windows, first channel).
    static std::vector<Segment> detectSilences(const std::filesystem::path &audio,
                                               double minDuration);
    // SubRip text of the segments.
    static std::string srt(const std::vector<Segment> &segments);
    // "HH:MM:SS,mmm" of a finite, non-negative time, from its rounded millisecond count.
    static std::string srtTime(double seconds);

    // --- the pipeline ---

    // The locale a transcription takes when the caller names none: the interface's own
    // (`interfaceLocale`, "en-US") when the recogniser has a model for it, else "ja-JP".
    static std::string defaultLocale(const std::string &interfaceLocale);

    // Blocking: callers run it on a worker. Throws Fail for the failures it detects and Error
    // for the engine's and the audio extraction's. `engine` defaults to the on-device recogniser.
    static Output transcribeImpl(const std::string &path, const std::string &localeID, int maxChars,
                                 const std::vector<std::string> &terms, std::optional<double> t0,
                                 std::optional<double> t1, const Engine &engine = {});
    // Runs transcribeImpl on a worker of the global thread pool and calls `done` there with the
    // output or the error's message.
    static void transcribe(const std::string &path, const std::string &localeID, int maxChars,
                           const std::vector<std::string> &terms, std::optional<double> t0,
                           std::optional<double> t1,
                           std::function<void(std::optional<Output>, std::string error)> done,
                           Engine engine = {});

    // The shortest decimal form of a double that reads back exactly, with ".0" for integers
    // (5 → "5.0", 12.25 → "12.25").
    static std::string number(double v);
};

} // namespace pictavo
