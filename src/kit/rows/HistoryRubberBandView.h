#pragma once

#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace pictavo {

// The document view behind the library list: a drag in empty space draws a selection marquee
// and reports it as it grows (done false) and on release (done true); a click without movement
// reports the zero rectangle, done. Delete and Forward Delete go to onDeleteKey; Escape reports
// the zero rectangle, done, and leaves the gesture running.
class HistoryRubberBandView : public QWidget {
public:
    explicit HistoryRubberBandView(QWidget *parent = nullptr);

    std::function<void(const QRectF &rect, bool done)> onRubberBand;
    std::function<void()> onDeleteKey;

    std::optional<QRectF> marquee() const { return marquee_; }

protected:
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void report(const QRectF &r, bool done) {
        if (onRubberBand)
            onRubberBand(r, done);
    }
    std::optional<QPointF> start_;
    std::optional<QRectF> marquee_;
};

} // namespace pictavo
