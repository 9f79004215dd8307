#pragma once

#include "foundation/AppLanguage.h"

#include <QHash>
#include <QString>
#include <map>

namespace pictavo {

using L10nDictionary = QHash<QString, QString>;

// The compiled-in tables of dotted ids (menus, settings, onboarding, hot keys, island bridge):
// one dictionary per interface language, all with the same ids. Built once, on first use,
// then only read.
namespace LocalizationTables {
const L10nDictionary &table(AppLanguage language);
const std::map<AppLanguage, const L10nDictionary *> &tables();
} // namespace LocalizationTables

// The compiled-in translations of the Japanese source texts of the editor and the other
// windows: one dictionary per language except Japanese, all with the same keys.
namespace EditorStrings {
const std::map<AppLanguage, const L10nDictionary *> &tables();
} // namespace EditorStrings

} // namespace pictavo
