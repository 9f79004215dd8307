#pragma once

#include "foundation/AppLanguage.h"

#include <QHash>
#include <QString>
#include <map>

namespace pictavo {

using L10nDictionary = QHash<QString, QString>;

// The compiled-in tables of dotted ids (menus, settings, onboarding, hot keys, island bridge):
// one dictionary per interface language, all with the same ids. Each language's is built once,
// on its first use, then only read; `tables()` builds them all.
namespace LocalizationTables {
const L10nDictionary &table(AppLanguage language);
const std::map<AppLanguage, const L10nDictionary *> &tables();
} // namespace LocalizationTables

// The compiled-in translations of the Japanese source texts of the editor and the other
// windows: one dictionary per language except Japanese, all with the same keys.
namespace EditorStrings {
const std::map<AppLanguage, const L10nDictionary *> &tables();
// The one language's dictionary, built on its first use; none for Japanese (the source texts).
const L10nDictionary *table(AppLanguage language);
} // namespace EditorStrings

} // namespace pictavo
