#pragma once

#include <QPointF>
#include <QWidget>
#include <functional>

namespace pictavo {

class CanvasDocument;
class PointerController;
struct CanvasViewState;

// A transparent overlay over the canvas widget that draws the selection chrome (handles,
// outlines, badges, rubber band, guides, card overlay). It lets every mouse event through to the
// canvas below.
class HandleChromeView : public QWidget {
public:
    // Where the canvas shows right now: its zoom, the widget point of the canvas's origin and the
    // mouse in document points.
    struct Placement {
        double magnification = 1;
        QPointF canvasOrigin;
        QPointF mouse;
    };
    // What the overlay draws: the canvas's state (which outlives the overlay) and, asked at each
    // paint, where the canvas shows.
    struct Scene {
        const CanvasDocument &document;
        const PointerController &pointer;
        const CanvasViewState &view;
        std::function<Placement()> placement;
    };

    HandleChromeView(QWidget *parent, Scene scene);

    // The chrome as this overlay draws it, into `p` whose origin is the overlay's top-left.
    void drawChrome(QPainter &p) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Scene scene_;
};

} // namespace pictavo
