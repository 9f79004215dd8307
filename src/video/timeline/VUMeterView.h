#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace pictavo {

// One level meter of a mixer strip: a fixed green-yellow-red gradient from the bottom up, lit to
// `level` and covered above it, with a one-point white peak-hold line. The owner sets both values
// (a change repaints the meter's own small bounds); values outside 0...1 are drawn clamped.
class VUMeterView : public QWidget {
public:
    explicit VUMeterView(QWidget *parent = nullptr);

    double level() const { return level_; }
    void setLevel(double level);
    double peakHold() const { return peakHold_; }
    void setPeakHold(double peakHold);

    // The text colour of a muted strip, sRGB (255, 69, 58).
    static const QColor &red();

    // Paints the meter into `size` (used by paintEvent and by renders without a widget tree).
    void paint(QPainter &p, QSizeF size) const;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void makeFaces(QSizeF size, double scale) const;

    double level_ = 0;
    double peakHold_ = 0;
    mutable QImage lit_;
    mutable QImage dark_;
    mutable QSizeF facesSize_;
    mutable double facesScale_ = 0;
};

} // namespace pictavo
