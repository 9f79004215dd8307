#pragma once

#include "document/library/CloudFilesSpace.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pictavo {

// What a saved capture or recording sends to the cloud by itself: with automatic upload on, the
// file goes to the personal space and its share link to the clipboard; with it off, while the
// library browser shows a cloud library, the file goes into the folder shown there. Neither
// happens without a stored token, and neither asks the user to sign in.
namespace CaptureCloudUpload {

// The library browser's cloud state when the capture is saved.
struct Browse {
    bool active = false; // the browser shows a cloud library
    CloudFilesSpace space = CloudFilesSpace::personal;
    std::optional<std::string> personalFolder; // last shown in the personal space; none: top
    std::optional<std::string> teamFolder;     // last shown in the team space; none: top
};

struct Plan {
    bool automatic = false; // the link goes to the clipboard
    CloudFilesSpace space = CloudFilesSpace::personal;
    std::optional<std::string> folder;
};

// A still capture: the automatic upload when it is on, else the browsed folder's; none when
// signed out or neither applies.
std::optional<Plan> afterCapture(bool autoUpload, bool signedIn, const Browse &browse);
// A recording has no automatic upload: only the browsed folder's, and only with automatic
// upload off.
std::optional<Plan> intoBrowsedFolder(bool autoUpload, bool signedIn, const Browse &browse);

// What the upload's end reaches.
struct Hooks {
    std::function<void(const QString &message, double seconds)> toast;
    std::function<void(const QString &text)> copyText;
    // Tells the cloud library's views that it changed.
    std::function<void()> changed;
    // The application's own: the capture flow's toast, the clipboard, the change notice.
    static Hooks live();
};

// Sends `file` as planned, off the main thread. Afterwards, on the main thread: the link on the
// clipboard and "クラウドへアップロードしました — リンクをコピー" (automatic), or
// "チームへ保存しました" / "クラウドへ保存しました" (browsed folder), then the change notice; a
// failure shows its text. Nothing happens to the local file either way.
void start(const std::filesystem::path &file, const Plan &plan, Hooks hooks = Hooks::live());

// The state of the application now: the stored token and the library browser's cloud state.
bool signedIn();
Browse browseNow();

} // namespace CaptureCloudUpload
} // namespace pictavo
