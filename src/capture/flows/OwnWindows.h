#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace pictavo {

// The program's own windows as the user sees them: editors, settings, cards, pinned pictures.
// Not Qt's helpers that belong to the desktop's shell (the tray icon's embedded window), nor
// menus and tool tips, which close by themselves.
namespace OwnWindows {

bool isOwnWindow(const QWidget &widget);

// The visible own top-level windows, but those in `kept`.
std::vector<QWidget *> visible(const std::vector<QWidget *> &kept = {});

// Hides the visible own windows (but those in `kept`) until `restore`: what a timed capture
// does so that the program is not in its own picture.
class HiddenWhileCapturing {
public:
    void hide(const std::vector<QWidget *> &kept);
    // Shows again the windows `hide` hid that still exist; a second call does nothing.
    void restore();

private:
    std::vector<QPointer<QWidget>> hidden_;
};

} // namespace OwnWindows

} // namespace pictavo
