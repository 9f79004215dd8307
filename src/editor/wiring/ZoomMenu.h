#pragma once

#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QMenu;
class QWidget;

namespace pictavo::ZoomMenu {

// The zoom levels the menu offers, in percent.
inline constexpr int percents[] = {50, 100, 200, 400, 1000};

enum class Kind { zoomIn, zoomOut, fit, percent, separator };

struct Item {
    Kind kind = Kind::separator;
    QString title;
    // The window's key for the same zoom, shown beside the title; empty for none.
    QKeySequence keys;
    int percent = 0; // the level of a percentage item
    bool checked = false;
};

// The menu's rows for the editor's zoom state: zoom in, zoom out, fit, then the levels. A level
// is checked only outside fit mode, when the magnification in whole percent is that level.
std::vector<Item> items(bool fitMode, double magnification);

// The menu of those rows; `chosen` receives the chosen row. The menu is at least as wide as
// `button` and deletes itself once closed.
QMenu *build(const std::vector<Item> &rows, QWidget *button,
             std::function<void(const Item &)> chosen);

// Pops the menu up over `button` with its last row at the button's bottom-left corner.
void popUp(QMenu *menu, QWidget *button);

} // namespace pictavo::ZoomMenu
