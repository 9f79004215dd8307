#include "foundation/ShortcutAction.h"

#include "foundation/Localization.h"
#include "foundation/LocalizationTables.h"

namespace pictavo::ShortcutActions {

namespace {
constexpr std::array<std::string_view, 14> kRaw{
    "blankCanvas",  "openClipboard",       "toggleDesktopIcons", "showLastCapture", "showHUDMenu",
    "captureArea",  "capturePreviousArea", "captureFullscreen",  "captureWindow",   "scrollCapture",
    "captureTimer", "captureOCR",          "toggleRecord",       "toggleRecordGIF"};
}

std::string_view rawValue(ShortcutAction action) {
    return kRaw[static_cast<size_t>(action)];
}

std::optional<ShortcutAction> fromRaw(std::string_view raw) {
    for (size_t i = 0; i < kRaw.size(); ++i)
        if (kRaw[i] == raw)
            return allCases[i];
    return std::nullopt;
}

std::string commandName(ShortcutAction action) {
    std::string name(rawValue(action));
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = char(name[0] - 'a' + 'A');
    return name;
}

QString commandLine(ShortcutAction action) {
    return QStringLiteral("pictavo --action ") + QString::fromStdString(commandName(action));
}

QString title(ShortcutAction action) {
    return L10n::shared().string("hk." + std::string(rawValue(action)));
}

QString englishTitle(ShortcutAction action) {
    const std::string_view raw = rawValue(action);
    const QString id = QStringLiteral("hk.") + QString::fromUtf8(raw.data(), qsizetype(raw.size()));
    return LocalizationTables::table(AppLanguage::en).value(id, id);
}

std::vector<std::pair<QString, std::vector<ShortcutAction>>> groups() {
    using A = ShortcutAction;
    return {{L10n::shared().string("hk.groupGeneral"),
             {A::blankCanvas, A::openClipboard, A::toggleDesktopIcons, A::showLastCapture,
              A::showHUDMenu}},
            {L10n::shared().string("hk.groupScreenshots"),
             {A::captureArea, A::capturePreviousArea, A::captureFullscreen, A::captureWindow,
              A::scrollCapture, A::captureTimer, A::captureOCR}},
            {L10n::shared().string("hk.groupRecording"), {A::toggleRecord, A::toggleRecordGIF}}};
}

} // namespace pictavo::ShortcutActions
