#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pictavo {

// What the status menu, the application-wide actions and a second start ask of the capture
// flows and the recorder. The application installs them; one left unset writes a diagnostic
// line when asked for, so an item never fails silently.
struct ShellActions {
    std::function<void()> captureArea;
    std::function<void()> capturePreviousArea;
    std::function<void()> captureFullscreen;
    std::function<void()> captureWindow;
    std::function<void()> scrollCapture;
    std::function<void()> captureWithTimer;
    std::function<void()> captureOCR;
    std::function<void(bool gif)> toggleRecording;
    std::function<bool()> isRecording;
    // The shell's listener: the recorder calls it each time a recording starts or stops.
    std::function<void()> recordingStateChanged;
    std::function<void()> newBlankCanvas;
    std::function<void()> openFromClipboard;
    std::function<void()> openFilePanel;
    std::function<void(const std::filesystem::path &)> openFile;
    std::function<void(const std::filesystem::path &)> openHistoryItem;

    static ShellActions &shared();
};

// Runs `action` or, when it is not installed, logs which one was missing.
void runShellAction(const std::function<void()> &action, const char *name);

// What "Open Editor" (and a bare second start) does when no editor window is open.
enum class OpenEditorChoice { showFrontEditor, newBlankCanvas, presentVideo, presentImage };

// The front editor when one is open; else the newest capture (as a video when it is one, as an
// image when it loads), else a new blank canvas.
OpenEditorChoice decideOpenEditor(bool anEditorIsOpen, bool hasNewestCapture, bool newestIsVideo,
                                  bool newestLoads);

namespace ShellCommands {

// The status menu's first item, a reopen and a bare second start.
void openEditor();
// Opens one file handed to the program, as "Open File…" would.
void openFile(const std::filesystem::path &file);

} // namespace ShellCommands
} // namespace pictavo
