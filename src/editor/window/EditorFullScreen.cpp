/*
 * Moves the editor's header between its windowed slot and the full-screen chrome's strip as the
 * window enters and leaves full screen. An event filter on the window notices the change and runs
 * the will and did steps in order. The did steps run a layout pass, which collects the current
 * facts, asks decideFullScreenLayout and applies the answer; timers repeat that pass after an
 * entry. A flag shared with the owner links a requested exit to the hiding of the window.
 */
#include "editor/window/EditorFullScreen.h"

#include "kit/fullscreen/RectText.h"
#include "kit/hosting/FillView.h"
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorToolStrip.h"
#include "platform/DebugLog.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace pictavo {

namespace {
std::string fsText(const QString &s) {
    return s.toStdString();
}
std::string fsClass(const QObject *o) {
    return o ? std::string(o->metaObject()->className()) : std::string("-");
}
QRectF fsOnScreen(const QWidget *w) {
    return QRectF(w->mapToGlobal(QPoint(0, 0)), QSizeF(w->size()));
}
} // namespace

// `hideAfterExit` is kept by reference, so the caller's flag must outlive this object. The widgets
// are held through QPointer and may go earlier, which is why later steps test them for null.
EditorFullScreen::EditorFullScreen(QWidget *window, QWidget *header, QWidget *slot,
                                   EditorShellView *shell, bool &hideAfterExit)
    : window_(window), header_(header), slot_(slot), shell_(shell), hideAfterExit_(hideAfterExit),
      titlebarPad_(std::make_unique<FillView>()) {
    titlebarPad_->resize(window->width(), int(headerHeight));
    chrome_.installToolbar(window);
    mountHeader(slot);
    window->installEventFilter(this);
}

EditorFullScreen::~EditorFullScreen() {
    if (window_)
        window_->removeEventFilter(this);
}

// Answers false in every case, so the window still handles its own events.
bool EditorFullScreen::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange) {
        const auto *e = static_cast<QWindowStateChangeEvent *>(event);
        const bool was = e->oldState() & Qt::WindowFullScreen;
        const bool is = window_->isFullScreen();
        // Only a flip of the full-screen flag counts. A state change that leaves the flag as it
        // was, such as minimising, runs no step.
        if (!was && is) {
            willEnter();
            didEnter();
        } else if (was && !is) {
            willExit();
            didExit();
        }
    }
    return false;
}

double EditorFullScreen::screenWidth() const {
    if (const QScreen *s = window_->screen())
        return s->geometry().width();
    return window_->frameGeometry().width();
}

std::uint64_t EditorFullScreen::systemPresentationOptions() const {
    return appPresentationOptions_ | PresentationOption::autoHideMenuBar;
}

// Does nothing when the header or the host is gone.
void EditorFullScreen::mountHeader(QWidget *host) {
    if (header_ && host)
        chrome_.mount(header_, host, screenWidth());
}

std::uint64_t EditorFullScreen::willUsePresentationOptions(std::uint64_t proposed) {
    const std::uint64_t result = fullScreenPresentationOptions(proposed);
    DebugLog::log("fullscreen: presentation options proposed=" + std::to_string(proposed) + " → " +
                  std::to_string(result));
    return result;
}

// The chrome is attached to the window before the header moves into its strip; willExit undoes
// this in the opposite order. The options are stored first because later steps read them through
// systemPresentationOptions.
void EditorFullScreen::willEnter() {
    appPresentationOptions_ = willUsePresentationOptions(PresentationOption::fullScreen |
                                                         PresentationOption::autoHideDock);
    titlebarPadAttached_ = false;
    chrome_.attachToolbar(window_);
    chrome_.attach(window_);
    mountHeader(chrome_.strip());
    chrome_.onBandRelayout = [self = QPointer(this)] {
        if (!self || !self->window_ || !self->window_->isFullScreen() ||
            (self->systemPresentationOptions() & PresentationOption::autoHideMenuBar))
            return;
        self->mountHeader(self->chrome_.strip());
        self->chrome_.applyBandTweaks();
    };
    rescheduleLayout();
    const QScreen *s = window_->screen();
    DebugLog::log("fullscreen: willEnter screen=" +
                  (s ? fsText(rectText(s->geometry())) : std::string("-")));
}

