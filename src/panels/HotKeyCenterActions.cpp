/*
 * Routes shortcut actions to functions the application installed, or straight to the icon hider
 * and the radial menu. perform closes a visible radial menu first and then hands the action to
 * performNow, which asks the session whether the action is withheld before it dispatches. The
 * installed functions sit in one static table that the dispatch and the state queries both read,
 * so an effect asked for before install has run only leaves a log line.
 */
#include "panels/HotKeyCenterActions.h"

#include "foundation/Toast.h"
#include "foundation/geometry/Geometry.h"
#include "panels/DesktopIconHider.h"
#include "panels/RadialMenu.h"
#include "platform/DebugLog.h"
#include "platform/ScreenSpace.h"
#include "platform/Session.h"

#include <QCursor>
#include <string>

namespace pictavo::HotKeyCenterActions {

namespace {

void hotKeyRunEffect(const std::function<void()> &effect, const char *name) {
    if (effect)
        effect();
    else
        DebugLog::log(std::string("shortcut action: no handler installed for ") + name);
}

// What the session withholds from an action, if anything: the action then says why instead.
const char *withheldFrom(ShortcutAction action) {
    switch (action) {
    case ShortcutAction::toggleDesktopIcons:
        return Session::withheldReason(Session::Withheld::desktopIcons);
    case ShortcutAction::scrollCapture:
        return Session::withheldReason(Session::Withheld::syntheticScroll);
    default:
        return nullptr;
    }
}

} // namespace

ShortcutEffects &effects() {
    // Built on the first call with every function empty. The reference stays valid afterwards,
    // since install assigns into this same object.
    static ShortcutEffects installed;
    return installed;
}

void install(ShortcutEffects e) {
    // Replaces the whole table: a function left unset in e also clears the one installed before
    // it.
    effects() = std::move(e);
}

void perform(ShortcutAction action) {
    RadialMenu &menu = RadialMenu::shared();
    // showHUDMenu skips the dismissal because performNow must still see the menu as visible in
    // order to close it; dismissing it here first could make the toggle open it again.
    if (action != ShortcutAction::showHUDMenu && menu.isVisible())
        menu.dismiss([action] { performNow(action); });
    else
        performNow(action);
}

void performNow(ShortcutAction action) {
    // A null reason lets the action go on. Otherwise its handler is not reached, and the reason
    // itself is the text the user sees.
    if (const char *withheld = withheldFrom(action)) {
        DebugLog::log("shortcut action: " + std::string(ShortcutActions::rawValue(action)) +
                      " is not available on this session");
        Toast::show(QString::fromUtf8(withheld), 3.0);
        return;
    }
    const ShortcutEffects &e = effects();
    using A = ShortcutAction;
    switch (action) {
    case A::blankCanvas:
        return hotKeyRunEffect(e.newBlankCanvas, "newBlankCanvas");
    case A::openClipboard:
        return hotKeyRunEffect(e.openFromClipboard, "openFromClipboard");
    case A::toggleDesktopIcons:
        return DesktopIconHider::shared().toggle();
    case A::showLastCapture:
        return hotKeyRunEffect(e.showLast, "showLast");
    case A::showHUDMenu: {
        RadialMenu &menu = RadialMenu::shared();
        if (menu.isVisible())
            menu.dismiss();
        else
            menu.show(
                ScreenSpace::toScreen(QPointF(QCursor::pos()), Geometry::primaryScreenHeight()),
                true);
        return;
    }
    case A::captureArea:
        return hotKeyRunEffect(e.captureArea, "captureArea");
    case A::capturePreviousArea:
        return hotKeyRunEffect(e.capturePreviousArea, "capturePreviousArea");
    case A::captureFullscreen:
        return hotKeyRunEffect(e.captureFullscreen, "captureFullscreen");
    case A::captureWindow:
        return hotKeyRunEffect(e.captureWindow, "captureWindow");
    case A::scrollCapture:
        return hotKeyRunEffect(e.scrollCapture, "scrollCapture");
    case A::captureTimer:
        return hotKeyRunEffect(e.captureWithTimer, "captureWithTimer");
    case A::captureOCR:
        return hotKeyRunEffect(e.captureOCR, "captureOCR");
    case A::toggleRecord:
    case A::toggleRecordGIF: {
        // Both recording actions share one installed function, told apart by this flag:
        // toggleRecord passes false, toggleRecordGIF true.
        const bool gif = action == A::toggleRecordGIF;
        if (e.toggleRecording)
            e.toggleRecording(gif);
        else
            DebugLog::log("shortcut action: no handler installed for toggleRecording");
        return;
    }
    }
}

bool hasSelectionSession() {
    // The first operand guards the second, as calling an empty std::function throws
    // std::bad_function_call.
    return effects().hasSelectionSession && effects().hasSelectionSession();
}

bool isRecording() {
    return effects().isRecording && effects().isRecording();
}

std::optional<QDateTime> recordingStartedAt() {
    return effects().recordingStartedAt ? effects().recordingStartedAt() : std::nullopt;
}

} // namespace pictavo::HotKeyCenterActions
