#pragma once

#include "kit/fullscreen/EditorFullScreenConfig.h"
#include "kit/fullscreen/FullScreenTrafficLights.h"
#include "kit/fullscreen/HeaderStripViews.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

namespace pictavo {

// The full-screen side of an editor window's title area: the strip that can carry the header in
// a toolbar band, the spacer below it, the band's housekeeping and the window's toolbar and
// title-bar flags. It moves the header it is given but never owns it.
//
// An X11 window manager shows a full-screen window alone, without a toolbar band: the strip and
// the spacer never reach a band window, so the band tweaks find nothing to do and the header
// stays in the window. The chrome keeps every state flag so that the diagnostics report them.
class EditorFullScreenChrome : public QObject {
public:
    // Raw values of the window styles the chrome sets.
    static constexpr int separatorStyleNone = 1;
    static constexpr int toolbarStyleAutomatic = 0;
    static constexpr int toolbarStyleUnifiedCompact = 4;

    EditorFullScreenChrome();
    ~EditorFullScreenChrome() override;

    // Prepares the windowed title area: a clear 28-point spacer, no separator line.
    void installToolbar(QWidget *window);
    // Gives the window the chrome's (empty) toolbar, unified compact, visible.
    void attachToolbar(QWidget *window);
    // Takes the toolbar off the window again; the toolbar style returns to automatic.
    void removeToolbar(QWidget *window);
    // Installs the strip for full screen; nothing when already attached.
    void attach(QWidget *window);
    // Undoes attach and every band tweak; runs every step even when detached.
    void detach();
    // Places the header in the strip (band) or in `target`, which lays it out.
    void mount(QWidget *header, QWidget *target, double screenWidth);
    bool containsHeader(const QWidget *header) const;
    void applyBandTweaks();
    void startWatchdog();
    void stopWatchdog();
    void startReturningKey(QWidget *editorWindow);
    void stopReturningKey();

    // The chrome's own diagnostics (the "accessory…" … "config" keys).
    nlohmann::json debugInfo() const;
    // For each named point of `view` (its coordinates): the class of the widget hit there,
    // " (in header)" added inside `view`, "nil" for nothing; empty without a window.
    static nlohmann::json hitProbe(const QWidget *view,
                                   const std::vector<std::pair<QString, QPointF>> &points);

    HeaderStripView *strip() const { return strip_.get(); }
    PassThroughFillView *spacer() const { return spacer_.get(); }
    const FullScreenTrafficLights &trafficLights() const { return trafficLights_; }
    FullScreenTrafficLights &trafficLights() { return trafficLights_; }
    QWidget *hostWindow() const { return hostWindow_; }

    EditorFullScreenConfig config;
    std::function<void()> onBandRelayout;

    bool isAttached() const { return isAttached_; }
    bool spacerAttached() const { return spacerAttached_; }
    bool accessoryHidden() const { return accessoryHidden_; }
    void setAccessoryHidden(bool hidden) { accessoryHidden_ = hidden; }
    double rowHeight() const { return rowHeight_; }
    const QString &toolbarIdentifier() const { return toolbarIdentifier_; }
    bool toolbarVisible() const { return toolbarVisible_; }
    bool toolbarAttached(const QWidget *window) const { return window && toolbarWindow_ == window; }
    int toolbarStyle() const { return toolbarStyle_; }
    int separatorStyle() const { return separatorStyle_; }
    bool watchdogRunning() const { return watchdog_ != nullptr; }
    bool returningKey() const { return keyReturn_; }
    std::optional<double> headerLeading() const { return headerLeading_; }

private:
    double screenWidthOf(const QWidget *window) const;

    std::unique_ptr<HeaderStripView> strip_;
    std::unique_ptr<PassThroughFillView> spacer_;
    std::unique_ptr<HeaderStripView> bandHeaderHost_;
    FullScreenTrafficLights trafficLights_;
    QPointer<QWidget> hostWindow_;
    QPointer<QWidget> toolbarWindow_;
    QString toolbarIdentifier_;
    bool toolbarVisible_ = false;
    int toolbarStyle_ = toolbarStyleAutomatic;
    int separatorStyle_ = 0;
    bool isAttached_ = false;
    bool spacerAttached_ = false;
    bool accessoryHidden_ = false;
    // Set exactly while the header sits in the strip.
    std::optional<double> headerLeading_;
    std::optional<double> headerWidth_;
    std::unique_ptr<QTimer> watchdog_;
    QMetaObject::Connection keyReturn_;
    std::vector<QPointer<QWidget>> unclipped_;
    double rowHeight_ = 38;
    bool applyingBandTweaks_ = false;
};

} // namespace pictavo
