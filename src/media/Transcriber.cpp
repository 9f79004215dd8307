// The transcription pipeline: from a file path to timed caption segments, pauses and pieces.
#include "media/Transcriber.h"

#include "media/SpeechAudio.h"
#include "platform/AudioReader.h"
#include "platform/DebugLog.h"
#include "platform/MovieReader.h"
#include "platform/SpeechRecognizer.h"

#include <QDir>
#include <QRunnable>
#include <QThreadPool>
#include <QUuid>

#include <cmath>
#include <future>

namespace pictavo {

namespace {

double round2(double v) {
    return std::round(v * 100) / 100;
}

// The length of a media file in seconds: its sound's, else its pictures'; 0 when unreadable.
double mediaDuration(const std::filesystem::path &path) {
    if (const auto audio = AudioReader::open(path))
        return audio->duration();
    std::string error;
    if (const auto movie = MovieReader::open(path, &error))
        return movie->duration();
    return 0;
}

// Removes the extracted audio file when the pipeline ends, however it ends.
struct ScratchFile {
    std::filesystem::path path;
    ~ScratchFile() {
        if (path.empty())
            return;
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

struct Range {
    double start = 0;
    std::optional<double> end; // none: to the end of the sound
};

// The audio to analyse: the source itself when it is speech WAV already and no range is asked
// for, else a scratch WAV extracted from it.
std::filesystem::path audioFile(const std::filesystem::path &source,
                                const std::optional<Range> &range, ScratchFile &scratch) {
    if (!range && SpeechAudio::isSpeechWav(source))
        return source;
    const auto samples =
        SpeechAudio::extract(source, range ? range->start : 0, range ? range->end : std::nullopt);
    if (!samples)
        throw Transcriber::Fail("no audio track in " + source.filename().string());
    if (range && samples->empty())
        throw Transcriber::Fail("invalid range: t0 is beyond the end of the file");
    const std::filesystem::path out =
        std::filesystem::path(QDir::tempPath().toStdString()) /
        ("pv-stt-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString() +
         ".wav");
    scratch.path = out;
    if (!SpeechAudio::writeSpeechWav(out, *samples))
        throw Error("could not write the audio to transcribe to " + out.string());
    return out;
}

// The on-device recogniser: each word is one piece, and every piece after the first carries
// the space before it.
std::vector<Transcriber::Piece> recognise(const std::filesystem::path &wav,
                                          const std::string &localeID) {
    // The locale is the recogniser's to refuse, after the file and the range were checked.
    if (!SpeechRecognizer::supports(localeID))
        throw Transcriber::Fail("on-device transcription supports English (en-US) only on this "
                                "system (no speech model for " +
                                localeID + ")");
    const auto samples = SpeechAudio::readSpeechWav(wav);
    if (!samples)
        throw Error("cannot read the audio to transcribe: " + wav.string());
    std::vector<SpeechRecognizer::Word> words;
    std::string error;
    if (!SpeechRecognizer::recognize(samples->data(), samples->size(), words, &error))
        throw Error(error);
    std::vector<Transcriber::Piece> pieces;
    for (const SpeechRecognizer::Word &w : words)
        pieces.push_back({w.t0, w.t1, (pieces.empty() ? "" : " ") + w.text, w.conf});
    return pieces;
}

} // namespace

std::string Transcriber::defaultLocale(const std::string &interfaceLocale) {
    return SpeechRecognizer::supports(interfaceLocale) ? interfaceLocale : "ja-JP";
}

Transcriber::Output Transcriber::transcribeImpl(const std::string &path,
                                                const std::string &localeID, int maxChars,
                                                const std::vector<std::string> &terms,
                                                std::optional<double> t0, std::optional<double> t1,
                                                const Engine &engine) {
    // The recogniser takes no vocabulary hints; the terms change nothing.
    (void)terms;
    const std::filesystem::path source(path);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(source, ec))
        throw Fail("file not found: " + path);
    const double D = mediaDuration(source);

    if (t0 && !(*t0 >= 0))
        throw Fail("invalid range: t0 must be >= 0 (got " + number(*t0) + ")");
    if (t0 && D > 0 && D <= *t0)
        throw Fail("invalid range: t0 (" + number(*t0) + ") is beyond the end of the file (" +
                   number(D) + "s)");
    double S = t0.value_or(0);
    std::optional<Range> range;
    std::optional<double> E; // the analysed end; none while unbounded
    if (t1) {
        if (!(*t1 > S + 0.05))
            throw Fail("invalid range: t1 must be greater than t0");
        E = D > 0 && D < *t1 ? D : *t1;
        range = Range{S, E};
    } else {
        if (S > 0.001)
            range = Range{S, std::nullopt};
        else
            S = 0;
        if (D > 0)
            E = D;
    }

    ScratchFile scratch;
    const std::filesystem::path wav = audioFile(source, range, scratch);
    const auto samples = SpeechAudio::readSpeechWav(wav);
    if (!samples)
        throw Error("cannot read the audio to transcribe: " + wav.string());
    const double duration = double(samples->size()) / SpeechAudio::sampleRate;

    // The pauses are measured while the recogniser listens.
    auto silencesJob = std::async(std::launch::async, [wav] { return detectSilences(wav, 0.3); });
    std::vector<Piece> pieces = engine ? engine(wav, localeID) : recognise(wav, localeID);
    std::vector<Segment> silences = silencesJob.get();

    Output out;
    for (const Piece &p : pieces)
        out.text += p.piece;
    std::vector<Piece> plain = pieces;
    for (Piece &p : plain)
        p.conf.reset();
    out.segments = attachConfidence(makeSegments(plain, std::max(maxChars, 8)), pieces);
    if (S > 0) {
        for (Segment &s : out.segments) {
            s.t0 += S;
            s.t1 += S;
        }
        for (Segment &s : silences) {
            s.t0 += S;
            s.t1 += S;
        }
    }
    for (const Piece &p : pieces)
        out.runs.push_back({p.t0 + S, p.t1 + S, p.piece});
    out.duration = duration;
    out.locale = localeID;
    out.silences = std::move(silences);
    out.sourceDuration = round2(D);
    out.analyzedT0 = S;
    // Without a readable length or an end, the span ends where the decoded sound ends.
    const double end = E.value_or(S + duration);
    out.analyzedT1 = round2(range && D > 0 ? std::min(end, D) : end);
    return out;
}

void Transcriber::transcribe(const std::string &path, const std::string &localeID, int maxChars,
                             const std::vector<std::string> &terms, std::optional<double> t0,
                             std::optional<double> t1,
                             std::function<void(std::optional<Output>, std::string)> done,
                             Engine engine) {
    QThreadPool::globalInstance()->start([=] {
        try {
            done(transcribeImpl(path, localeID, maxChars, terms, t0, t1, engine), {});
        } catch (const Error &e) {
            DebugLog::log(std::string("transcribe: ") + e.what());
            done(std::nullopt, e.what());
        } catch (const std::exception &e) {
            DebugLog::log(std::string("transcribe: ") + e.what());
            done(std::nullopt, e.what());
        }
    });
}

} // namespace pictavo
