#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The name `pictavo --action` runs the action by: the raw value with a capital first letter
// (captureFullscreen is CaptureFullscreen).
std::string commandName(ShortcutAction action);
// The whole command line a desktop binds to a key: "pictavo --action CaptureFullscreen".
QString commandLine(ShortcutAction action);

// The localised title: the text of "hk." followed by the raw value.
QString title(ShortcutAction action);
// The same title in English, whatever the interface language (what the desktop's own list of
// shortcuts shows).
QString englishTitle(ShortcutAction action);

// The three display groups (General, Screenshots, Recording) with their localised titles, each
// with its actions in declaration order.
std::vector<std::pair<QString, std::vector<ShortcutAction>>> groups();

} // namespace ShortcutActions

} // namespace pictavo
