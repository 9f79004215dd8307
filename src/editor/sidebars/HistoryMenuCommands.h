#pragma once

#include <QVariant>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The library list's context-menu commands on the files a menu item carries (its data: a list
// of file URLs). Anything else carried makes them do nothing. Main thread.
namespace HistoryMenuCommands {

// The local files of a menu item's data; none when it is not a list of file URLs.
std::optional<std::vector<std::filesystem::path>> filesOf(const QVariant &represented);
// The paths, one a line without a final line break, on the clipboard; then the toast
// "パスをコピーしました". False when the data carried no files.
bool historyMenuCopyPath(const QVariant &represented,
                         const std::function<void(const QString &, double)> &toast);
// The files selected in the file manager; false when the item names no local files. `done`, when
// given, is told later on the main thread whether a file manager showed them.
bool historyMenuRevealInFinder(const QVariant &represented,
                               std::function<void(bool shown)> done = {});

} // namespace HistoryMenuCommands
} // namespace pictavo
