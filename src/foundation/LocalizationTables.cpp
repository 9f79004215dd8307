#include "foundation/LocalizationTables.h"

#include "foundation/localization/EditorStringsData.h"
#include "foundation/localization/L10nEntry.h"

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

using TableMap = std::map<AppLanguage, L10nDictionary>;
using TableView = std::map<AppLanguage, const L10nDictionary *>;

TableView viewOf(const TableMap &storage) {
    TableView m;
    for (const auto &[l, d] : storage)
        m.emplace(l, &d);
    return m;
}

} // namespace

namespace LocalizationTables {

const std::map<AppLanguage, const L10nDictionary *> &tables() {
    // Function-local statics: built exactly once even when the first uses race.
    static const TableMap storage = [] {
        TableMap m;
        for (AppLanguage l : AppLanguages::allCases)
            m.emplace(l, build(idEntries(l)));
        return m;
    }();
    static const TableView view = viewOf(storage);
    return view;
}

const L10nDictionary &table(AppLanguage language) {
    return *tables().at(language);
}

} // namespace LocalizationTables

namespace EditorStrings {

const std::map<AppLanguage, const L10nDictionary *> &tables() {
    static const TableMap storage = [] {
        TableMap m;
        for (AppLanguage l : AppLanguages::allCases)
            if (l != AppLanguage::ja)
                m.emplace(l, build(EditorStringsData::entries(l)));
        return m;
    }();
    static const TableView view = viewOf(storage);
    return view;
}

} // namespace EditorStrings

} // namespace pictavo
