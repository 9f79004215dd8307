#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace pictavo {

// The HUD's grid, in points from the view's top-left corner: eight tiles of 84 × 64 (76 when
// any tile shows a shortcut), 4 apart inside a margin of 14, all times the scale; or one stop
// tile in a view two columns wide while a recording runs.
struct ShakeHUDViewLayout {
    QSizeF size;
    int columns = 0;
    int rows = 0;
    bool shortcutRow = false;
    std::vector<QRectF> tiles; // eight, or the one stop tile

    static ShakeHUDViewLayout make(bool recording, bool row8, double scale, bool anyShortcut);
};

} // namespace pictavo
