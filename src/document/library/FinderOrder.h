#pragma once

#include <QString>
#include <string>
#include <vector>

namespace pictavo {

// Sorts UTF-8 names the way file managers show them: by the user's locale, ignoring case at
// first, with runs of digits compared by value ("f9" before "f10"). Stable for equal names.
void sortLikeFileManager(std::vector<std::string> &names);

// Whether `name` contains `query` the way file managers search: letter case and diacritics
// (and compatibility forms, such as full-width letters) are ignored. An empty query matches.
bool containsLikeFileManager(const QString &name, const QString &query);
// The form both sides are compared in (decomposed, marks dropped, case folded).
QString foldedForSearch(const QString &text);

} // namespace pictavo
