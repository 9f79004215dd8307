#pragma once

#include <QString>
#include <optional>
#include <string>
#include <vector>

class QTranslator;

namespace pictavo {

// Makes the Qt framework's own texts (standard dialogs, buttons, context menus) follow the
// in-app language at once. One translator is installed into the application, once; while a
// code is set it answers every lookup from the framework's catalogue for that language, and
// while no code is set it answers nothing, so Qt's own choice stands.
namespace FrameworkLanguage {

std::optional<std::string> code();
void setCode(const std::optional<std::string> &code);

// The catalogue names tried for a code, in order: the code, its first two characters when they
// differ, and "Base" for English codes.
std::vector<std::string> candidateNames(const std::string &code);

// The loaded framework catalogue ("qtbase" in `folder`) that serves `code`, or null; found
// catalogues are cached by "<folder>/<catalogue>|<code>", misses are not.
const QTranslator *lproj(const QString &folder, const QString &catalogue, const std::string &code);

// Installs the redirecting translator into the running application (first call only).
void installOnce();

// Number of cached catalogues (tests).
std::size_t cacheSize();

} // namespace FrameworkLanguage

} // namespace pictavo
