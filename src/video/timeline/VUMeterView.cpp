#include "video/timeline/VUMeterView.h"

#include "video/timeline/TLTheme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pictavo {

VUMeterView::VUMeterView(QWidget *parent) : QWidget(parent) {}

void VUMeterView::setLevel(double level) {
    if (level == level_)
        return;
    level_ = level;
    update();
}

void VUMeterView::setPeakHold(double peakHold) {
    if (peakHold == peakHold_)
        return;
    peakHold_ = peakHold;
    update();
}

const QColor &VUMeterView::red() {
    static const QColor c(255, 69, 58);
    return c;
}

void VUMeterView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paint(p, size());
}

void VUMeterView::paint(QPainter &p, QSizeF size) const {
    const double w = size.width();
    const double h = size.height();
    p.save();
    // Drawn with y growing upwards, as a level grows: one flip, then every rectangle below is in
    // meter terms (0 at the bottom).
    p.translate(0, h);
    p.scale(1, -1);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 1.5, 1.5);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(clip);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRectF(0, 0, w, h), TLTheme::vuOff());

    // The gradient is drawn whole and then covered, so its colours stay fixed in place.
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, TLTheme::vuGreen());
    gradient.setColorAt(0.52, TLTheme::vuGreen());
    gradient.setColorAt(0.62, TLTheme::vuYellow());
    gradient.setColorAt(0.78, TLTheme::vuYellow());
    gradient.setColorAt(0.86, TLTheme::vuRed());
    gradient.setColorAt(1, TLTheme::vuRed());
    p.fillRect(QRectF(0, 0, w, h), gradient);

    const double lit = std::clamp(level_, 0.0, 1.0);
    p.fillRect(QRectF(0, lit * h, w, (1 - lit) * h), TLTheme::withAlpha(TLTheme::vuOff(), 0.94));

    if (peakHold_ > 0.02 && level_ > 0.001)
        p.fillRect(QRectF(0, std::min(h - 1, peakHold_ * h - 1), w, 1), Qt::white);
    p.restore();
}

} // namespace pictavo
