/*
 * Runs a HUD in one reusable panel that opens at a point, for a modifier or for the control
 * center. The three openers follow one order: guard, mark visible, ensure the panel, place it,
 * bring it forward; dismiss() undoes this and can run an action afterwards. In control center mode
 * the panel also exchanges frames with a peer over D-Bus, with a timer for a peer that stays
 * silent. Placement is reckoned in screen space and flipped to Qt's coordinates when the panel
 * moves. Callbacks that touch the menu first check a weak pointer to `alive_`, since they can
 * outlast it.
 */
#include "panels/RadialMenu.h"
#include "foundation/OpaqueShape.h"

#include "foundation/Settings.h"
#include "foundation/geometry/Geometry.h"
#include "panels/HotKeyCenter.h"
#include "panels/HotKeyCenterActions.h"
#include "panels/RadialMenuLayoutBus.h"
#include "panels/RadialMenuPlacement.h"
#include "panels/ShakeHUDView.h"
#include "platform/Defaults.h"
#include "platform/NotificationCenter.h"
#include "platform/PointerHook.h"
#include "platform/ScreenSpace.h"
#include "platform/WindowVisibility.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace pictavo {

namespace {

constexpr const char *kRadialPeerHeightKey = "hud.peer.h";

// The screens at one moment. The two lists run in parallel, so one index serves both; `mainIndex`
// stays -1 when there is no primary screen.
struct RadialScreens {
    std::vector<QRectF> frames;  // screen space
    std::vector<QRectF> visible; // screen space
    int mainIndex = -1;
};

RadialScreens radialScreens() {
    RadialScreens s;
    const double H = Geometry::primaryScreenHeight();
    const auto screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        s.frames.push_back(ScreenSpace::toScreen(QRectF(screens[i]->geometry()), H));
        s.visible.push_back(ScreenSpace::toScreen(QRectF(screens[i]->availableGeometry()), H));
        if (screens[i] == QGuiApplication::primaryScreen())
            s.mainIndex = i;
    }
    return s;
}

// Checks the stored type, not whether a conversion works: QVariant would also turn the text "12"
// into a number.
bool radialIsNumber(const QVariant &v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

} // namespace

RadialPanel::RadialPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the panel leaves the keyboard focus where it was; show() activates it separately on
    // request.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Pictavo HUD"));
    keepOpaqueShapeWithoutCompositor(this);
}

void RadialPanel::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        if (onEscape)
            onEscape();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

RadialMenu &RadialMenu::shared() {
    // Never deleted, so the destructor does not run at program exit, when Qt's application object
    // may already be gone. The bus is attached here and not in the constructor: a menu built
    // directly has none, and its postLayout() sends nothing.
    static RadialMenu *menu = [] {
        auto *m = new RadialMenu(RadialMenuScheduler::mainLoop());
        m->attachBus(QDBusConnection::sessionBus());
        return m;
    }();
    return *menu;
}

RadialMenu::RadialMenu(RadialMenuScheduler scheduler)
    : scheduler_(std::move(scheduler)), alive_(std::make_shared<bool>(true)) {
    mouseLocation = [] {
        return ScreenSpace::toScreen(QPointF(QCursor::pos()), Geometry::primaryScreenHeight());
    };
    transparentStaysUnseen = [] { return WindowVisibility::transparentWindowsStayUnseen(); };
    shortcutObserver_ = NotificationCenter::shared().addObserver(
        HotKeyCenter::changedNotification,
        [weak = std::weak_ptr<bool>(alive_), this](const Notification &) {
            if (weak.lock())
                onShortcutsChanged();
        });
}

RadialMenu::~RadialMenu() {
    NotificationCenter::shared().removeObserver(shortcutObserver_);
    if (outsideMonitor_)
        PointerHook::shared().unsubscribe(outsideMonitor_);
    // Timers started without keeping a handle, as in prewarm(), are not cancelled here; they find
    // `alive_` expired and return.
    RadialMenuScheduler::cancel(peerSnapWork_);
    RadialMenuScheduler::cancel(ccWaitTimeout_);
}

void RadialMenu::attachBus(QDBusConnection connection) {
    bus_ = std::make_unique<RadialMenuLayoutBus>();
    bus_->attach(connection, [this](const QVariantMap &map) { receiveLayout(map); });
}

bool RadialMenu::openingGuard() const {
    return isVisible_ || HotKeyCenterActions::hasSelectionSession();
}

ShakeHUDView *RadialMenu::makeHUD(bool recording, bool row8, double scale) {
    auto *view = new ShakeHUDView(recording, row8, scale);
    std::weak_ptr<bool> weak = alive_;
    view->onDismiss = [weak, this] {
        if (weak.lock())
            dismiss();
    };
    // The action is handed to dismiss(), so the panel is hidden before the action runs.
    view->onSelect = [weak, this](std::function<void()> action) {
        if (weak.lock())
            dismiss(std::move(action));
    };
    return view;
}

