#include "video/timeline/VUMeterView.h"

#include "video/timeline/BandFill.h"
#include "video/timeline/TLTheme.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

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

// The meter fully lit and fully covered, each clipped to the rounded bounds, in y-up terms
// through one flip. The gradient stays fixed in place, so a paint only shows part of one over the
// other and adds the hold line.
void VUMeterView::makeFaces(QSizeF size, double scale) const {
    const QSize pixels = (size * scale).toSize();
    const double w = size.width();
    const double h = size.height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, TLTheme::vuGreen());
    gradient.setColorAt(0.52, TLTheme::vuGreen());
    gradient.setColorAt(0.62, TLTheme::vuYellow());
    gradient.setColorAt(0.78, TLTheme::vuYellow());
    gradient.setColorAt(0.86, TLTheme::vuRed());
    gradient.setColorAt(1, TLTheme::vuRed());
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 1.5, 1.5);
    const auto face = [&](bool covered) {
        QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.translate(0, h);
        p.scale(1, -1);
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipPath(clip);
        p.setRenderHint(QPainter::Antialiasing, false);
        fillInBands(p, QRectF(0, 0, w, h), TLTheme::vuOff());
        fillInBands(p, QRectF(0, 0, w, h), gradient);
        if (covered)
            fillInBands(p, QRectF(0, 0, w, h), TLTheme::withAlpha(TLTheme::vuOff(), 0.94));
        return img;
    };
    lit_ = face(false);
    dark_ = face(true);
    facesSize_ = size;
    facesScale_ = scale;
}

void VUMeterView::paint(QPainter &p, QSizeF size) const {
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (size != facesSize_ || scale != facesScale_ || lit_.isNull())
        makeFaces(size, scale);
    const double w = size.width();
    const double h = size.height();
    // Lit from the bottom up to the level (clamped), covered above it; pixel rows split whole.
    const double lit = std::clamp(level_, 0.0, 1.0);
    const int pixelH = lit_.height();
    const int litRows = int(std::lround(lit * pixelH));
    const int darkRows = pixelH - litRows;
    if (darkRows > 0)
        p.drawImage(QRectF(0, 0, w, darkRows / scale), dark_,
                    QRectF(0, 0, dark_.width(), darkRows));
    if (litRows > 0)
        p.drawImage(QRectF(0, darkRows / scale, w, litRows / scale), lit_,
                    QRectF(0, darkRows, lit_.width(), litRows));

    // The hold line's bottom edge at min(top - 1, hold × height - 1), counted from the bottom.
    if (peakHold_ > 0.02 && level_ > 0.001) {
        const double bottom = std::min(h - 1, peakHold_ * h - 1);
        p.fillRect(QRectF(0, h - bottom - 1, w, 1), Qt::white);
    }
}

} // namespace pictavo
