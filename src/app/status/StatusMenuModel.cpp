#include "app/status/StatusMenuModel.h"

#include <algorithm>
#include <cmath>

namespace pictavo::StatusMenuModel {

const std::vector<Entry> &entries() {
    using C = Command;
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
        {false, C::settings, "menu.settings", "", "", false, "Ctrl+,"},
        {false, C::guide, "menu.guide", "", "", false},
        {true},
        {false, C::about, "menu.about", "", "", false},
        {false, C::quit, "menu.quit", "", "", false},
    };
    return list;
}

QString shortcutText(const std::optional<KeyCombo> &combo) {
    if (!combo)
        return {};
    const QString name = KeyCombo::keyName(combo->keyCode);
    if (name.size() != 1)
        return {};
    QString text;
    if (combo->modifiers & KeyCombo::commandFlag)
        text += QStringLiteral("Super+");
    if (combo->modifiers & KeyCombo::controlFlag)
        text += QStringLiteral("Ctrl+");
    if (combo->modifiers & KeyCombo::optionFlag)
        text += QStringLiteral("Alt+");
    if (combo->modifiers & KeyCombo::shiftFlag)
        text += QStringLiteral("Shift+");
    return text + name.toUpper();
}

QSize thumbnailSize(QSize pixels) {
    const double h = pixels.height();
    const double w = pixels.width();
    const double aspectWidth = h <= 1 ? w * 32 : 32 * w / h;
    const int width = int(std::lround(std::clamp(aspectWidth, 20.0, 56.0)));
    return {width, 32};
}

QString recordingClock(long long seconds) {
    seconds = std::max(0LL, seconds);
    return QStringLiteral(" %1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace pictavo::StatusMenuModel
