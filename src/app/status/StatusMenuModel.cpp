/*
 * Holds the menu's contents as a table, together with the pure functions that turn shortcuts,
 * picture sizes and recording times into what the menu shows. The status item walks the table to
 * build its actions and walks it again to apply shortcuts and states, so a new item needs a row
 * here and a case where commands are carried out.
 */
#include "app/status/StatusMenuModel.h"

#include <algorithm>
#include <cmath>

namespace pictavo::StatusMenuModel {

namespace {
constexpr std::uint16_t kComma = 43, kQ = 12;
} // namespace

const std::vector<Entry> &entries() {
    using C = Command;
    // The rows stand in menu order, and a row with just true is a separator. The list is built on
    // the first call and lives until the program ends, so references to it stay valid.
    static const std::vector<Entry> list{
        {false, C::openEditor, "menu.openEditor", "document-edit", "", false},
        {true},
        {false, C::captureArea, "menu.captureArea", "zoom-select", "captureArea", true},
        {false, C::capturePreviousArea, "menu.capturePrevious", "edit-undo", "capturePreviousArea",
         true},
        {false, C::captureFullscreen, "menu.captureFullscreen", "video-display",
         "captureFullscreen", true},
        {false, C::captureWindow, "menu.captureWindow", "window-new", "captureWindow", true},
        {false, C::scrollCapture, "menu.scrollCapture", "go-bottom", "scrollCapture", true},
        {false, C::captureWithTimer, "menu.selfTimer5", "chronometer", "captureTimer", true},
        {true},
        {false, C::captureOCR, "menu.ocr", "format-text-bold", "captureOCR", true},
        {true},
        {false, C::toggleRecord, "menu.record", "media-record", "toggleRecord", false},
        {false, C::toggleRecordGIF, "menu.recordGIF", "image-x-generic", "toggleRecordGIF", false},
        {true},
        {false, C::newBlankCanvas, "menu.newBlankCanvas", "document-new", "blankCanvas", false},
        {false, C::openClipboard, "menu.openClipboard", "edit-paste", "openClipboard", false},
        {false, C::openFile, "menu.openFile", "document-open", "", false},
        {false, C::history, "menu.history", "document-open-recent", "", false},
        {true},
        {false, C::toggleDesktopIcons, "menu.hideDesktopIcons", "view-hidden", "toggleDesktopIcons",
         false},
        {false, C::openSaveFolder, "menu.openSaveFolder", "folder", "", false},
        {true},
        // Ctrl+comma opens the settings from every window of the program.
        {false, C::settings, "menu.settings", "", "", false,
         KeyCombo{kComma, KeyCombo::commandFlag}},
        {false, C::guide, "menu.guide", "", "", false},
        {true},
        {false, C::about, "menu.about", "", "", false},
        {false, C::quit, "menu.quit", "", "", false, KeyCombo{kQ, KeyCombo::commandFlag}},
    };
    return list;
}

QString shortcutText(const std::optional<KeyCombo> &combo) {
    if (!combo)
        return {};
    // Named keys too (F5, Space, Print): on Linux the menu shows the chord as text, so the
    // label is always the chord that fires; only a key without a name shows nothing.
    if (KeyCombo::keyName(combo->keyCode).isEmpty())
        return {};
    return combo->display();
}

std::optional<Command> commandForKeys(const KeyCombo &pressed) {
    for (const Entry &e : entries())
        if (!e.separator && e.fixedKeys == pressed)
            return e.command;
    return std::nullopt;
}

// The height is fixed at 32 and the width follows the picture's shape, held between 20 and 56:
// 1920 by 1080 gives 56.9 and so 56, 100 by 400 gives 8 and so 20.
QSize thumbnailSize(QSize pixels) {
    const double h = pixels.height();
    const double w = pixels.width();
    // A height of 0 or 1 counts as 1, which avoids dividing by zero.
    const double aspectWidth = h <= 1 ? w * 32 : 32 * w / h;
    const int width = int(std::lround(std::clamp(aspectWidth, 20.0, 56.0)));
    return {width, 32};
}

QString recordingClock(long long seconds) {
    // A clock set back during a recording would give a negative time; it shows as 0:00.
    seconds = std::max(0LL, seconds);
    // Minutes are not turned into hours: 65 seconds read 1:05 and 3600 read 60:00.
    return QStringLiteral(" %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace pictavo::StatusMenuModel
