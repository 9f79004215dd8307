#pragma once

#include "document/payload/CapturedImage.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo {

// What the quick-access cards and pins reach above their layer. The application installs these
// at start-up; tests install recorders. A missing hook is skipped with a diagnostic line, except
// where a default is named.
struct QuickAccessOverlayHooks {
    // Opens a capture in an editor window (annotate and a click on a card).
    std::function<void(const CapturedImage &)> presentCapture;
    // Opens a movie or an animated GIF in an editor's video mode (annotate and a click on a
    // recording's card).
    std::function<void(const std::filesystem::path &)> presentVideo;
    // Shows a file selected in the desktop's file manager (share).
    std::function<void(const std::filesystem::path &)> revealInFileManager;
    // Shows a transient message for `seconds`; default: the toast panel.
    std::function<void(const QString &message, double seconds)> toast;
    // Asks where to save a copy, offering `suggestedName` of the type `extension`, and answers
    // through `done` (none when cancelled); default: a save dialog that does not block.
    std::function<void(const QString &suggestedName, const QString &extension,
                       std::function<void(std::optional<std::filesystem::path>)> done)>
        chooseSaveTarget;

    // Asks the user to sign in to the cloud (an upload without an account); missing: a
    // diagnostic line and nothing else.
    std::function<void()> askCloudSignIn;

    static QuickAccessOverlayHooks &shared();
};

} // namespace pictavo
