#include "foundation/ShortcutAction.h"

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

} // namespace pictavo::ShortcutActions
