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
    // Opens a file with the desktop's own application for its type (a recording's card, until
    // the editor plays movies); default: the desktop's opener.
    std::function<void(const std::filesystem::path &)> openWithDesktop;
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
