#pragma once

#include <QByteArray>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

// The files a card hands to a drag or to the file manager. They live in a folder only this user
// can enter ($XDG_RUNTIME_DIR/pictavo, mode 0700), each in a folder of its own so that two cards
// never share a file even when their names agree; the files are 0600.
namespace pictavo::QuickAccessOverlayTempFiles {

// The private folder, created when missing. None (with the reason) when it cannot be made, or
// when something that is not our own private folder sits in its place.
std::optional<std::filesystem::path> folder(std::string *error = nullptr);

// Writes `bytes` as `fileName` into a new folder of its own; none when that fails.
std::optional<std::filesystem::path> write(const QByteArray &bytes, const std::string &fileName);

// Removes what the private folder holds that is older than a day; returns how many entries
// went. Run once at start.
int removeStale(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace pictavo::QuickAccessOverlayTempFiles
