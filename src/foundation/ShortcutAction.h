#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace pictavo {

// The commands a global hot key can carry, in registration order. The raw value (the case name)
// is the member name in the stored shortcut map.
enum class ShortcutAction {
    blankCanvas,
    openClipboard,
    toggleDesktopIcons,
    showLastCapture,
    showHUDMenu,
    captureArea,
    capturePreviousArea,
    captureFullscreen,
    captureWindow,
    scrollCapture,
    captureTimer,
    captureOCR,
    toggleRecord,
    toggleRecordGIF,
};

namespace ShortcutActions {

inline constexpr std::array<ShortcutAction, 14> allCases{
    ShortcutAction::blankCanvas,         ShortcutAction::openClipboard,
    ShortcutAction::toggleDesktopIcons,  ShortcutAction::showLastCapture,
    ShortcutAction::showHUDMenu,         ShortcutAction::captureArea,
    ShortcutAction::capturePreviousArea, ShortcutAction::captureFullscreen,
    ShortcutAction::captureWindow,       ShortcutAction::scrollCapture,
    ShortcutAction::captureTimer,        ShortcutAction::captureOCR,
    ShortcutAction::toggleRecord,        ShortcutAction::toggleRecordGIF};

std::string_view rawValue(ShortcutAction action);
// Exact, case-sensitive.
std::optional<ShortcutAction> fromRaw(std::string_view raw);

} // namespace ShortcutActions

} // namespace pictavo
