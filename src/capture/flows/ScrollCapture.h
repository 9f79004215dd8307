#pragma once

#include "document/payload/CapturedImage.h"

#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <functional>

namespace pictavo {

// Captures content taller than the selected area: it turns the wheel under the area, captures
// the settled picture, measures how far the content moved, and stitches the new rows into one
// tall image handed to the post-capture pipeline. Main thread; returns at once. The image work
// runs on the thread pool; the environment is called on the main thread only.
namespace ScrollCapture {

struct Environment {
    std::function<QImage(const QRectF &screenRect)> captureRect; // throws on failure
    std::function<void(const CapturedImage &)> handle;
    std::function<void(const QString &message, double seconds)> toast;
    std::function<bool()> trusted;
    std::function<void(QPointF screenPoint)> warpPointer;
    std::function<void(int notches)> scrollDown;
    // Asked before every step and when a result comes back from the pool: true ends the run
    // quietly (nothing handed on, no toast). Optional.
    std::function<bool()> cancelled;
    // Takes the program's windows over the area off the screen for the run, so that no page
    // shows them, and brings them back once the run has ended, however it ended. Optional.
    std::function<void(const QRectF &screenRect)> hideOwnWindows;
    std::function<void()> restoreOwnWindows;
    // Called on the pool thread as each piece of the run's image work begins, before it runs;
    // tests hold the work there to see the main thread go on meanwhile. Optional.
    std::function<void()> imageWorkBegins;
    // No wheel to turn (a Wayland desktop that lends no pointer): the user scrolls, each step
    // waits for the picture to change and settle, a step that moved too little to measure is
    // waited over again, and the run ends at the user's stop (stopByHand), at the end of the
    // limits, or after `byHandPatienceMs` without a change. `warpPointer` and `scrollDown` are
    // not called.
    bool byHand = false;
    int byHandPatienceMs = 60000;
    // How long the run's notice shows before the first picture is read, and `hideOwnWindows`
    // takes it off the screen with the rest; 0: at once (then the notice is seen where it does
    // not cover the area).
    int noticeMs = 0;
    // The live one: the engine, the coordinator's pipeline, XTest.
    static Environment live();
};

// Wheel notches for the next step. X11 has no pixel-unit wheel, and how far a notch scrolls is
// the application's choice (50 points in a browser, five lines in a terminal): the first step
// turns one notch, and each later one as many as the rows a notch moved last time fit in 0.55 of
// the area. A step that moves more than the area shows would leave nothing to match against.
int notchesFor(int areaPixelRows, int lastRows, int lastNotches);

void run(const QRectF &screenRect, Environment environment = Environment::live());

// The user's stop of a run scrolled by hand: it ends at its next look with the rows stitched so
// far. False when no such run is going on (the caller then starts a new capture).
bool stopByHand();

} // namespace ScrollCapture

} // namespace pictavo
