/*
 * Translates between language tags and Tesseract codes and finds which of the known languages are
 * installed. supportedLanguages runs queryTesseract on its first call and returns copies of the
 * stored answer; the query turns codes into tags through the same table as the public lookups.
 */
#include "platform/TextRecognizer.h"

#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

#include <array>
#include <mutex>
#include <tesseract/baseapi.h>
#include <utility>

namespace pictavo::TextRecognizer {

namespace {

// The size must match the rows: a larger one would leave null pointers for the lookups to compare
// with.
constexpr std::array<std::pair<const char *, const char *>, 14> kLanguages{{
    {"en-US", "eng"},
    {"ja-JP", "jpn"},
    {"zh-Hans", "chi_sim"},
    {"zh-Hant", "chi_tra"},
    {"ko-KR", "kor"},
    {"de-DE", "deu"},
    {"fr-FR", "fra"},
    {"es-ES", "spa"},
    {"pt-BR", "por"},
    {"ru-RU", "rus"},
    {"it-IT", "ita"},
    {"nl-NL", "nld"},
    {"pl-PL", "pol"},
    {"tr-TR", "tur"},
}};

std::optional<std::vector<std::string>> queryTesseract() {
    // The library has to be loaded before the first Tesseract object is made.
    if (!LazyLibrary::ensure(LazyLibrary::Group::ocr))
        return std::nullopt;
    tesseract::TessBaseAPI api;
    // Starting with any one installed language is enough to learn the data folder; English is
    // always installed with the application.
    if (api.Init(nullptr, "eng") != 0) {
        DebugLog::log("ocr: recogniser could not start");
        return std::nullopt;
    }
    std::vector<std::string> codes;
    api.GetAvailableLanguagesAsVector(&codes);
    api.End();
    std::vector<std::string> tags;
    // Installed data without a row in the table, such as "osd", is dropped here.
    for (const auto &code : codes)
        if (auto tag = tagForTesseractCode(code))
            tags.push_back(*tag);
    return tags;
}

} // namespace

std::optional<std::vector<std::string>> supportedLanguages() {
    static std::once_flag once;
    static std::optional<std::vector<std::string>> cached;
    // Concurrent first callers wait for the one query. A failed start is stored too, so it is not
    // tried again.
    std::call_once(once, [] { cached = queryTesseract(); });
    return cached;
}

std::optional<std::string> tesseractCode(const std::string &tag) {
    // The match is exact, so "en-us" or "en" finds nothing.
    for (const auto &[t, c] : kLanguages)
        if (tag == t)
            return std::string(c);
    return std::nullopt;
}

std::optional<std::string> tagForTesseractCode(const std::string &code) {
    for (const auto &[t, c] : kLanguages)
        if (code == c)
            return std::string(t);
    return std::nullopt;
}

} // namespace pictavo::TextRecognizer