// Together with the five passes willEnter has already scheduled, an entry leads to 11 passes from
// these two steps if the window stays in full screen for 3 s: one at once and two for each delay.
void EditorFullScreen::didEnter() {
    applyFullScreenChromeLayout();
    rescheduleLayout();
}

// Timers are not cancelled on exit; each one checks the state when it fires. After an exit at 500
// ms, the passes due at 1000, 1500 and 3000 ms do nothing.
void EditorFullScreen::rescheduleLayout() {
    for (int ms : delayedPassMs)
        QTimer::singleShot(ms, this, [self = QPointer(this)] {
            if (self && self->window_ && self->window_->isFullScreen())
                self->applyFullScreenChromeLayout();
        });
}

// Safe to repeat in either state is what callers rely on: it runs at once, from timers, after an
// exit and after a configuration change, and works from the state it finds each time.
void EditorFullScreen::applyFullScreenChromeLayout() {
    if (!window_ || !header_)
        return;
    ++layoutPasses_;
    FullScreenLayoutInputs in;
    in.fullScreen = window_->isFullScreen();
    in.chromeAttached = chrome_.isAttached();
    in.dropFullSize = chrome_.config.dropFullSize;
    if (in.fullScreen) {
        if (chrome_.isAttached() && chrome_.hostWindow())
            chrome_.trafficLights().attach(chrome_.hostWindow());
        // The menu bar's auto-hide bit is set in every answer of systemPresentationOptions, so
        // this comes out false in full screen.
        in.bandPermanent = !(systemPresentationOptions() & PresentationOption::autoHideMenuBar);
    }
    const FullScreenLayoutDecision d = decideFullScreenLayout(in);
    // Any other value of the decision leaves the accessory as it is.
    if (d.accessory == FullScreenLayoutDecision::Accessory::shown)
        chrome_.setAccessoryHidden(false);
    else if (d.accessory == FullScreenLayoutDecision::Accessory::hidden)
        chrome_.setAccessoryHidden(true);
    // Each pass that picks the band calls these starts again, and willExit stops both.
    if (d.headerHost == FullScreenLayoutDecision::Host::band) {
        mountHeader(chrome_.strip());
        chrome_.applyBandTweaks();
        chrome_.startWatchdog();
        chrome_.startReturningKey(window_);
    } else {
        mountHeader(slot_);
    }
    // A pass can only clear this flag; willExit sets it again.
    if (d.dropFullSizeStyle)
        fullSizeContentView_ = false;
    if (shell_)
        shell_->setHeaderHeight(d.slotHeight);
    // The window manager draws the window buttons: there is nothing to centre.
    const bool inSlot = header_->parentWidget() == slot_;
    // Logs where the header really sits, read from its parent, not the host that was decided on.
    DebugLog::log(std::string("fullscreen: layout fs=") + (in.fullScreen ? "true" : "false") +
                  " bandPermanent=" + (in.bandPermanent ? "true" : "false") +
                  " header=" + (inSlot ? "slot" : "band") +
                  " strip=" + fsText(rectText(chrome_.strip()->geometry())));
}

// The relayout handler goes first because it mounts the header in the strip. The header then
// returns to the slot before the chrome is detached, so it is no longer in the strip at that
// point.
void EditorFullScreen::willExit() {
    chrome_.onBandRelayout = nullptr;
    chrome_.stopWatchdog();
    chrome_.stopReturningKey();
    fullSizeContentView_ = true;
    mountHeader(slot_);
    if (shell_)
        shell_->setHeaderHeight(headerHeight);
    chrome_.detach();
    appPresentationOptions_ = 0;
}

