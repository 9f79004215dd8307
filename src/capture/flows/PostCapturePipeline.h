#pragma once

#include "capture/flows/CaptureCloudUpload.h"
#include "document/payload/CapturedImage.h"
#include "foundation/SettingsKeys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo {

// What happens to a finished still capture: the sound, the editor, the library file, the
// clipboard, the file manager, the cloud, and at the end the quick-access card or one toast naming
// what was done. The steps reach the world only through the environment, so the order, the settings
// each one obeys and the final message are checked without a screen.
namespace PostCapturePipeline {

struct Environment {
    // A user default, read when its step runs.
    std::function<bool(const BoolSetting &)> setting;
    std::function<void()> playSound;
    // The library file's name, taken before its bytes exist so that the editor opens on it;
    // none when no name can be made.
    std::function<std::optional<std::filesystem::path>()> reserve;
    // Writes the PNG (none: the capture could not be encoded) under the reserved name; false
    // when nothing was written there. The name is given up either way. Off the main thread.
    std::function<bool(const std::filesystem::path &, const std::optional<QByteArray> &png)> write;
    // Runs `work` away from the main thread, then `then` on the main thread.
    std::function<void(std::function<void()> work, std::function<void()> then)> inBackground;
    // Tells the library views that its content may have changed.
    std::function<void()> historyChanged;
    std::function<void(const QByteArray &png)> copyPNG;
    // Opens an editor; false when none could be opened.
    std::function<bool(const CapturedImage &)> openEditor;
    // Selects the file in the file manager; false when it could not be shown.
    std::function<bool(const std::filesystem::path &)> reveal;
    std::function<void(const CapturedImage &)> showQuickAccess;
    // The cloud: whether a token is stored, what the library browser shows, and the upload of
    // the saved file as planned. Missing: signed out.
    std::function<bool()> cloudSignedIn;
    std::function<CaptureCloudUpload::Browse()> cloudBrowse;
    std::function<void(const std::filesystem::path &, const CaptureCloudUpload::Plan &)>
        uploadToCloud;
    std::function<void(const QString &message, double seconds)> toast;

    // The application's own: Settings, ImageSaver, the history notification, the clipboard, and
    // the capture hooks for the rest.
    static Environment live();
};

struct Result {
    QStringList words;       // the completed steps' words, translated, in step order
    bool showedCard = false; // the quick-access card ended the flow, not a toast
    CapturedImage capture;   // as handed on: `sourceURL` is the library file when it was saved
};

// The sound and the editor at once (the editor on the library file's name); the PNG encoded and
// written off the main thread; then on the main thread the library's notice, the clipboard, the
// file manager, the cloud and the card or the toast, and last `done`. Nothing reads the file
// before it is written: the steps that do come after the write.
void run(const CapturedImage &capture, const Environment &environment,
         std::function<void(const Result &)> done = {});

// How many runs have not reached their closing steps yet (their file is still being written).
// Main thread.
int unfinished();

// Waits until the files the live environment is writing in the background are written, at most
// `timeout`; false when some are still being written. The program calls it as it quits, so a
// capture taken just before the quit is not cut off. Any thread.
bool finishBackgroundWrites(std::chrono::milliseconds timeout);

// The toast that names the completed steps, such as "保存・コピーしました".
QString summary(const QStringList &translatedWords);

// The diagnostic line written for every capture handled.
std::string diagnosticLine(const CapturedImage &capture);

} // namespace PostCapturePipeline

} // namespace pictavo
