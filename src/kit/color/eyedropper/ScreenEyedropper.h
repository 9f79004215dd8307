#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

namespace pictavo {

// Picks the colour of any pixel on screen. X11 has no colour sampler of its own, so each screen
// gets a frameless overlay showing a still grab of it, with a magnifying loupe under the pointer:
// a click reports that pixel's colour, Escape (or a second start) cancels without reporting.
class ScreenEyedropper : public QWidget {
public:
    // Opens the overlays; `onPick` runs once with the picked colour, never on cancel. When the
    // screen cannot be read (a Wayland session) the user is told and nothing opens.
    static void start(std::function<void(const QColor &)> onPick);
    // Closes every open overlay without reporting.
    static void cancel();
    static bool active();

    // The colour of the grab's pixel under a point of the overlay (device-independent pixels).
    static QColor pixelAt(const QImage &grab, const QPointF &point);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    ScreenEyedropper(const QImage &grab, const QRect &geometry);

    QImage grab_;
    QPointF pointer_{-1, -1};
};

} // namespace pictavo
