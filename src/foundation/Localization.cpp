#include "foundation/Localization.h"

#include "foundation/FrameworkLanguage.h"
#include "foundation/LocalizationTables.h"
#include "platform/Defaults.h"

#include <nlohmann/json.hpp>

namespace pictavo {

namespace {
constexpr const char *kLanguageCodeKey = "languageCode";
constexpr const char *kAppleLanguagesKey = "AppleLanguages";

AppLanguage initialLanguage(const Defaults &d) {
    if (auto stored = d.string(kLanguageCodeKey))
        if (auto l = AppLanguages::fromRaw(*stored))
            return *l;
    return AppLanguages::systemDefault();
}
} // namespace

L10n &L10n::shared() {
    static L10n instance(Defaults::standard());
    return instance;
}

L10n::L10n(Defaults &defaults) : defaults_(defaults), language_(initialLanguage(defaults)) {
    syncSystemOverride(defaults_.string(kLanguageCodeKey));
}

void L10n::setLanguage(AppLanguage language) {
    language_.store(language, std::memory_order_relaxed);
    std::vector<Observer> toCall;
    {
        std::lock_guard lock(observersMutex_);
        for (const auto &[token, obs] : observers_)
            toCall.push_back(obs);
    }
    for (const auto &obs : toCall)
        obs(language);
}

void L10n::apply(const std::optional<std::string> &code) {
    std::optional<AppLanguage> named = code ? AppLanguages::fromRaw(*code) : std::nullopt;
    setLanguage(named.value_or(AppLanguages::systemDefault()));
    syncSystemOverride(code);
}

void L10n::syncSystemOverride(const std::optional<std::string> &code) {
    if (code && AppLanguages::fromRaw(*code)) {
        defaults_.setArray(kAppleLanguagesKey, nlohmann::json::array({*code}));
        FrameworkLanguage::setCode(*code);
    } else {
        defaults_.remove(kAppleLanguagesKey);
        FrameworkLanguage::setCode(std::nullopt);
    }
    FrameworkLanguage::installOnce();
}

QString L10n::string(std::string_view id) const {
    const QString key = QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
    for (AppLanguage l : {language(), AppLanguage::en}) {
        const L10nDictionary &d = LocalizationTables::table(l);
        if (!d.isEmpty()) {
            auto it = d.constFind(key);
            if (it != d.constEnd())
                return *it;
        }
    }
    return key;
}

L10n::Token L10n::observe(Observer observer) {
    std::lock_guard lock(observersMutex_);
    const Token t = nextToken_++;
    observers_.emplace_back(t, std::move(observer));
    return t;
}

void L10n::unobserve(Token token) {
    std::lock_guard lock(observersMutex_);
    std::erase_if(observers_, [token](const auto &p) { return p.first == token; });
}

QString LE(const QString &text) {
    const AppLanguage language = L10n::shared().language();
    if (language == AppLanguage::ja)
        return text;
    const L10nDictionary *table = EditorStrings::table(language);
    if (!table || table->isEmpty())
        return text;
    auto it = table->constFind(text);
    return it == table->constEnd() ? text : *it;
}

QString LE(const QString &text, std::span<const FormatArg> args) {
    const QString translated = LE(text);
    if (args.empty())
        return translated;
    return formatString(translated, args);
}

} // namespace pictavo
