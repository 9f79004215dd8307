#pragma once

#include "capture/flows/CaptureCloudUpload.h"
#include "document/payload/CapturedImage.h"
#include "foundation/SettingsKeys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo {

// What happens to a finished still capture: the sound, the library file, the clipboard, the
// editor, the file manager, the cloud, and at the end the quick-access card or one toast naming
// what was done. The steps reach the world only through the environment, so the order, the settings
// each one obeys and the final message are checked without a screen.
namespace PostCapturePipeline {

struct Environment {
    // A user default, read when its step runs.
    std::function<bool(const BoolSetting &)> setting;
    std::function<void()> playSound;
    // Writes the PNG into the library; the new file, or none when it could not be written.
    std::function<std::optional<std::filesystem::path>(const QByteArray &png)> save;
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

Result run(const CapturedImage &capture, const Environment &environment);

// The toast that names the completed steps, such as "保存・コピーしました".
QString summary(const QStringList &translatedWords);

// The diagnostic line written for every capture handled.
std::string diagnosticLine(const CapturedImage &capture);

} // namespace PostCapturePipeline

} // namespace pictavo
