#pragma once

#include "capture/CaptureEngine.h"
#include "capture/flows/WindowGroupRule.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;

namespace pictavo {

class OverlayWindow;

// One selection of an area or a window: a dimmed overlay on every screen, a crosshair, a size
// label, window highlights; it ends once, with an outcome. Main thread only. Rectangles handed
// out are in screen space (points, bottom-left origin of the primary screen), as the engine
// takes them.
class SelectionSession : public QObject {
public:
    enum class Mode { area, window };

    struct Outcome {
        enum class Kind { area, window, cancelled };
        Kind kind = Kind::cancelled;
        QRectF rect;          // area: screen space
        CaptureWindow window; // window
        static Outcome area(const QRectF &screenRect) { return {Kind::area, screenRect, {}}; }
        static Outcome picked(const CaptureWindow &w) { return {Kind::window, {}, w}; }
        static Outcome cancelled() { return {}; }
    };

    // A still picture of one screen shown under the dimming (a frozen-screen selection).
    struct FrozenBackground {
        QImage image;
        QScreen *screen = nullptr;
    };

    using Completion = std::function<void(const Outcome &)>;

    // Shows the overlays at once; the one under the pointer takes the keyboard.
    SelectionSession(Mode mode, std::optional<FrozenBackground> frozen, Completion completion);
    ~SelectionSession() override;

    Mode mode() const { return mode_; }
    bool finished() const { return finished_; }
    const std::vector<OverlayWindow *> &overlays() const { return overlays_; }
    const std::vector<WindowGroupRule::Candidate> &windowCandidates() const { return candidates_; }

    // The window target at a display-space point.
    std::optional<WindowGroupRule::HoverTarget> candidate(QPointF displayPoint) const;
    // Closes every overlay and hands the outcome on; later calls do nothing.
    void finish(const Outcome &outcome);
    // Fills the candidates afresh (window mode does this once, just after opening).
    void loadWindowCandidates();

private:
    void pollPointer();

    Mode mode_;
    Completion completion_;
    std::vector<OverlayWindow *> overlays_;
    std::vector<WindowGroupRule::Candidate> candidates_;
    bool finished_ = false;
    QTimer pointerTimer_;
    QPoint lastPointer_{-1, -1};
};

} // namespace pictavo
