/*
 * Lays out two cards, one for taking screenshots and one for text recognition, with controls bound
 * to Settings keys. Small factories make the getters, setters and numbered option lists that the
 * dropdowns share. Choices are stored as they are made, and the auto-delete choice also prunes old
 * captures straight away.
 */
#include "settings/tabs/ScreenshotsTab.h"

#include "document/library/HistoryStore.h"
#include "foundation/Settings.h"
#include "platform/Defaults.h"
#include "settings/blocks/SettingsCard.h"
#include "settings/blocks/SettingsRow.h"
#include "settings/blocks/SettingsStyle.h"
#include "settings/blocks/SettingsSwitch.h"

#include <QVBoxLayout>

namespace pictavo {

namespace {

using SettingsStyle::text;

// The default stands in only for a key that has no stored string; an empty stored string is
// returned as it is. The key and default are copied into the getter because it outlives this call.
std::function<std::string()> shotTextGetter(std::string key, std::string def) {
    return [key, def] { return Settings::shared().defaults().string(key).value_or(def); };
}

std::function<void(const std::string &)> shotTextSetter(std::string key) {
    return [key](const std::string &v) { Settings::shared().setString(key, v); };
}

// The pattern is a text key, not the text: it is looked up first, then "%d" is replaced. If the
// text were "%d s", the value 3 would become {3, "3 s"}.
std::vector<std::pair<std::int64_t, QString>> shotNumbered(std::initializer_list<int> values,
                                                           const char *pattern) {
    std::vector<std::pair<std::int64_t, QString>> out;
    for (int v : values)
        out.emplace_back(v, text(pattern).replace("%d", QString::number(v)));
    return out;
}

} // namespace

ScreenshotsTab::ScreenshotsTab(QWidget *parent) : SettingsPage(14, parent) {
    // Wraps the lambda in a std::function with a fixed result type and copies the key, so the
    // getter stays valid after the constructor returns.
    auto intGet = [](std::string key, std::int64_t def) {
        return std::function<std::int64_t()>(
            [key, def] { return Settings::shared().int_(key, def); });
    };
    auto *capture = new SettingsCard(this);
    capture->addRow(new SettingsRow(text("shot.fileFormat"), {},
                                    boundDropdown<std::string>({{"png", "PNG"}, {"jpg", "JPG"}},
                                                               shotTextGetter("fileFormat", "png"),
                                                               shotTextSetter("fileFormat"), 100)));
    capture->addRow(new SettingsRow(text("shot.includeCursor"), {},
                                    defaultsSwitch("showCursorInScreenshots", false)));
    capture->addRow(
        new SettingsRow(text("shot.freezeScreen"), {}, defaultsSwitch("freezeScreen", false)));
    capture->addRow(new SettingsRow(
        text("shot.selfTimer"), {},
        boundDropdown<std::int64_t>(
            shotNumbered({3, 5, 10}, "shot.seconds"), intGet("selfTimerSeconds", 5),
            [](const std::int64_t &v) { Settings::shared().setInt("selfTimerSeconds", v); }, 100)));
    auto deleteOptions = shotNumbered({7, 14, 30, 60, 90, 180}, "shot.autoDeleteDays");
    // Zero means off and is also the default. It gets its own wording at the head of the list,
    // since the day pattern would label it as a number of days.
    deleteOptions.insert(deleteOptions.begin(), {0, text("shot.autoDeleteOff")});
    auto *autoDelete = boundDropdown<std::int64_t>(
        deleteOptions, intGet("autoDeleteAfterDays", 0),
        [](const std::int64_t &v) {
            // The new age is stored before pruning because the call below is given no age.
            // Shortening it, say from 90 to 7, therefore acts on existing captures at once.
            Settings::shared().setInt("autoDeleteAfterDays", v);
            HistoryStore::pruneOldCaptures();
        },
        140);
    autoDelete->setObjectName(QStringLiteral("autoDelete"));
    capture->addRow(
        new SettingsRow(text("shot.autoDelete"), text("shot.autoDeleteNote"), autoDelete));
    add(capture);

    auto *ocr = new SettingsCard(this);
    // The stored values are fixed codes and only the labels are translated, so changing the
    // interface language leaves the choice intact.
    ocr->addRow(new SettingsRow(text("shot.ocrLanguage"), {},
                                boundDropdown<std::string>({{"auto", text("shot.ocrAuto")},
                                                            {"ja", text("shot.ocrJa")},
                                                            {"en", text("shot.ocrEn")},
                                                            {"zh", text("shot.ocrZh")},
                                                            {"ko", text("shot.ocrKo")}},
                                                           shotTextGetter("ocrLanguage", "auto"),
                                                           shotTextSetter("ocrLanguage"), 140)));
    ocr->addRow(new SettingsRow(text("shot.keepLineBreaks"), {},
                                defaultsSwitch("ocrKeepLineBreaks", true)));
    ocr->addRow(
        new SettingsRow(text("shot.detectLinks"), {}, defaultsSwitch("ocrDetectLinks", true)));
    add(ocr);
    column()->addStretch(1);
}

} // namespace pictavo
