#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

// The 14 interface languages. The raw value is the language code ("pt-BR", "zh-Hans", ...).
enum class AppLanguage { en, ja, ko, zhHans, zhHant, de, fr, es, ptBR, ru, it, nl, pl, tr };

namespace AppLanguages {

inline constexpr std::array<AppLanguage, 14> allCases{
    AppLanguage::en, AppLanguage::ja, AppLanguage::ko, AppLanguage::zhHans, AppLanguage::zhHant,
    AppLanguage::de, AppLanguage::fr, AppLanguage::es, AppLanguage::ptBR,   AppLanguage::ru,
    AppLanguage::it, AppLanguage::nl, AppLanguage::pl, AppLanguage::tr};

std::string_view rawValue(AppLanguage language);
// Accepts exactly the 14 codes (case-sensitive, whole string).
std::optional<AppLanguage> fromRaw(std::string_view code);
// The language tag handed to the text recogniser ("ja-JP", "zh-Hans", ...).
std::string_view visionOCRCode(AppLanguage language);

// The language chosen from a list of preferred system languages (first match wins; English
// when none matches).
AppLanguage fromPreferredLanguages(const std::vector<std::string> &preferred);

// The system's preferred languages: the LANGUAGE list, then the locale's UI languages.
std::vector<std::string> systemPreferredLanguages();

// fromPreferredLanguages(systemPreferredLanguages()), computed on every call.
AppLanguage systemDefault();

} // namespace AppLanguages

} // namespace pictavo
