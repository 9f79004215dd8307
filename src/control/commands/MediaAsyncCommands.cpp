/*
 * Runs speech recognition, movie measurements and audio analysis, and turns their results into
 * JSON replies. start() picks the handler, which reads its arguments and whatever it needs from
 * the editor before the work begins. Transcription goes to Transcriber and movie analysis to the
 * global thread pool, and both return through Dispatch::onMain; audio analysis is left to the
 * editor itself. A transcript is reported either in source-file times or mapped through the clips
 * that play the file, and the subtitle file is written from the same segments.
 */
#include "control/commands/MediaAsyncCommands.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/OptionReaders.h"
#include "control/args/FailureReply.h"
#include "control/commands/CommandHost.h"
#include "control/commands/ReplyDecorations.h"
#include "core/TranscriptMapping.h"
#include "foundation/AppLanguage.h"
#include "foundation/Localization.h"
#include "media/VideoAnalysis.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cmath>
#include <filesystem>

namespace pictavo::MediaAsyncCommands {

namespace {

using json = nlohmann::json;
namespace A = OptionReaders;

// Rounds seconds to three decimals: 1.23456 becomes 1235 / 1000 = 1.235.
double millis(double v) {
    return std::round(v * 1000) / 1000;
}

// Makes two spellings of a path comparable by text alone: "/a/b/../c.mov" becomes "/a/c.mov". A
// relative path is resolved against the working directory, symbolic links are not followed, and if
// resolving fails the path is normalised as it was given.
std::string standardized(const std::string &path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return (ec ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

// The video objects of the editor's canvas that play the file at `path`, as timeline clips.
std::vector<TranscriptMapping::Clip> clipsOf(CommandEditor *editor, const std::string &path) {
    std::vector<TranscriptMapping::Clip> clips;
    // Without an editor there are no clips, which is no error in itself: a transcript in source
    // times does not need them.
    if (!editor)
        return clips;
    const std::string wanted = standardized(path);
    const auto &annotations = editor->canvas().document().annotations();
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation &a = annotations[i];
        // The cheap tests come first, so paths are normalised only for annotations that hold a
        // video with a source start of zero or more.
        if (a.videoObjectPath.isEmpty() || a.videoSrcIn < 0 ||
            standardized(a.videoObjectPath.toStdString()) != wanted)
            continue;
        // The clip carries the annotation's position in the list at this moment; later edits to
        // the document do not update it.
        clips.push_back({std::int64_t(i), a.videoSrcIn, a.videoSrcOut, a.animTIn});
    }
    return clips;
}

json segmentJson(const Transcriber::Segment &s) {
    json o{{"t0", s.t0}, {"t1", s.t1}, {"text", s.text}};
    // The key is left out when there is no confidence, so a reader can tell "unknown" from a
    // confidence of 0.
    if (s.conf)
        o["conf"] = *s.conf;
    return o;
}

// A timeline time pair rounded to the millisecond; the end at least a millisecond after the start.
std::pair<double, double> timelineSpan(double t0, double t1) {
    const double a = millis(t0);
    // Rounding can make a short span empty. For 2.0001 to 2.0004 both ends round to 2.0, and the
    // end is then lifted to 2.001.
    return {a, std::max(millis(t1), a + 0.001)};
}

// The request's arguments as plain values, so they can be copied into the callbacks that run after
// the recogniser has finished. An absent t0 or t1 stays distinct from 0.
struct TranscribeArgs {
    std::string path, locale, srtPath;
    int maxChars = 26;
    std::vector<std::string> terms;
    double lowConfidence = 0;
    std::optional<double> t0, t1;
    bool timelineTimes = false;
};

// Builds the whole reply from the recogniser's output. It can still turn into a failure: when
// timeline times are asked for without a clip, or when the subtitle file cannot be written.
json transcribeReply(const TranscribeArgs &args, const Transcriber::Output &out,
                     const std::vector<TranscriptMapping::Clip> &clips) {
    json reply{{"ok", true},
               {"duration", out.duration},
               {"locale", out.locale},
               {"text", out.text},
               {"sourceDuration", out.sourceDuration},
               {"timeBase", args.timelineTimes ? "timeline" : "source"},
               {"analyzedRange", {{"t0", out.analyzedT0}, {"t1", out.analyzedT1}}}};
    std::vector<Transcriber::Segment> forSubtitles;
    json segments = json::array(), silences = json::array();
    if (args.timelineTimes) {
        // Checked before anything is mapped or written, so this refusal leaves no subtitle file
        // behind.
        if (clips.empty())
            return failureReply(noClipsText);
        // Each result keeps its source segment's index and the clip's index, so a caller can trace
        // a timeline caption back to the speech and to the video object it came from.
        const auto mapped = TranscriptMapping::map(out.segments, out.runs, clips, 0.001);
        for (const TranscriptMapping::Mapped &m : mapped.mapped) {
            const auto [t0, t1] = timelineSpan(m.t0, m.t1);
            json o{{"t0", t0},
                   {"t1", t1},
                   {"text", m.text},
                   {"sourceSegmentIndex", m.sourceSegmentIndex},
                   {"sourceT0", millis(m.sourceT0)},
                   {"sourceT1", millis(m.sourceT1)},
                   {"clipIndex", m.clipIndex}};
            if (m.clipped)
                o["clipped"] = true;
            if (m.conf)
                o["conf"] = *m.conf;
            segments.push_back(std::move(o));
            // Subtitles take the mapped times before rounding; only the JSON goes through
            // timelineSpan.
            forSubtitles.push_back({m.t0, m.t1, m.text, m.conf});
        }
        std::vector<TranscriptMapping::Seg> pauses;
        // Pauses go through the same mapping as speech, as segments with no text, no confidence
        // and no runs, so both lists share one time base.
        for (const Transcriber::Segment &s : out.silences)
            pauses.push_back({s.t0, s.t1, {}, std::nullopt});
        for (const TranscriptMapping::Mapped &m :
             TranscriptMapping::map(pauses, {}, clips, 0.001).mapped) {
            const auto [t0, t1] = timelineSpan(m.t0, m.t1);
            silences.push_back({{"t0", t0}, {"t1", t1}});
        }
        reply["unmappedSegments"] = mapped.unmapped;
    } else {
        // In source mode the times are passed on as the recogniser gave them, without rounding.
        for (const Transcriber::Segment &s : out.segments)
            segments.push_back(segmentJson(s));
        for (const Transcriber::Segment &s : out.silences)
            silences.push_back({{"t0", s.t0}, {"t1", s.t1}});
        forSubtitles = out.segments;
    }
    reply["segments"] = segments;
    reply["silences"] = silences;
    if (!args.terms.empty())
        reply["terms"] = args.terms;
    // The clips are listed in source mode too, so the caller can place the times itself. With
    // srcIn 5 and tIn 12 the offset is 7: source second 5 sits at timeline second 12.
    if (!clips.empty()) {
        json list = json::array();
        for (const TranscriptMapping::Clip &c : clips)
            list.push_back({{"index", c.index},
                            {"srcIn", c.srcIn},
                            {"srcOut", c.srcOut},
                            {"tIn", c.tIn},
                            {"offset", millis(c.tIn - c.srcIn)}});
        reply["timelineClips"] = list;
    }
    // A threshold of 0 or less leaves the list out of the reply. A segment without "conf" counts
    // as 1.0, so it is not listed for thresholds up to 1. With 0.6, a confidence of 0.59 is listed
    // and 0.6 is not.
    if (args.lowConfidence > 0) {
        json doubtful = json::array();
        for (const json &s : segments)
            if (s.value("conf", 1.0) < args.lowConfidence)
                doubtful.push_back(s);
        reply["lowConfidenceSegments"] = doubtful;
    }
    // Written last, once the segments are complete. If writing fails, the failure replaces the
    // whole reply, transcript included.
    if (!args.srtPath.empty()) {
        std::string error;
        if (!writeFileAtomically(args.srtPath, Transcriber::srt(forSubtitles), &error))
            return failureReply("could not write " + args.srtPath + ": " + error);
        reply["srtPath"] = args.srtPath;
    }
    return reply;
}

void transcribe(const json &request, CommandEditor *target, Completion completion) {
    TranscribeArgs args;
    args.path = A::string(request, "path", "");
    if (args.path.empty()) {
        completion(failureReply("missing path"));
        return;
    }
    // Without a locale the speech is taken to be in the interface's language where the
    // recogniser knows it; the recogniser refuses a locale it has no model for.
    args.locale = A::string(request, "locale",
                            Transcriber::defaultLocale(std::string(
                                AppLanguages::visionOCRCode(L10n::shared().language()))));
    // Clamped while still 64 bits wide, so the narrowing to int cannot change the value.
    args.maxChars =
        int(std::clamp<std::int64_t>(A::integer(request, "maxChars", 26), -1000000, 1000000));
    args.srtPath = A::string(request, "srtPath", "");
    args.terms = termList(request);
    args.lowConfidence = A::number(request, "lowConfidence", 0);
    args.t0 = A::optionalNumber(request, "t0");
    args.t1 = A::optionalNumber(request, "t1");
    args.timelineTimes = A::boolean(request, "timelineTimes", false);
    // The clips are read now: the editor may close while the speech is recognised.
    std::vector<TranscriptMapping::Clip> clips = clipsOf(target, args.path);
    Transcriber::transcribe(
        args.path, args.locale, args.maxChars, args.terms, args.t0, args.t1,
        [args, clips, request, completion](std::optional<Transcriber::Output> out,
                                           std::string error) {
            Dispatch::onMain(
                [args, clips, request, completion, out = std::move(out), error = std::move(error)] {
                    // No output means the recogniser failed, and its error text becomes the reply.
                    if (!out) {
                        completion(failureReply(error));
                        return;
                    }
                    // The keys this command reads; an argument added above must be added here as
                    // well, since withIgnored is given this set to compare the request with.
                    static const ArgTables::KeySet known{"path",    "locale", "maxChars",
                                                         "srtPath", "terms",  "lowConfidence",
                                                         "t0",      "t1",     "timelineTimes"};
                    json reply = transcribeReply(args, *out, clips);
                    // Only a successful reply goes through withIgnored; a failure is sent as it
                    // is.
                    completion(reply.value("ok", false)
                                   ? ReplyDecorations::withIgnored(std::move(reply), request, known)
                                   : std::move(reply));
                });
        },
        hooks().engine);
}

void analyseMovie(const std::string &cmd, const json &request, CommandEditor *target,
                  Completion completion) {
    std::string path = A::string(request, "path", "");
    // A path in the request wins; only without one does the open project's primary video stand in.
    // It is read here because the pool job must not touch the editor.
    if (path.empty() && target)
        path = target->debugPrimaryVideoPath();
    if (path.empty()) {
        completion(failureReply("missing path (and no open video to default to)"));
        return;
    }
    const double from = A::number(request, "from", 0), to = A::number(request, "to", -1);
    const double t = A::number(request, "t", 0);
    const double x = A::number(request, "x", 0), y = A::number(request, "y", 0);
    const double w = A::number(request, "w", 0), h = A::number(request, "h", 0);
    // Captures by value, and only what the job uses: the numbers, the path, the command name and
    // the completion, not the editor or the request.
    QThreadPool::globalInstance()->start([=] {
        json reply;
        try {
            if (cmd == "sceneCuts")
                reply = VideoAnalysis::sceneCuts(path, from, to);
            else if (cmd == "colorSample")
                reply = VideoAnalysis::colorSample(path, t, x, y, w, h);
            else
                reply = VideoAnalysis::motionTrace(path, from, to, x, y, w, h);
        } catch (const VideoAnalysis::Fail &e) {
            reply = failureReply(e.m);
        } catch (const std::exception &e) {
            // Failures of the analysis itself carry a text meant for the caller; other exceptions
            // are also logged with the command's name.
            DebugLog::log(cmd + ": " + e.what());
            reply = failureReply(e.what());
        }
        Dispatch::onMain([completion, reply = std::move(reply)] { completion(reply); });
    });
}

// A present key is read even when it holds no number (then the default); only an absent one
// falls back to its alias.
double keyOrAlias(const json &request, const char *key, const char *alias, double fallback) {
    // With {"t0": "x", "from": 3} the result is the fallback, not 3, because "t0" is present.
    return A::number(request, A::find(request, key) ? key : alias, fallback);
}

void audioAnalyze(const json &request, CommandEditor *target, Completion completion) {
    if (!target) {
        completion(failureReply("no editor"));
        return;
    }
    const double from = keyOrAlias(request, "t0", "from", 0);
    const double to = keyOrAlias(request, "t1", "to", -1);
    target->debugAnalyzeAudio(from, to, [request, completion](json reply) {
        // Holds both spellings, since "from" and "to" are read as aliases of "t0" and "t1".
        static const ArgTables::KeySet known{"t0", "t1", "from", "to"};
        completion(ReplyDecorations::withIgnored(std::move(reply), request, known));
    });
}

} // namespace

Hooks &hooks() {
    static Hooks h;
    return h;
}

std::vector<std::string> termList(const json &request) {
    std::vector<std::string> terms;
    const json *value = A::find(request, "terms");
    if (value && value->is_array()) {
        // Strings from a list are taken untrimmed, and elements of other types are skipped.
        for (const json &t : *value)
            if (t.is_string())
                terms.push_back(t.get<std::string>());
    } else if (value && value->is_string()) {
        const std::string s = value->get<std::string>();
        std::size_t start = 0;
        // The bound includes the size itself, so the piece after the last comma is read too. For
        // "foo, bar," (size 9) start goes 0, 4, 9, 10 and the pieces are "foo", " bar" and "". The
        // last pass always ends at size + 1, which stops the loop.
        while (start <= s.size()) {
            const std::size_t comma = std::min(s.find(',', start), s.size());
            std::string piece = s.substr(start, comma - start);
            const auto first = piece.find_first_not_of(" \t");
            const auto last = piece.find_last_not_of(" \t");
            // A piece of blanks only has no first character to keep, and substr at npos would
            // throw; it becomes empty and is erased below.
            terms.push_back(first == std::string::npos ? ""
                                                       : piece.substr(first, last - first + 1));
            start = comma + 1;
        }
    }
    std::erase_if(terms, [](const std::string &t) { return t.empty(); });
    return terms;
}

// A false result means the completion was not called, so the frame can offer the command
// elsewhere.
bool start(const std::string &cmd, const json &request, CommandEditor *target,
           Completion completion) {
    if (cmd == "transcribe")
        transcribe(request, target, std::move(completion));
    else if (cmd == "sceneCuts" || cmd == "colorSample" || cmd == "motionTrace")
        analyseMovie(cmd, request, target, std::move(completion));
    else if (cmd == "audioAnalyze")
        audioAnalyze(request, target, std::move(completion));
    else
        return false;
    return true;
}

} // namespace pictavo::MediaAsyncCommands
