/*
 * Stores the chosen language, applies it to the program's texts and then refreshes the settings
 * bridge; an empty code removes the stored choice and passes no language to L10n.
 */
#include "settings/LanguageChoice.h"

#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/Defaults.h"
#include "settings/SettingsBridge.h"

namespace pictavo::LanguageChoice {

void choose(const QString &code) {
    Defaults &d = Settings::shared().defaults();
    if (code.isEmpty())
        d.remove("languageCode");
    else
        d.setString("languageCode", code.toStdString());
    L10n::shared().apply(code.isEmpty() ? std::nullopt
                                        : std::optional<std::string>(code.toStdString()));
    SettingsBridge::shared().refresh();
}

} // namespace pictavo::LanguageChoice
