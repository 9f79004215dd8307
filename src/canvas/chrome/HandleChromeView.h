#pragma once

#include <QPointer>
#include <QTransform>
#include <QWidget>
#include <functional>

namespace pictavo {

// A transparent overlay that draws the canvas's selection chrome (handles, outlines, badges,
// rubber band, guides, card overlay). The canvas host lays it over its whole viewport so that
// handles sticking out of the canvas are not cut at the canvas's edges. It lets every mouse event
// through to what lies below.
class HandleChromeView : public QWidget {
public:
    // The canvas whose chrome it draws (held weakly: without it nothing is drawn), the mapping
    // from canvas points to the canvas widget's points, and the drawing itself, which expects a
    // painter in canvas points.
    struct Scene {
        QPointer<QWidget> canvas;
        std::function<QTransform()> canvasToWidget;
        std::function<void(QPainter &)> draw;
    };

    HandleChromeView(QWidget *parent, Scene scene);

    // The chrome as this overlay draws it, into `p` whose origin is the overlay's top-left.
    void drawChrome(QPainter &p) const;
    // Canvas points to this overlay's points, wherever the overlay and the canvas lie.
    QTransform canvasToOverlay() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Scene scene_;
};

} // namespace pictavo
