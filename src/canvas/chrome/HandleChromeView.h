#pragma once

#include <QWidget>

namespace pictavo {

class CanvasView;

// A transparent overlay over the canvas widget that draws the selection chrome (handles,
// outlines, badges, rubber band, guides, card overlay). It lets every mouse event through to the
// canvas below.
class HandleChromeView : public QWidget {
public:
    explicit HandleChromeView(CanvasView *canvas);

    // The chrome as this overlay draws it, into `p` whose origin is the overlay's top-left.
    void drawChrome(QPainter &p) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CanvasView *canvas_;
};

} // namespace pictavo
