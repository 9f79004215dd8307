#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The desktop's file services: the Trash and the desktop picture.
namespace pictavo::Workspace {

// Moves the item (a file, or a folder with everything in it) to the freedesktop Trash of its
// volume, writing the ".trashinfo" record that lets the file manager put it back. A symbolic
// link is trashed as the link itself. False, with a reason in `error`, when it failed.
bool moveToTrash(const std::filesystem::path &item, std::string *error = nullptr);

// The picture file that the desktop environment says is the wallpaper (GNOME's
// "org.gnome.desktop.background picture-uri"); nullopt when none is set, the desktop says
// nothing, or the setting is not a local file.
std::optional<std::filesystem::path> desktopImageURL();

// Opens the file manager on the file's folder with the file selected (the freedesktop
// FileManager1 service on the session bus). False, with a reason in `error`, when no file
// manager answered. Main thread; waits at most 1.5 s.
bool revealInFileManager(const std::filesystem::path &file, std::string *error = nullptr);

} // namespace pictavo::Workspace
