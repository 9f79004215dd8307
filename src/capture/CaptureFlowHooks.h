#pragma once

#include "document/payload/CapturedImage.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace pictavo {

// What the capture flows reach above their layer: the editor, the quick-access overlay, the
// usage reporter, the recorder, the file manager. The application installs these at start-up;
// tests install recorders. A missing hook is skipped (with a diagnostic line where something the
// user asked for is lost), except where a default is named.
struct CaptureFlowHooks {
    // Opens a capture in an editor window.
    std::function<void(const CapturedImage &)> presentEditor;
    // Opens a movie, a video project or an animated GIF in the video editor; absent until the
    // video editor exists, and such a file then reports that it cannot be opened.
    std::function<void(const std::filesystem::path &)> presentVideo;
    // Starts a blank video of the size in pixels and the duration in seconds on a clear base;
    // absent until the video editor exists, and the new-canvas dialog then offers stills only.
    std::function<void(QSize size, double seconds)> presentBlankVideo;
    // Shows the quick-access card for a finished capture.
    std::function<void(const CapturedImage &)> showQuickAccess;
    // Records one usage event ("capture.result") with its properties.
    std::function<void(const std::string &name, const nlohmann::json &properties)> recordUsage;
    // Whether a screen recording runs; absent: none does.
    std::function<bool()> isRecording;
    // Shows a file selected in the desktop's file manager (or, without one, its folder); true
    // when it was asked to: the answer comes later and is not waited for.
    std::function<bool(const std::filesystem::path &)> revealInFileManager;
    // Plays the short capture sound.
    std::function<void()> playCaptureSound;
    // Hides and shows the application's windows around a timed capture.
    std::function<void()> hideApplication;
    std::function<void()> unhideApplication;
    // Shows a transient message for `seconds`; default: the toast panel.
    std::function<void(const QString &message, double seconds)> toast;
    // Runs `step` on the main thread after `ms`: every wait of the coordinator's flows (the
    // settle time, the self-timer's seconds) goes through it; default: a timer.
    std::function<void(int ms, std::function<void()> step)> later;

    static CaptureFlowHooks &shared();

    // Through `toast` when installed, else the toast panel.
    static void showToast(const QString &message, double seconds = 2.0);
    static bool recording();
    // Through `later` when installed, else a single-shot timer on the application.
    static void runLater(int ms, std::function<void()> step);
};

} // namespace pictavo
