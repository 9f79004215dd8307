// The time ruler held at the top of the visible area.
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/VideoTimelineView.h"

#include <QPainter>
#include <cmath>

namespace pictavo {

void VideoTimelineView::drawRuler(QPainter &p, double top, const QRectF &dirty) const {
    if (!(trackLength() > 0))
        return;
    const double w = width();
    p.fillRect(QRectF(0, top, w, rulerH), TLTheme::panelBg());
    p.fillRect(QRectF(0, top + 32, w, 1), TLTheme::hairlineRuler());
    const double pps = std::max(xOf(1) - xOf(0), 0.0001);
    const double step = TimelineGeometry::rulerStep(pps);
    const double minor = step / 2;
    const double x0 = xOf(0);
    double t0 = 0;
    if (x0 < dirty.left() - 40)
        t0 = std::max(minor * std::floor((dirty.left() - 40 - x0) / pps / minor), 0.0);
    // The digits of the interface font are tabular, so labels do not jitter as they change.
    static const QFont font = EditorTheme::font(9);
    p.setFont(font);
    p.setPen(TLTheme::textTertiary());
    const double end = axisDuration() + 1e-9;
    // Counting ticks, not adding up times, keeps every major tick an exact multiple.
    for (long long k = 0;; ++k) {
        const double t = t0 + minor * double(k);
        if (t > end)
            break;
        const double xt = xOf(t);
        if (xt > dirty.right() + 2)
            break;
        if (xt < dirty.left() - 40)
            continue;
        const double q = t / step;
        const bool major = q - std::floor(q) < 1e-9;
        const double hT = major ? 8 : 4;
        p.fillRect(QRectF(xt, top + 32 - hT, 1, hT), TLTheme::tickColor());
        if (major)
            p.drawText(QRectF(xt + 3, top + 9 - 2, 200, 16), Qt::AlignLeft | Qt::AlignTop,
                       TimelineGeometry::rulerLabel(t, step));
    }
}

} // namespace pictavo
