/*
 * Feeds 16-bit samples to a PocketSphinx decoder in small chunks and closes an utterance when its
 * voice detector turns from speech to silence. recognize first has the speech library loaded and
 * the model's files checked, then starts the decoder. Each utterance with speech in it goes to
 * collect, which appends its words to the caller's vector without clearing it. The decoder lives
 * for one call, so no state passes between calls.
 */
#include "platform/SpeechRecognizer.h"

#include "platform/LazyLibrary.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <pocketsphinx.h>

namespace pictavo::SpeechRecognizer {

namespace {

// The settings in recognize leave the decoder's frame rate at its default, which this must match:
// frame 250 becomes 2.5 s.
constexpr double framesPerSecond = 100;

struct DecoderDeleter {
    void operator()(ps_decoder_t *ps) const { ps_free(ps); }
};

// Sentence marks and silences such as <s> and <sil>, and noises such as [NOISE] or ++NOISE++, are
// told by how they begin. The empty test comes first because front() needs a character.
bool isFiller(const std::string &word) {
    return word.empty() || word.front() == '<' || word.front() == '[' || word.rfind("++", 0) == 0;
}

// "read(2)" is the second pronunciation of "read".
std::string plainWord(std::string word) {
    // In "read(2)" the bracket is at 4, which leaves "read". A bracket at 0 is kept, as cutting
    // there would leave no word at all.
    if (const auto open = word.rfind('(');
        open != std::string::npos && open > 0 && word.back() == ')')
        word.erase(open);
    return word;
}

// The decoder counts frames from the start of the audio across its utterances, so a word's
// frames are its time in the whole file as they stand.
void collect(ps_decoder_t *ps, std::vector<Word> &out) {
    logmath_t *lmath = ps_get_logmath(ps);
    // ps_seg_next frees the iterator once it runs out, so the loop must run to its end; leaving
    // early would call for ps_seg_free.
    for (ps_seg_t *seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        const char *raw = ps_seg_word(seg);
        const std::string word = raw ? raw : "";
        if (isFiller(word))
            continue;
        int sf = 0, ef = 0;
        ps_seg_frames(seg, &sf, &ef);
        int32 ascr = 0, lscr = 0, lback = 0;
        const int32 prob = ps_seg_prob(seg, &ascr, &lscr, &lback);
        // The probability is an integer logarithm in the decoder's own base, so the decoder's own
        // logmath has to turn it back.
        const double posterior = std::clamp(logmath_exp(lmath, prob), 0.0, 1.0);
        const double t0 = sf / framesPerSecond;
        const double t1 = std::max(t0, ef / framesPerSecond);
        out.push_back({t0, t1, plainWord(word), posterior});
    }
}

} // namespace

bool supports(const std::string &localeID) {
    std::string id;
    for (char c : localeID)
        id += char(std::tolower(static_cast<unsigned char>(c)));
    // The separator is part of the prefix, so "en_GB" passes and "eng" does not.
    return id == "en" || id.rfind("en-", 0) == 0 || id.rfind("en_", 0) == 0;
}

std::filesystem::path modelFolder() {
    return std::filesystem::path(PICTAVO_SPEECH_MODEL_DIR) / "en-us";
}

bool recognize(const std::int16_t *samples, std::size_t count, std::vector<Word> &words,
               std::string *error) {
    const auto fail = [&](std::string m) {
        if (error)
            *error = std::move(m);
        return false;
    };
    if (std::string why; !LazyLibrary::ensure(LazyLibrary::Group::speech, &why))
        return fail(why);
    const std::filesystem::path folder = modelFolder();
    const std::string hmm = (folder / "en-us").string();
    const std::string lm = (folder / "en-us.lm.bin").string();
    const std::string dict = (folder / "cmudict-en-us.dict").string();
    // With ec given, the checks below answer false for an unreadable path instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(hmm, ec) || !std::filesystem::is_regular_file(lm, ec) ||
        !std::filesystem::is_regular_file(dict, ec))
        return fail("the English speech model is not installed (" + folder.string() + ")");

    cmd_ln_t *config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-lm", lm.c_str(),
                                   "-dict", dict.c_str(), "-logfn", "/dev/null", nullptr);
    if (!config)
        return fail("the speech recogniser's settings were refused");
    std::unique_ptr<ps_decoder_t, DecoderDeleter> ps(ps_init(config));
    // ps_init holds its own reference to the settings, so this one is released whether or not the
    // decoder started.
    cmd_ln_free_r(config);
    if (!ps)
        return fail("the speech recogniser could not start");

    // Utterances end where the recogniser's voice detector hears speech stop, as its own
    // command line splits a file.
    constexpr std::size_t chunk = 2048;
    bool inUtterance = false;
    if (ps_start_utt(ps.get()) < 0)
        return fail("the speech recogniser could not start an utterance");
    for (std::size_t at = 0; at < count; at += chunk) {
        // The last chunk may be short: 5000 samples go in as 2048, 2048 and 904.
        const std::size_t n = std::min(chunk, count - at);
        if (ps_process_raw(ps.get(), samples + at, n, FALSE, FALSE) < 0)
            return fail("the speech recogniser failed on the audio");
        const bool speaking = ps_get_in_speech(ps.get());
        if (speaking && !inUtterance)
            inUtterance = true;
        // Silence before any speech closes nothing. The words are collected after ps_end_utt has
        // finished the search and before ps_start_utt discards its result.
        if (!speaking && inUtterance) {
            ps_end_utt(ps.get());
            collect(ps.get(), words);
            if (ps_start_utt(ps.get()) < 0)
                return fail("the speech recogniser could not start an utterance");
            inUtterance = false;
        }
    }
    // Audio that stops in mid-speech never reaches the silence that closes an utterance, so its
    // last words are collected here.
    ps_end_utt(ps.get());
    if (inUtterance)
        collect(ps.get(), words);
    return true;
}

} // namespace pictavo::SpeechRecognizer