// Reuses the HUD when recording state, row and scale all match, and otherwise replaces it inside
// the same panel. Going from show() (false, 1) to showForModifier() (true, 0.8) therefore builds a
// new HUD but keeps the native window.
RadialPanel &RadialMenu::ensurePanel(bool recording, bool row8, double scale) {
    if (panel_ && hud_ && hudRecording_ == recording && hudRow8_ == row8 && hudScale_ == scale)
        return *panel_;
    if (!panel_) {
        panel_ = std::make_unique<RadialPanel>();
        std::weak_ptr<bool> weak = alive_;
        panel_->onEscape = [weak, this] {
            if (weak.lock())
                dismiss();
        };
    }
    if (hud_) {
        hud_->stopTimer();
        delete hud_;
    }
    hud_ = makeHUD(recording, row8, scale);
    hud_->setParent(panel_.get());
    hud_->move(0, 0);
    hud_->show();
    // The panel takes its size from the HUD, so an origin that depends on the size can be worked
    // out only after this call.
    panel_->setFixedSize(hud_->size());
    hudRecording_ = recording;
    hudRow8_ = row8;
    hudScale_ = scale;
    return *panel_;
}

QRectF RadialMenu::panelFrame() const {
    return ScreenSpace::toScreen(QRectF(panel_->pos(), QSizeF(panel_->size())),
                                 Geometry::primaryScreenHeight());
}

void RadialMenu::setOrigin(QPointF origin) {
    // `origin` is the lower-left corner in screen space, while move() wants the upper-left one, so
    // the flip needs the panel's height too.
    const QRectF display = ScreenSpace::toDisplay(QRectF(origin, QSizeF(panel_->size())),
                                                  Geometry::primaryScreenHeight());
    panel_->move(display.topLeft().toPoint());
}

void RadialMenu::orderFront() {
    // prewarm() may have left the opacity at 0 with its timer still pending.
    panel_->setWindowOpacity(1);
    panel_->show();
    panel_->raise();
    // winId() is an X11 window number only on this platform, and raiseToTop() works by that
    // number.
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        WindowVisibility::raiseToTop(static_cast<std::uint32_t>(panel_->winId()));
}

void RadialMenu::installOutsideMonitor() {
    // 0 means no subscription, so a second call keeps the one in place.
    if (outsideMonitor_)
        return;
    std::weak_ptr<bool> weak = alive_;
    outsideMonitor_ = PointerHook::shared().subscribe([weak, this](const PointerHook::Event &e) {
        if (!weak.lock() || e.kind != PointerHook::Event::Kind::press ||
            (e.button != 1 && e.button != 3))
            return;
        // Presses on the panel itself belong to its tiles and background.
        if (panel_ && QRectF(panel_->geometry()).contains(e.position))
            return;
        dismiss();
    });
}

void RadialMenu::toggle(QPointF point, bool takeKey) {
    if (isVisible_)
        dismiss();
    else
        show(point, takeKey);
}

void RadialMenu::show(QPointF point, bool takeKey) {
    if (openingGuard())
        return;
    // Set before anything is built: the flag keeps the pending timer of prewarm() from hiding the
    // panel and onShortcutsChanged() from deleting the HUD while the menu is open.
    isVisible_ = true;
    RadialPanel &panel = ensurePanel(HotKeyCenterActions::isRecording(), false, 1);
    panel.setWindowOpacity(1);
    hud_->activate();
    const RadialScreens screens = radialScreens();
    const int i = RadialMenuPlacement::screenFor(point, screens.frames, screens.mainIndex);
    // With no screen at all, an empty frame at the point still gives the placement a position to
    // work from.
    const QRectF vf = i >= 0 ? screens.visible[i] : QRectF(point, QSizeF(0, 0));
    setOrigin(RadialMenuPlacement::pointerOrigin(point, QSizeF(panel.size()), vf));
    orderFront();
    // The panel does not take focus by being shown, so a caller that wants Escape to reach it has
    // to ask for this.
    if (takeKey) {
        panel.activateWindow();
        panel.setFocus();
    }
    installOutsideMonitor();
}