void EditorFullScreen::leaveThenHide() {
    if (!window_)
        return;
    // Set before the state changes, because didExit reads it and can run from within
    // setWindowState.
    hideAfterExit_ = true;
    // Transparent from here on, so the windowed frame is not seen between leaving full screen and
    // being hidden.
    window_->setWindowOpacity(0.0);
    // Not showNormal(): that shows the window again after the exit step has hidden it.
    window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
    // Whichever comes first, the exit or this timer, clears the flag. An exit after 300 ms hides
    // the window, and the timer then finds false at 2000 ms and does nothing.
    QTimer::singleShot(exitTimeoutMs, this, [self = QPointer(this)] {
        // No exit arrived: a parked window must not stay on screen, invisible.
        if (self && self->hideAfterExit_)
            self->didFailToExit();
    });
}

// Opacity returns only after hide(), so the window does not flash up, and it is visible the next
// time it is shown.
void EditorFullScreen::hideAfterExit() {
    hideAfterExit_ = false;
    window_->hide();
    window_->setWindowOpacity(1.0);
}

// A parked window is hidden before the rest, yet the layout pass still runs, so its header is
// already placed for windowed use when it is shown again.
void EditorFullScreen::didExit() {
    if (hideAfterExit_)
        hideAfterExit();
    chrome_.removeToolbar(window_);
    titlebarPadAttached_ = true;
    applyFullScreenChromeLayout();
}

void EditorFullScreen::didFailToExit() {
    if (hideAfterExit_ && window_)
        hideAfterExit();
}

// Only asks for the new state; the enter and exit steps follow through the event filter once the
// state changes.
void EditorFullScreen::debugToggleFullScreen() {
    if (!window_)
        return;
    if (window_->isFullScreen())
        window_->showNormal();
    else
        window_->showFullScreen();
}

// Outside full screen the values are just stored, and the next layout pass picks them up.
nlohmann::json EditorFullScreen::debugFullScreenConfig(const nlohmann::json &args) {
    chrome_.config.apply(args);
    if (window_ && window_->isFullScreen())
        applyFullScreenChromeLayout();
    return {{"ok", true}, {"config", chrome_.config.dict()}};
}

