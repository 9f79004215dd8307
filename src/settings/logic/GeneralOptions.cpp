/*
 * Supplies the choices for the date format and language menus as pairs of a value and the label to
 * show for it.
 */
#include "settings/logic/GeneralOptions.h"

#include "document/library/FilenameDate.h"
#include "foundation/Localization.h"

#include <algorithm>

namespace pictavo::GeneralOptions {

const std::vector<std::string> &builtInDateFormats() {
    static const std::vector<std::string> formats{
        "yyyy-MM-dd 'at' HH.mm.ss", "yyyy-MM-dd HH.mm.ss",       "yyyy-MM-dd_HH-mm-ss",
        "yyyyMMdd-HHmmss",          "MM-dd-yyyy 'at' h.mm.ss a", "dd.MM.yyyy HH.mm.ss"};
    return formats;
}

std::vector<std::pair<std::string, QString>> dateFormatOptions(const std::string &current,
                                                               double millis) {
    // A copy, because the built-in list is one static object shared by all callers and must not
    // gain the current pattern.
    std::vector<std::string> formats = builtInDateFormats();
    // Keeps a pattern from outside the list selectable: it comes seventh, while a built-in one
    // leaves the list at six.
    if (!current.empty() && std::find(formats.begin(), formats.end(), current) == formats.end())
        formats.push_back(current);
    std::vector<std::pair<std::string, QString>> out;
    for (const auto &f : formats) {
        const auto sample = FilenameDate::format(f, millis);
        // A pattern that yields no sample is shown as its own text, so it still has a label.
        out.emplace_back(f, QString::fromStdString(sample.value_or(f)));
    }
    return out;
}

std::vector<std::pair<QString, QString>> languageOptions() {
    // Only this label is translated. The languages carry their own names, so a reader finds theirs
    // whatever the interface language is.
    return {{QString(), L10n::shared().string("common.systemDefault")},
            {"en", "English"},
            {"ja", "日本語"},
            {"ko", "한국어"},
            {"zh-Hans", "简体中文"},
            {"zh-Hant", "繁體中文"},
            {"de", "Deutsch"},
            {"fr", "Français"},
            {"es", "Español"},
            {"pt-BR", "Português (Brasil)"},
            {"ru", "Русский"},
            {"it", "Italiano"},
            {"nl", "Nederlands"},
            {"pl", "Polski"},
            {"tr", "Türkçe"}};
}

} // namespace pictavo::GeneralOptions
