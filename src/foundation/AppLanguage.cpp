/*
 * Maps languages to their codes and picks one from the system's preferences. The code lookups
 * share one constant table. systemDefault collects the preferences, first from the LANGUAGE
 * variable and then from Qt's UI languages, and hands them to fromPreferredLanguages, which takes
 * the first entry it recognises and falls back to English.
 */
#include "foundation/AppLanguage.h"

#include <QLocale>
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace pictavo::AppLanguages {

namespace {
struct Row {
    AppLanguage language;
    std::string_view code;
    std::string_view ocr;
};
// The rows must stand in the order of the enum's values, because row uses the value as an index
// without a bounds check. A new language needs its row at the matching position.
constexpr std::array<Row, 14> kRows{{
    {AppLanguage::en, "en", "en-US"},
    {AppLanguage::ja, "ja", "ja-JP"},
    {AppLanguage::ko, "ko", "ko-KR"},
    {AppLanguage::zhHans, "zh-Hans", "zh-Hans"},
    {AppLanguage::zhHant, "zh-Hant", "zh-Hant"},
    {AppLanguage::de, "de", "de-DE"},
    {AppLanguage::fr, "fr", "fr-FR"},
    {AppLanguage::es, "es", "es-ES"},
    {AppLanguage::ptBR, "pt-BR", "pt-BR"},
    {AppLanguage::ru, "ru", "ru-RU"},
    {AppLanguage::it, "it", "it-IT"},
    {AppLanguage::nl, "nl", "nl-NL"},
    {AppLanguage::pl, "pl", "pl-PL"},
    {AppLanguage::tr, "tr", "tr-TR"},
}};

const Row &row(AppLanguage l) {
    return kRows[static_cast<size_t>(l)];
}

// The unsigned char parameter matters: tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool startsWith(const std::string &s, std::string_view p) {
    // Searching backwards from position 0 can match only there, so the rest of the string is not
    // scanned.
    return s.rfind(p, 0) == 0;
}
} // namespace

std::string_view rawValue(AppLanguage language) {
    return row(language).code;
}
std::string_view visionOCRCode(AppLanguage language) {
    return row(language).ocr;
}

// The match is exact and case-sensitive: "zh-hans" gives nothing, and neither does "ja-JP", which
// is only an OCR code.
std::optional<AppLanguage> fromRaw(std::string_view code) {
    for (const auto &r : kRows)
        if (r.code == code)
            return r.language;
    return std::nullopt;
}

AppLanguage fromPreferredLanguages(const std::vector<std::string> &preferred) {
    // The prefixes are tested in this order; the first entry that matches any of them decides.
    static constexpr std::array<std::pair<std::string_view, AppLanguage>, 13> kPrefixes{{
        {"ja", AppLanguage::ja},
        {"ko", AppLanguage::ko},
        {"zh", AppLanguage::zhHans},
        {"de", AppLanguage::de},
        {"fr", AppLanguage::fr},
        {"es", AppLanguage::es},
        {"pt", AppLanguage::ptBR},
        {"ru", AppLanguage::ru},
        {"it", AppLanguage::it},
        {"nl", AppLanguage::nl},
        {"pl", AppLanguage::pl},
        {"tr", AppLanguage::tr},
        {"en", AppLanguage::en},
    }};
    // The order of the entries outranks that of the prefixes: "sv", "fr", "ja" gives fr, since
    // "sv" matches no prefix. Whatever follows the prefix is ignored outside Chinese, so
    // "de_AT.UTF-8" gives de.
    for (const auto &entry : preferred) {
        const std::string l = lower(entry);
        for (const auto &[prefix, language] : kPrefixes) {
            if (!startsWith(l, prefix))
                continue;
            // The zh prefix stands for both scripts, and a mark anywhere in the entry selects the
            // traditional one: "zh_TW" and "zh-Hant-HK" give zhHant, "zh-CN" and plain "zh" give
            // zhHans.
            if (language == AppLanguage::zhHans) {
                for (std::string_view mark : {"hant", "tw", "hk", "mo"})
                    if (l.find(mark) != std::string::npos)
                        return AppLanguage::zhHant;
            }
            return language;
        }
    }
    return AppLanguage::en;
}

std::vector<std::string> systemPreferredLanguages() {
    std::vector<std::string> out;
    // "C" and "POSIX" name no language and are dropped. A duplicate keeps its first place, which
    // is the one with the higher priority.
    const auto add = [&out](std::string s) {
        if (s.empty() || s == "C" || s == "POSIX")
            return;
        if (std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(std::move(s));
    };
    // GNU gettext's priority list comes first, as it does for every other program.
    if (const char *list = std::getenv("LANGUAGE")) {
        std::string s = list;
        size_t start = 0;
        // "ja:en" adds "ja", then "en". After a trailing colon start equals the size, where substr
        // still returns an empty string, and add drops it.
        while (start <= s.size()) {
            const size_t end = s.find(':', start);
            add(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    // Appended after the LANGUAGE entries, so these decide only when none of those is recognised.
    for (const QString &ui : QLocale::system().uiLanguages())
        add(ui.toStdString());
    return out;
}

AppLanguage systemDefault() {
    return fromPreferredLanguages(systemPreferredLanguages());
}

} // namespace pictavo::AppLanguages
