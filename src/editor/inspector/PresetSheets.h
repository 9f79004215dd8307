#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace pictavo {

// The questions of the preset rows as sheets on the editor window (window-modal, so the other
// windows stay usable). Escape answers "キャンセル".
namespace PresetSheets {

// A name field of 220 x 24 with "保存" and "キャンセル"; `done` gets the text, or none when
// cancelled.
void askText(QWidget *window, const QString &message, const QString &placeholder,
             const QString &initial, std::function<void(std::optional<QString>)> done);
// "このスタイルプリセットを削除しますか？" with "削除" and "キャンセル"; `done` runs only on
// "削除".
void confirmDelete(QWidget *window, std::function<void()> done);

} // namespace PresetSheets
} // namespace pictavo