// Starts from the chrome's own report and adds to it; keys set here replace equal ones. Without a
// window or header the chrome's report is returned alone.
nlohmann::json EditorFullScreen::debugFullScreenInfo() const {
    nlohmann::json info = chrome_.debugInfo();
    if (!window_ || !header_)
        return info;
    const QWidget *w = window_;
    const QWidget *h = header_;
    const bool fs = w->isFullScreen();
    info["ok"] = true;
    info["fullScreen"] = fs;
    info["fullSizeContentView"] = fullSizeContentView_;
    info["titlebarSeparatorStyle"] = chrome_.separatorStyle();
    info["collectionBehavior"] = 0u;
    info["toolbarStyle"] = chrome_.toolbarStyle();
    info["toolbarAttached"] = chrome_.toolbarAttached(w);
    info["windowFrame"] = fsText(rectText(w->frameGeometry()));
    // internalWinId() reads the native id without creating a native window, as winId() would; it
    // is 0 when there is none.
    info["windowNumber"] = static_cast<std::int64_t>(w->internalWinId());
    info["screenFrame"] = w->screen() ? fsText(rectText(w->screen()->geometry())) : "-";
    info["appPresentationOptions"] = appPresentationOptions_;
    const std::uint64_t system = systemPresentationOptions();
    info["systemPresentationOptions"] = system;
    info["autoHideMenuBarInEffect"] = bool(system & PresentationOption::autoHideMenuBar);
    info["autoHideToolbarInEffect"] = bool(system & PresentationOption::autoHideToolbar);
    const bool inSlot = h->parentWidget() == slot_;
    const bool inBand = chrome_.containsHeader(h);
    info["headerHost"] = inSlot ? "slot" : inBand ? "band" : "none";
    const bool hasWindow = h->parentWidget() != nullptr;
    info["headerWindow"] = hasWindow ? fsClass(h->window()) : "-";
    if (hasWindow) {
        info["headerFrameOnScreen"] = fsText(rectText(fsOnScreen(h)));
        info["headerVisibleRect"] = fsText(rectText(h->visibleRegion().boundingRect()));
    }
    // Every Qt widget clips its children: list each ancestor that cuts the header off.
    nlohmann::json clipping = nlohmann::json::array();
    for (const QWidget *a = h->parentWidget(); a; a = a->parentWidget()) {
        // The header's rectangle is mapped into each ancestor in turn, with half a pixel of
        // tolerance. A header 1200 wide at x 0 in an ancestor 1199 wide ends beyond 1199.5 and is
        // listed.
        const QRectF r(h->mapTo(a, QPoint(0, 0)), QSizeF(h->size()));
        if (!QRectF(a->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
            clipping.push_back(fsClass(a) + ": " + fsText(rectText(r)) + " outside " +
                               fsText(rectText(a->rect())));
    }
    info["headerClippingAncestors"] = clipping;
    // Probe points are in the header's own coordinates. At a width of 1200 the middle is 600 and
    // the save point is at x 1090, while the inspector toggle stays at x 111. A header in neither
    // host is reported under the normal key.
    const double mid = h->width() / 2.0;
    const double right = h->width();
    if (inBand)
        info["hitProbe"] =
            EditorFullScreenChrome::hitProbe(h, {{QStringLiteral("toolRowCenter y28"), {mid, 28}},
                                                 {QStringLiteral("toolRowLow y41"), {mid, 41}},
                                                 {QStringLiteral("belowRow y46"), {mid, 46}},
                                                 {QStringLiteral("hair y55"), {mid, 55}},
                                                 {QStringLiteral("inspectorToggle y40"), {111, 40}},
                                                 {QStringLiteral("save y40"), {right - 110, 40}}});
    else
        info["hitProbeNormal"] =
            EditorFullScreenChrome::hitProbe(h, {{QStringLiteral("toolRowCenter y28"), {mid, 28}},
                                                 {QStringLiteral("toolRowTop y15"), {mid, 15}},
                                                 {QStringLiteral("inspectorToggle y20"), {111, 20}},
                                                 {QStringLiteral("save y28"), {right - 110, 28}}});
    if (shell_) {
        info["headerSlotHeight"] = shell_->headerHeight();
        nlohmann::json strip =
            shell_->toolStrip() ? shell_->toolStrip()->debugLayout() : nlohmann::json::object();
        // A layout that is not an object is replaced by an empty one, so readers can look up keys
        // in it either way.
        info["toolStrip"] = strip.is_object() ? strip : nlohmann::json::object();
    } else {
        // -1 tells a missing shell apart from a slot of height 0.
        info["headerSlotHeight"] = -1;
        info["toolStrip"] = nlohmann::json::object();
    }
    info["titlebarPadAttached"] = titlebarPadAttached_;
    info["titlebarPadView"] = fsText(rectText(titlebarPad_->geometry())) + " in -";
    info["contentLayoutInset"] = 0.0;
    info["contentFrameOnScreen"] = fsText(rectText(fsOnScreen(w)));
    if (shell_ && shell_->rail())
        info["contentTopOnScreen"] = double(shell_->rail()->mapToGlobal(QPoint(0, 0)).y());
    // These arrays are always empty here, not measured.
    info["trafficLights"] = nlohmann::json::array();
    info["trafficLightVisibility"] = nlohmann::json::array();
    info["editorIsKey"] = w->isActiveWindow();
    info["windowsMenuItems"] = nlohmann::json::array();
    return info;
}

} // namespace pictavo
