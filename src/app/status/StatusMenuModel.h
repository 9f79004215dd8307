#pragma once

#include "foundation/KeyCombo.h"

#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The status menu's items in order, what they do and which global shortcut they show.
namespace StatusMenuModel {

enum class Command {
    openEditor,
    captureArea,
    capturePreviousArea,
    captureFullscreen,
    captureWindow,
    scrollCapture,
    captureWithTimer,
    captureOCR,
    toggleRecord,
    toggleRecordGIF,
    newBlankCanvas,
    openClipboard,
    openFile,
    history,
    toggleDesktopIcons,
    openSaveFolder,
    settings,
    guide,
    about,
    quit,
};

struct Entry {
    bool separator = false;
    Command command = Command::openEditor;
    const char *titleKey = "";
    // A freedesktop icon name; empty for none.
    const char *icon = "";
    // The shortcut action whose keys the item shows; empty for none.
    const char *shortcutId = "";
    // Disabled while a recording runs.
    bool captureItem = false;
    // Keys the item always shows and answers while the menu is open (the program's own, not a
    // global shortcut).
    std::optional<KeyCombo> fixedKeys = std::nullopt;
};

// Twenty items with the separators between their groups.
const std::vector<Entry> &entries();

// The keys an item shows for a stored shortcut ("Super+Ctrl+Alt+Shift+A", "Print", the label of
// the chord that fires); empty for none or for a key without a name.
QString shortcutText(const std::optional<KeyCombo> &combo);

// The item whose own keys (`fixedKeys`) are this press, in the stored form; none for any other.
std::optional<Command> commandForKeys(const KeyCombo &pressed);

// The history thumbnail's size in points for an image of `pixels`: 32 high, as wide as the
// aspect asks within 20 to 56.
QSize thumbnailSize(QSize pixels);

// The elapsed recording time shown beside the icon: " m:ss".
QString recordingClock(long long seconds);

} // namespace StatusMenuModel
} // namespace pictavo
