#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace pictavo::CheatSheet {

struct Item {
    QString desc;
    QStringList keys;
};

struct Section {
    QString title;
    std::vector<Item> items;
};

// The editor's shortcuts by category, texts in the current language; the key caps are fixed.
std::vector<Section> sections();
// A cap's text with the modifier symbols written as this desktop names the keys the editor
// really listens for: "⇧⌘S" is "Ctrl+Shift+S", "⌥⌘B" is "Ctrl+Alt+B".
QString linuxKeyCap(const QString &cap);

} // namespace pictavo::CheatSheet
