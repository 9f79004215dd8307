#pragma once

#include <QString>

namespace pictavo {

// The user's interface language choice, as the General tab's menu and the control server make
// it: a code is stored under "languageCode" (the empty code removes it, leaving the automatic
// choice), applied at once, and every open settings page is told. Main thread.
namespace LanguageChoice {

void choose(const QString &code);

} // namespace LanguageChoice
} // namespace pictavo
