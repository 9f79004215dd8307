#include "foundation/LocalizationTables.h"

#include "foundation/localization/EditorStringsData.h"
#include "foundation/localization/L10nEntry.h"

#include <array>
#include <mutex>
#include <span>

namespace pictavo {

namespace {

L10nDictionary build(std::span<const L10nEntry> entries) {
    L10nDictionary d;
    d.reserve(static_cast<qsizetype>(entries.size()));
    for (const auto &e : entries)
        d.insert(QString::fromUtf8(e.key), QString::fromUtf8(e.text));
    return d;
}

std::span<const L10nEntry> idEntries(AppLanguage l) {
    using namespace LocalizationData;
    switch (l) {
    case AppLanguage::en:
        return en();
    case AppLanguage::ja:
        return ja();
    case AppLanguage::ko:
        return ko();
    case AppLanguage::zhHans:
        return zhHans();
    case AppLanguage::zhHant:
        return zhHant();
    case AppLanguage::de:
        return de();
    case AppLanguage::fr:
        return fr();
    case AppLanguage::es:
        return es();
    case AppLanguage::ptBR:
        return ptBR();
    case AppLanguage::ru:
        return ru();
    case AppLanguage::it:
        return it();
    case AppLanguage::nl:
        return nl();
    case AppLanguage::pl:
        return pl();
    case AppLanguage::tr:
        return tr();
    }
    return {};
}

using TableView = std::map<AppLanguage, const L10nDictionary *>;

// One dictionary per language, each built on its first use (thread-safe): a session reads one
// or two of the fourteen, and building them all held up the first window by tens of
// milliseconds.
class LanguageTables {
public:
    using Entries = std::span<const L10nEntry> (*)(AppLanguage);
    explicit LanguageTables(Entries entries) : entries_(entries) {}

    const L10nDictionary &at(AppLanguage language) {
        const auto i = static_cast<std::size_t>(language);
        std::call_once(built_[i], [&] { tables_[i] = build(entries_(language)); });
        return tables_[i];
    }

    TableView all(bool withJapanese) {
        TableView m;
        for (AppLanguage l : AppLanguages::allCases)
            if (withJapanese || l != AppLanguage::ja)
                m.emplace(l, &at(l));
        return m;
    }

private:
    Entries entries_;
    std::array<std::once_flag, AppLanguages::allCases.size()> built_;
    std::array<L10nDictionary, AppLanguages::allCases.size()> tables_;
};

LanguageTables &idTables() {
    static LanguageTables tables(idEntries);
    return tables;
}

LanguageTables &editorTables() {
    static LanguageTables tables(EditorStringsData::entries);
    return tables;
}

} // namespace

namespace LocalizationTables {

const std::map<AppLanguage, const L10nDictionary *> &tables() {
    static const TableView view = idTables().all(true);
    return view;
}

const L10nDictionary &table(AppLanguage language) {
    return idTables().at(language);
}

} // namespace LocalizationTables

namespace EditorStrings {

const std::map<AppLanguage, const L10nDictionary *> &tables() {
    static const TableView view = editorTables().all(false);
    return view;
}

const L10nDictionary *table(AppLanguage language) {
    return language == AppLanguage::ja ? nullptr : &editorTables().at(language);
}

} // namespace EditorStrings

} // namespace pictavo
