#pragma once

#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace pictavo::GeneralOptions {

// The six built-in file-name date patterns, in menu order.
const std::vector<std::string> &builtInDateFormats();
// (pattern, sample) pairs: the six, then `current` when it is neither empty nor one of them;
// every sample renders the same instant `millis` in the fixed POSIX locale.
std::vector<std::pair<std::string, QString>> dateFormatOptions(const std::string &current,
                                                               double millis);
// ("", system default label), then each interface language with its own name.
std::vector<std::pair<QString, QString>> languageOptions();

} // namespace pictavo::GeneralOptions
