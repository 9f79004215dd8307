#pragma once

#include "kit/fullscreen/EditorFullScreenChrome.h"
#include "kit/fullscreen/FullScreenLayout.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

namespace pictavo {

class EditorShellView;
class FillView;

// An editor window's full screen: the steps on entering and leaving it (through the window
// manager's _NET_WM_STATE_FULLSCREEN), the layout pass that decides where the header lives, the
// delayed passes after an entry and the control server's three full-screen commands.
//
// Qt reports the window's state change once it has asked the window manager; that change stands
// in for the will/did steps of both directions. The window is hidden after a requested exit (a
// park or hold of a full-screen window), or 2 s later when the exit never arrives.
class EditorFullScreen : public QObject {
public:
    // `slot` is the header's windowed host (the shell); `shell` may be none (no slot height then).
    EditorFullScreen(QWidget *window, QWidget *header, QWidget *slot, EditorShellView *shell,
                     bool &hideAfterExit);
    ~EditorFullScreen() override;

    static constexpr double headerHeight = 56;
    static constexpr int delayedPassMs[5] = {100, 400, 1000, 1500, 3000};
    static constexpr int exitTimeoutMs = 2000;

    void debugToggleFullScreen();
    // Applies "spacerHeight", "unclip", "edgeEffect", "hideTailShadow" and "dropFullSize"; in full
    // screen the layout follows at once. Replies {"ok": true, "config": {…}}.
    nlohmann::json debugFullScreenConfig(const nlohmann::json &args);
    nlohmann::json debugFullScreenInfo() const;

    // Parking or holding a full-screen window: it turns transparent, leaves full screen and is
    // hidden (opaque again) once it has left, or 2 s later when the exit never arrives.
    void leaveThenHide();

    void applyFullScreenChromeLayout();
    // The presentation options asked for in full screen (logged).
    std::uint64_t willUsePresentationOptions(std::uint64_t proposed);

    EditorFullScreenChrome &chrome() { return chrome_; }
    const EditorFullScreenChrome &chrome() const { return chrome_; }
    // Layout passes run so far (every kind: immediate, delayed, relayout).
    int layoutPasses() const { return layoutPasses_; }
    bool titlebarPadAttached() const { return titlebarPadAttached_; }
    bool fullSizeContentView() const { return fullSizeContentView_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void willEnter();
    void didEnter();
    void willExit();
    void didExit();
    void didFailToExit();
    void rescheduleLayout();
    void mountHeader(QWidget *host);
    double screenWidth() const;
    // The system's presentation options now: on X11 the window manager shows a full-screen
    // window alone, so the menu bar counts as hiding itself, always.
    std::uint64_t systemPresentationOptions() const;
    void hideAfterExit();

    QPointer<QWidget> window_;
    QPointer<QWidget> header_;
    QPointer<QWidget> slot_;
    QPointer<EditorShellView> shell_;
    bool &hideAfterExit_;
    EditorFullScreenChrome chrome_;
    // X11 has no title-bar accessories; the pad is a flag the steps move in and out.
    std::unique_ptr<FillView> titlebarPad_;
    bool titlebarPadAttached_ = true;
    bool fullSizeContentView_ = true;
    std::uint64_t appPresentationOptions_ = 0;
    int layoutPasses_ = 0;
};

} // namespace pictavo
