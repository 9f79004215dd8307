#pragma once

#include "foundation/ShortcutAction.h"

#include <QDateTime>
#include <functional>
#include <optional>

namespace pictavo {

// What the shortcut actions and the HUD's tiles do, reached through functions that the
// application installs: the capture flows, the editor and the recorder live in layers above
// this one. An effect left unset writes one diagnostic line when it is asked for.
struct ShortcutEffects {
    std::function<void()> newBlankCanvas;
    std::function<void()> openFromClipboard;
    std::function<void()> showLast;
    std::function<void()> captureArea;
    std::function<void()> capturePreviousArea;
    std::function<void()> captureFullscreen;
    std::function<void()> captureWindow;
    std::function<void()> scrollCapture;
    std::function<void()> captureWithTimer;
    std::function<void()> captureOCR;
    std::function<void(bool gif)> toggleRecording;

    // State the HUD reads: whether an area selection is open (the HUD then stays closed),
    // whether a recording runs, and when it started.
    std::function<bool()> hasSelectionSession;
    std::function<bool()> isRecording;
    std::function<std::optional<QDateTime>()> recordingStartedAt;
};

namespace HotKeyCenterActions {

// The installed effects (all unset until the application installs them).
ShortcutEffects &effects();
void install(ShortcutEffects effects);

// Runs an action: a visible HUD closes first and the action follows after the HUD's closing
// delay, except for showHUDMenu, which toggles the HUD itself.
void perform(ShortcutAction action);
// Carries the action out at once.
void performNow(ShortcutAction action);

// The state queries with their safe answers when unset: no selection, not recording.
bool hasSelectionSession();
bool isRecording();
std::optional<QDateTime> recordingStartedAt();

} // namespace HotKeyCenterActions

} // namespace pictavo
