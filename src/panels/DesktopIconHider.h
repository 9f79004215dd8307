#pragma once

#include <QWidget>
#include <memory>
#include <vector>

namespace pictavo {

// Hides the desktop's icons without touching the desktop: one cover per screen, just above the
// desktop window and below every other window, showing that screen's wallpaper (or a dark
// blue-grey fill when there is none). Clicks pass through the covers. Main thread only.
class DesktopIconHider {
public:
    static DesktopIconHider &shared();

    // Shows a cover on every screen when none is shown, else removes them.
    void toggle();
    // The covers shown now; empty while the icons are visible.
    std::vector<QWidget *> windows() const;

    // The fill of a screen without a readable wallpaper.
    static QColor fallbackFill();

private:
    std::vector<std::unique_ptr<QWidget>> windows_;
};

} // namespace pictavo
