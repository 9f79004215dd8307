#pragma once

#include <QPointF>
#include <QRectF>
#include <vector>

namespace pictavo {

// Where the keyframe strip puts its diamonds and spans (top-left origin, y down): keys use the
// middle 96 % of the width, a span leaves 9 points free on each side for the diamonds and is
// never narrower than 8 points.
class KeyStripGeometry {
public:
    KeyStripGeometry(std::vector<double> keys, QRectF bounds);

    double xOf(double t) const;
    int spanCount() const;
    QRectF spanRect(int i) const;
    // The first span whose rectangle, grown 2 points left and right and 3 above and below, holds
    // the point; −1 for none.
    int spanAt(QPointF p) const;

    const std::vector<double> &keys() const { return keys_; }

private:
    std::vector<double> keys_;
    QRectF bounds_;
};

} // namespace pictavo
