#pragma once

#include "panels/RadialMenuScheduler.h"

#include <QDBusConnection>
#include <QPointF>
#include <QRectF>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace pictavo {

class ShakeHUDView;
class RadialMenuLayoutBus;

// The HUD's window: frameless, on top, not taking the keyboard unless asked; Escape closes it.
class RadialPanel : public QWidget {
public:
    RadialPanel();
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

// The capture HUD: opens at the pointer (shake, hot key), hanging under the top of the screen
// (modifier hold) or beside Control Center, closes on a choice, a background or outside click,
// Escape or a request, and runs the chosen tile's action 0.05 s after closing. In Control Center
// mode it announces its frame on the session bus and stacks itself above the sibling's panel.
// Points given and returned are in screen space (origin at the lower left of the primary
// screen, y upwards). Main thread only.
class RadialMenu {
public:
    static RadialMenu &shared();
    explicit RadialMenu(RadialMenuScheduler scheduler);
    ~RadialMenu();

    // Listens for the sibling's announcements on the connection and announces there.
    void attachBus(QDBusConnection connection);

    void toggle(QPointF point, bool takeKey);
    void show(QPointF point, bool takeKey);
    void showForModifier();
    // `ccRect` is in window-list coordinates (origin at the upper left of the primary screen,
    // y downwards).
    void showForControlCenter(std::optional<QRectF> ccRect);
    void dismiss(std::function<void()> then = {});
    void prewarm();
    // Announces the panel's state (also at launch, hidden).
    void postLayout(bool visible, const QRectF &frame);

    // The panel's frame while the HUD is open; none otherwise.
    std::optional<QRectF> debugPanelFrame() const;
    bool isVisible() const { return isVisible_; }
    bool ccMode() const { return ccMode_; }
    bool ccWaitingPeer() const { return ccWaitingPeer_; }
    RadialPanel *panel() const { return panel_.get(); }
    ShakeHUDView *hud() const { return hud_; }

    // One announcement of the sibling panel (what the bus hands over).
    void receiveLayout(const QVariantMap &map);

    // Where the pointer is (screen space); the cursor position unless a test sets it.
    std::function<QPointF()> mouseLocation;
    // Whether the panel can be ordered front at opacity 0 without being seen (the warm-up's way);
    // the window system's answer unless a test sets it.
    std::function<bool()> transparentStaysUnseen;

private:
    RadialPanel &ensurePanel(bool recording, bool row8, double scale);
    ShakeHUDView *makeHUD(bool recording, bool row8, double scale);
    void setOrigin(QPointF origin);
    QRectF panelFrame() const;
    void orderFront();
    void installOutsideMonitor();
    void onShortcutsChanged();
    bool openingGuard() const;

    RadialMenuScheduler scheduler_;
    std::unique_ptr<RadialPanel> panel_;
    ShakeHUDView *hud_ = nullptr;
    bool hudRecording_ = false;
    bool hudRow8_ = false;
    double hudScale_ = 1;
    std::optional<QRectF> pendingPeerFrame_;
    RadialMenuScheduler::Cancel peerSnapWork_;
    bool ccWaitingPeer_ = false;
    RadialMenuScheduler::Cancel ccWaitTimeout_;
    int outsideMonitor_ = 0;
    bool isVisible_ = false;
    bool ccMode_ = false;
    std::unique_ptr<RadialMenuLayoutBus> bus_;
    std::uint64_t shortcutObserver_ = 0;
    std::shared_ptr<bool> alive_;
};

} // namespace pictavo