// The pointer only chooses the screen here; the origin follows from the panel's size and that
// screen's visible frame. The keyboard focus is not requested.
void RadialMenu::showForModifier() {
    if (openingGuard())
        return;
    isVisible_ = true;
    RadialPanel &panel = ensurePanel(HotKeyCenterActions::isRecording(), true, 0.8);
    panel.setWindowOpacity(1);
    hud_->activate();
    const QPointF mouse = mouseLocation();
    const RadialScreens screens = radialScreens();
    const int i = RadialMenuPlacement::screenFor(mouse, screens.frames, screens.mainIndex);
    const QRectF vf = i >= 0 ? screens.visible[i] : QRectF(mouse, QSizeF(0, 0));
    setOrigin(RadialMenuPlacement::modifierOrigin(QSizeF(panel.size()), vf));
    orderFront();
    installOutsideMonitor();
}

// Shows the panel at once when no peer height is stored. With a stored height above 0 it puts off
// orderFront() until the peer's frame arrives or 0.7 s pass. Unlike the other openers it installs
// no outside monitor, so a press elsewhere does not dismiss it.
void RadialMenu::showForControlCenter(std::optional<QRectF> ccRect) {
    if (openingGuard())
        return;
    isVisible_ = true;
    ccMode_ = true;
    RadialPanel &panel = ensurePanel(HotKeyCenterActions::isRecording(), true, 1);
    panel.setWindowOpacity(1);
    hud_->activate();
    const QSizeF size(panel.size());
    const RadialScreens screens = radialScreens();
    std::optional<QRectF> cc;
    // Without a rectangle the primary screen is taken, else the first one, else none (-1).
    int i = screens.mainIndex >= 0 ? screens.mainIndex : (screens.frames.empty() ? -1 : 0);
    if (ccRect) {
        // Window-list coordinates flip against the first screen's height.
        const double firstH = screens.frames.empty() ? 0 : screens.frames.front().height();
        cc = ScreenSpace::toScreen(*ccRect, firstH);
        i = RadialMenuPlacement::screenFor(*cc, screens.frames, screens.mainIndex);
    }
    const QRectF vf = i >= 0 ? screens.visible[i] : QRectF();
    // receiveLayout() stores this height; 0 stands for a peer not heard from yet.
    const double peerH = Settings::shared().defaults().number(kRadialPeerHeightKey).value_or(0);
    const QPointF origin = RadialMenuPlacement::controlCenterOrigin(size, vf, cc, peerH);
    setOrigin(origin);
    std::weak_ptr<bool> weak = alive_;
    if (peerH > 0) {
        ccWaitingPeer_ = true;
        // Posted before the panel is brought forward, so that a peer can answer with its own
        // frame, which ends the wait in receiveLayout().
        postLayout(true, panelFrame());
        RadialMenuScheduler::cancel(ccWaitTimeout_);
        // The menu may have been dismissed or the peer may have answered by then, so the state is
        // checked again. Only x is carried over from the first origin.
        ccWaitTimeout_ = scheduler_.after(0.7, [weak, this, x = origin.x(), size, vf] {
            if (!weak.lock() || !ccMode_ || !isVisible_ || !ccWaitingPeer_ || !panel_)
                return;
            ccWaitingPeer_ = false;
            setOrigin(RadialMenuPlacement::controlCenterFallbackOrigin(x, size, vf));
            orderFront();
            postLayout(true, panelFrame());
        });
    } else {
        orderFront();
        postLayout(true, panelFrame());
    }
    const bool onX = QGuiApplication::platformName() == QStringLiteral("xcb");
    // No handle is kept, so dismiss() cannot cancel this one and the checks do that work. If the
    // panel is still waiting for its peer at 0.5 s, nothing happens.
    scheduler_.after(0.5, [weak, this, onX] {
        // A panel that another window hides completely comes to the front once more.
        if (onX && weak.lock() && ccMode_ && isVisible_ && !ccWaitingPeer_ && panel_ &&
            WindowVisibility::isCovered(static_cast<std::uint32_t>(panel_->winId())))
            orderFront();
    });
}

// With nothing open `then` runs at once. Otherwise it runs 0.05 s after the panel is hidden, which
// gives the window system a moment to take it off the screen first.
void RadialMenu::dismiss(std::function<void()> then) {
    if (!isVisible_ || !panel_) {
        if (then)
            then();
        return;
    }
    // Cleared first, so a nested call takes the early return, and a timer that still fires sees a
    // closed menu.
    isVisible_ = false;
    RadialMenuScheduler::cancel(peerSnapWork_);
    pendingPeerFrame_.reset();
    RadialMenuScheduler::cancel(ccWaitTimeout_);
    ccWaitingPeer_ = false;
    // Frames are announced only in control center mode, so only that mode has one to withdraw.
    if (ccMode_) {
        ccMode_ = false;
        postLayout(false, QRectF());
    }
    if (outsideMonitor_) {
        PointerHook::shared().unsubscribe(outsideMonitor_);
        outsideMonitor_ = 0;
    }
    if (hud_)
        hud_->stopTimer();
    panel_->hide();
    if (then)
        scheduler_.after(0.05, std::move(then));
}

