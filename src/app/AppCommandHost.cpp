#include "app/AppCommandHost.h"

#include "capture/CaptureEngine.h"
#include "document/payload/CapturedImage.h"
#include "document/payload/PngEncode.h"
#include "foundation/AppLanguage.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "panels/HotKeyCenter.h"
#include "panels/QuickAccessOverlay.h"
#include "panels/RadialMenu.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "settings/LanguageChoice.h"
#include "settings/SettingsWindow.h"

#include <QCoreApplication>
#include <QCursor>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <memory>

namespace pictavo {

std::optional<std::string> AppCommandHost::debugOpenSettings(std::optional<int> tab) {
    return SettingsWindow::shared().openFromControl(tab);
}

std::optional<std::string> AppCommandHost::debugSetLanguage(const std::string &code) {
    LanguageChoice::choose(QString::fromStdString(code));
    return std::string(AppLanguages::rawValue(L10n::shared().language()));
}

bool AppCommandHost::debugSetShortcut(ShortcutAction action, std::optional<KeyCombo> combo) {
    HotKeyCenter::shared().set(combo, action);
    return true;
}

std::optional<CommandHost::ShortcutState> AppCommandHost::debugShortcutState() {
    return ShortcutState{Settings::shared().shortcuts(),
                         HotKeyCenter::shared().debugRegisteredCount()};
}

bool AppCommandHost::debugShowPanel(const std::string &path) {
    const std::optional<CapturedImage> capture = CapturedImage::load(std::filesystem::path(path));
    if (!capture)
        return false;
    QuickAccessOverlay::show(*capture);
    return true;
}

namespace {

// The panel grown by 40 points captured from the screen into `path`, after the reply, on the
// main thread. The window system shows the panel some turns after it was ordered front: the
// capture waits until the panel is exposed and has painted once (at most 2 s), so that the
// picture holds the menu and not what lay under it.
void writeMenuSnapshot(QRectF rect, std::string path) {
    auto *poll = new QTimer(qApp);
    poll->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, rect, path] {
        RadialPanel *panel = RadialMenu::shared().panel();
        QWindow *window = panel ? panel->windowHandle() : nullptr;
        const bool shown = window && window->isExposed();
        if (!shown && ++*tries < 100)
            return;
        poll->deleteLater();
        if (!shown)
            DebugLog::log("shakeMenu: the menu was not shown in 2 s; capturing anyway");
        // One paint of the exposed panel reaches the screen before the capture.
        QTimer::singleShot(shown ? 60 : 0, qApp, [rect, path] {
            const QImage image = CaptureEngine::captureRect(rect);
            const std::optional<QByteArray> png =
                image.isNull() ? std::nullopt : PngEncode::encode(image);
            std::string error;
            if (!png)
                DebugLog::log("shakeMenu: the menu snapshot failed");
            else if (!writeFileAtomically(
                         path, std::string_view(png->constData(), std::size_t(png->size())),
                         &error))
                DebugLog::log("shakeMenu: cannot write " + path + ": " + error);
        });
    });
    poll->start();
}

} // namespace

std::optional<bool> AppCommandHost::debugShakeMenu(const std::string &mode,
                                                   const std::optional<std::string> &shot,
                                                   bool &shotStarted) {
    RadialMenu &menu = RadialMenu::shared();
    if (mode == "show")
        menu.show(QCursor::pos(), true);
    else if (mode == "hide")
        menu.dismiss();
    else
        menu.toggle(QCursor::pos(), true);
    shotStarted = false;
    const std::optional<QRectF> frame = menu.debugPanelFrame();
    if (shot && frame && !frame->isEmpty()) {
        shotStarted = true;
        writeMenuSnapshot(frame->adjusted(-40, -40, 40, 40), *shot);
    }
    return menu.isVisible();
}

} // namespace pictavo
