#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QTransform>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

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
        // While the chrome holds still: the area of the canvas widget it stays within, which
        // changes whenever the chrome does. The overlay then keeps a picture of it and shows
        // that again instead of drawing it anew. Nothing (or no function) at other times.
        std::function<std::optional<QRect>()> stillArea;
    };

    HandleChromeView(QWidget *parent, Scene scene);

    // The chrome as this overlay draws it, into `p` whose origin is the overlay's top-left:
    // within `area` of the overlay, or all of it when `area` is empty.
    void drawChrome(QPainter &p, const QRegion &area = QRegion()) const;
    // The same with `toOverlay` standing for canvasToOverlay(), which only the GUI thread may
    // work out: on any thread, while nothing the chrome reads changes.
    void drawChrome(QPainter &p, const QRegion &area, const QTransform &toOverlay) const;
    // Canvas points to this overlay's points, wherever the overlay and the canvas lie.
    QTransform canvasToOverlay() const;
    // The chrome may have changed: the next paint draws it anew.
    void forgetPicture() { picture_ = QImage(); }
    // Paints that showed the kept picture instead of drawing the chrome.
    std::uint64_t pictureReuses() const { return reuses_; }
    // Whether the next paint draws the chrome anew rather than showing a kept picture.
    bool drawsAnew() const;
    // The canvas below drew the chrome onto the window over `area` (this overlay's points)
    // within its own paint, exactly as this overlay's paint would: that paint, which follows
    // in the same pass, draws nothing when all it is asked for lies there. Forgotten once the
    // pass is over; any other paint draws as ever.
    void drawnByCanvas(const QRegion &area);
    // Paints that drew nothing, the canvas having drawn the chrome.
    std::uint64_t paintsLeftToCanvas() const { return leftToCanvas_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The area the chrome stays within while it holds still, in this overlay's points.
    std::optional<QRect> stillOverlayArea() const;
    bool pictureShows(const QRect &area, const QTransform &transform, double dpr) const;
    // Draws the chrome into a picture of `area`; false when no picture could be made.
    bool makePicture(const QRect &area, const QTransform &transform, double dpr);
    // Makes the picture once the paint under way is on screen.
    void queuePicture();

    Scene scene_;
    // The chrome as last drawn while it held still, the overlay area it covers and the mapping
    // it was drawn with.
    QImage picture_;
    QRect pictureArea_;
    QTransform pictureTransform_;
    std::uint64_t reuses_ = 0;
    bool pictureQueued_ = false;
    QRegion drawnByCanvas_;
    std::uint64_t leftToCanvas_ = 0;
};

} // namespace pictavo
