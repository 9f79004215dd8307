#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The desktop's file services: the Trash, the desktop picture and the file manager.
namespace pictavo::Workspace {

// Moves the item (a file, or a folder with everything in it) to the freedesktop Trash of its
// volume, writing the ".trashinfo" record that lets the file manager put it back. A symbolic
// link is trashed as the link itself. False, with a reason in `error`, when it failed.
bool moveToTrash(const std::filesystem::path &item, std::string *error = nullptr);

// The picture file that the desktop environment says is the wallpaper (GNOME's
// "org.gnome.desktop.background picture-uri"); nullopt when none is set, the desktop says
// nothing, or the setting is not a local file.
std::optional<std::filesystem::path> desktopImageURL();

// Shows the files selected together in one window of the desktop's file manager
// (org.freedesktop.FileManager1 ShowItems on the session bus the caller's environment names).
// The call is answered on a background thread: a file manager that is slow to start never holds
// the caller. `done`, when given, is told on the main thread whether a file manager answered
// (within three seconds); at once with false when there is nothing to show or no bus.
void revealInFileManager(const std::vector<std::filesystem::path> &files,
                         std::function<void(bool shown)> done = {});
void revealInFileManager(const std::filesystem::path &file,
                         std::function<void(bool shown)> done = {});
// Shows the file selected in the file manager; where none answers, opens the folder holding it
// with the desktop's handler for folders (xdg-open). Both are logged when they fail.
void revealOrOpenFolder(const std::filesystem::path &file);

// Opens a web address in the user's browser (xdg-open and the desktop's handlers). Only http and
// https addresses are opened; false when the address is of another kind or nothing opened it.
bool openURL(const std::string &address);

} // namespace pictavo::Workspace
