#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

namespace pictavo::QuickAccessOverlaySaveDialog {

// A save dialog above every window, offering `suggestedName` of the type `extension` in the
// source's folder (or the save folder). It does not block: `done` gets the chosen file, or
// none when the dialog is cancelled.
void open(const QString &suggestedName, const QString &extension,
          const std::optional<std::filesystem::path> &source,
          std::function<void(std::optional<std::filesystem::path>)> done);

} // namespace pictavo::QuickAccessOverlaySaveDialog
