#pragma once

#include "foundation/AppLanguage.h"
#include "foundation/FormatString.h"

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictavo {

class Defaults;

// The in-app interface language. It is chosen by the user independently of the system language
// ("languageCode" in the defaults), and keeps the system-level override ("AppleLanguages") and
// the framework texts (FrameworkLanguage) in step.
class L10n {
public:
    using Observer = std::function<void(AppLanguage)>;
    using Token = std::uint64_t;

    // The process-wide instance over the standard defaults, created on first use.
    static L10n &shared();

    // An instance over another store (tests).
    explicit L10n(Defaults &defaults);

    AppLanguage language() const { return language_.load(std::memory_order_relaxed); }
    // Every assignment notifies the observers with the new value.
    void setLanguage(AppLanguage language);

    // Selects the language a code names, or the system default for no code or an unknown one;
    // then synchronises the system override with the given code. Does not write "languageCode".
    void apply(const std::optional<std::string> &code);

    // The text of a dotted id in the current language; the English text when the language has
    // none; the id itself when English has none either.
    QString string(std::string_view id) const;

    Token observe(Observer observer);
    void unobserve(Token token);

private:
    void syncSystemOverride(const std::optional<std::string> &code);

    Defaults &defaults_;
    std::atomic<AppLanguage> language_;
    mutable std::mutex observersMutex_;
    std::vector<std::pair<Token, Observer>> observers_;
    Token nextToken_ = 1;
};

// The translation of a Japanese source text into the current language (the source text itself
// when the language has no translation for it). Without arguments the text is returned as it is,
// percent signs and all; with arguments it is formatted printf-style (see formatString).
QString LE(const QString &text);
QString LE(const QString &text, std::span<const FormatArg> args);

template <class... Args>
requires(sizeof...(Args) > 0) QString LE(const QString &text, Args &&...args) {
    const std::array<FormatArg, sizeof...(Args)> packed{toFormatArg(std::forward<Args>(args))...};
    return LE(text, std::span<const FormatArg>(packed));
}

} // namespace pictavo
