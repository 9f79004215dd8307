/*
 * Maps key times linearly to x positions and derives from neighbouring keys the span rectangles
 * used for hit testing.
 */
#include "kit/inspector/KeyStripGeometry.h"

#include <algorithm>

namespace pictavo {

KeyStripGeometry::KeyStripGeometry(std::vector<double> keys, QRectF bounds)
    : keys_(std::move(keys)), bounds_(bounds) {}

double KeyStripGeometry::xOf(double t) const {
    // With a single key, last - first would be zero, so any time maps to the centre.
    if (keys_.empty() || !(keys_.front() < keys_.back()))
        return bounds_.center().x();
    const double first = keys_.front(), last = keys_.back();
    return bounds_.left() + bounds_.width() * (0.02 + 0.96 * (t - first) / (last - first));
}

int KeyStripGeometry::spanCount() const {
    return keys_.size() < 2 ? 0 : int(keys_.size()) - 1;
}

QRectF KeyStripGeometry::spanRect(int i) const {
    const double a = xOf(keys_[std::size_t(i)]), b = xOf(keys_[std::size_t(i) + 1]);
    // Keys 0 and 1 over bounds from 0 to 100 give x 2 and 98, hence left 11 and width 78.
    return QRectF(a + 9, 6, std::max(b - a - 18, 8.0), 14);
}

int KeyStripGeometry::spanAt(QPointF p) const {
    for (int i = 0; i < spanCount(); ++i)
        if (spanRect(i).adjusted(-2, -3, 2, 3).contains(p))
            return i;
    return -1;
}

} // namespace pictavo
