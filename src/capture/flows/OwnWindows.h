#pragma once

#include <QPointer>
#include <QRectF>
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

// The program's visible top-level windows that cover part of `displayArea` (display space,
// points): its own windows and its passing overlays (toasts, tool tips, menus), never the tray
// icon's window.
std::vector<QWidget *> over(const QRectF &displayArea);

// Hides the visible own windows (but those in `kept`) until `restore`: what a timed capture
// does so that the program is not in its own picture.
class HiddenWhileCapturing {
public:
    void hide(const std::vector<QWidget *> &kept);
    // Hides exactly `windows` (the visible ones) until `restore`.
    void hideOnly(const std::vector<QWidget *> &windows);
    // Shows again the windows `hide` hid that still exist; a second call does nothing.
    void restore();

private:
    std::vector<QPointer<QWidget>> hidden_;
};

} // namespace OwnWindows

} // namespace pictavo
