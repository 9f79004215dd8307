#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

namespace pictavo {

// The overview strip of the whole edit under the timeline: thumbnails spread over the edit, time
// labels, the part the timeline shows (boxed, the rest dimmed) and the playhead. A click or drag
// seeks. It holds no project: the editor gives it thumbnails, viewport, playhead and duration.
class VideoMinimapView : public QWidget {
public:
    struct Viewport {
        double start = 0; // fractions of the whole edit
        double width = 1;
    };

    explicit VideoMinimapView(QWidget *parent = nullptr);

    void setThumbnails(std::vector<QImage> thumbnails);
    const std::vector<QImage> &thumbnails() const { return thumbnails_; }
    void setViewport(Viewport viewport);
    Viewport viewport() const { return viewport_; }
    // Moves only the playhead marker; the strip is not repainted.
    void setPlayhead(double seconds);
    double playhead() const { return playhead_; }
    void setDuration(double seconds);
    double duration() const { return duration_; }

    std::function<void(double)> onSeek;

    // The marker child; created on first use.
    QWidget *playheadMarker() const { return marker_; }
    void positionMinimapPlayhead();

    // Seconds between time labels for an edit `duration` long drawn `width` points wide.
    static double labelStep(double duration, double width);
    // "42s" below a minute, "1:05" from a minute on.
    static QString label(double seconds);
    // The thumbnail strip's rectangle in a view `size`.
    static QRectF stripRect(QSizeF size) { return {0, (size.height() - 16) / 2, size.width(), 16}; }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void seekTo(double x);

    std::vector<QImage> thumbnails_;
    Viewport viewport_;
    double playhead_ = 0;
    double duration_ = 1;
    QWidget *marker_ = nullptr;
};

} // namespace pictavo
