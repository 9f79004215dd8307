#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pictavo {

// On-device speech recognition of English (PocketSphinx with Debian's en-us model): 16 kHz
// mono 16-bit samples in, the recognised words with their times and confidences out. Nothing
// is downloaded: the model is the installed package's. Any thread; each call has its own
// decoder.
namespace SpeechRecognizer {

struct Word {
    double t0 = 0;    // seconds from the first sample
    double t1 = 0;    // end, never below t0
    std::string text; // the word, without the dictionary's pronunciation number
    double conf = 0;  // the word's posterior probability, 0 … 1
};

// Whether the recogniser has a model for `localeID` ("en" and "en-*", any case, "_" or "-").
bool supports(const std::string &localeID);

// The folder of the English model (acoustic model, language model, dictionary).
std::filesystem::path modelFolder();

// The words of `samples` (16 kHz mono) in time order; silences and noises are left out. The
// audio is split into utterances at the recogniser's own voice-activity boundaries, as its
// command line does. Returns false with `error` set when the model is missing or the decoder
// cannot start.
bool recognize(const std::int16_t *samples, std::size_t count, std::vector<Word> &words,
               std::string *error);

} // namespace SpeechRecognizer
} // namespace pictavo