// Builds the panel and the HUD for show() without a recording ahead of time. An opening with other
// arguments still gains the ready panel but replaces the HUD.
void RadialMenu::prewarm() {
    if (panel_ || isVisible_)
        return;
    ensurePanel(false, false, 1);
    // Where a window at opacity 0 would still show (X11 without a compositor: the whole HUD for
    // 0.2 s in the screen's corner; Wayland, which also hands it the keyboard focus), the panel's
    // native window is made without showing it: the first opening then only maps and paints it.
    if (!transparentStaysUnseen || !transparentStaysUnseen()) {
        panel_->winId();
        return;
    }
    panel_->setWindowOpacity(0);
    panel_->show();
    std::weak_ptr<bool> weak = alive_;
    scheduler_.after(0.2, [weak, this] {
        // An opening within the 0.2 s has taken the panel over, and hiding it now would make the
        // open menu vanish.
        if (!weak.lock() || isVisible_ || !panel_)
            return;
        panel_->hide();
        panel_->setWindowOpacity(1);
    });
}

// A control center panel that still waits for its peer counts as visible here.
std::optional<QRectF> RadialMenu::debugPanelFrame() const {
    if (!isVisible_ || !panel_)
        return std::nullopt;
    return panelFrame();
}

void RadialMenu::postLayout(bool visible, const QRectF &frame) {
    if (bus_)
        bus_->post(visible, frame);
}

// Checks the sender, the visibility and the types of all four numbers before using any of them.
// The peer's height is stored even when no menu is open, so that the next control center opening
// knows to wait.
void RadialMenu::receiveLayout(const QVariantMap &map) {
    if (map.value(QStringLiteral("app")).typeId() != QMetaType::QString ||
        map.value(QStringLiteral("app")).toString() != QStringLiteral("tarnvale"))
        return;
    const QVariant visible = map.value(QStringLiteral("visible"));
    // A message that the peer has hidden ends here, leaving the stored height and a pending snap
    // as they are.
    if (!(visible.typeId() == QMetaType::Bool || radialIsNumber(visible)) || !visible.toBool())
        return;
    for (const char *k : {"x", "y", "w", "h"})
        if (!radialIsNumber(map.value(QString::fromLatin1(k))))
            return;
    const QRectF peer(
        map.value(QStringLiteral("x")).toDouble(), map.value(QStringLiteral("y")).toDouble(),
        map.value(QStringLiteral("w")).toDouble(), map.value(QStringLiteral("h")).toDouble());
    Settings::shared().defaults().setDouble(kRadialPeerHeightKey, peer.height());
    if (!ccMode_ || !isVisible_ || !panel_)
        return;
    // A sibling panel on another screen than the HUD's moves nothing.
    const RadialScreens screens = radialScreens();
    // The panel's centre decides which screen is its own. When no screen is found, the index is -1
    // and the peer's frame is accepted.
    const int own =
        RadialMenuPlacement::screenFor(panelFrame().center(), screens.frames, screens.mainIndex);
    if (own >= 0 && !screens.frames[own].intersects(peer))
        return;
    // Each new frame restarts the 0.08 s timer, so a moving peer causes one snap at its last
    // place: frames at 0, 50 and 100 ms lead to a single snap at 180 ms.
    pendingPeerFrame_ = peer;
    RadialMenuScheduler::cancel(peerSnapWork_);
    std::weak_ptr<bool> weak = alive_;
    peerSnapWork_ = scheduler_.after(0.08, [weak, this] {
        if (!weak.lock() || !ccMode_ || !isVisible_ || !panel_ || !pendingPeerFrame_)
            return;
        const QPointF target = RadialMenuPlacement::peerOrigin(*pendingPeerFrame_);
        // Posting only after a real move keeps two panels that react to each other from exchanging
        // messages without end.
        if (RadialMenuPlacement::needsMove(panelFrame().topLeft(), target)) {
            setOrigin(target);
            postLayout(true, panelFrame());
        }
        // Outside the test for a move, because a panel already in the right place must still come
        // forward. Cancelling the timeout keeps the fallback from moving it again.
        if (ccWaitingPeer_) {
            ccWaitingPeer_ = false;
            RadialMenuScheduler::cancel(ccWaitTimeout_);
            orderFront();
        }
    });
}

// Discards a HUD that is not in use, so that the next opening builds a fresh one; an open menu
// keeps its own.
void RadialMenu::onShortcutsChanged() {
    if (isVisible_ || !hud_)
        return;
    hud_->stopTimer();
    delete hud_;
    // ensurePanel() and dismiss() test this pointer, so it must not keep the deleted address.
    hud_ = nullptr;
}

} // namespace pictavo
