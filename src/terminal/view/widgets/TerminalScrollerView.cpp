#include "terminal/view/widgets/TerminalScrollerView.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <algorithm>

namespace pictavo::term {

namespace {

// Qt's raster engine hands a fill taller than about a hundred rows to its thread pool in parts,
// and waits for them: for a knob a few pixels wide that costs milliseconds on a busy machine.
// The knob is drawn in bands no taller than that instead.
constexpr int bandRows = 64;

} // namespace

TerminalScrollerView::TerminalScrollerView(QWidget *parent) : QScrollBar(Qt::Vertical, parent) {}

void TerminalScrollerView::setOverlay(bool overlay) {
    if (overlay == overlay_)
        return;
    overlay_ = overlay;
    update();
}

QRect TerminalScrollerView::overlayKnob() const {
    if (!overlay_ || !isEnabled())
        return {};
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (slider.isEmpty())
        return {};
    const int w = std::min(knobWidth, width());
    return QRect(width() - w - 2, slider.top() + 2, w, std::max(slider.height() - 4, w));
}

void TerminalScrollerView::paintEvent(QPaintEvent *event) {
    if (!overlay_) {
        QScrollBar::paintEvent(event);
        return;
    }
    const QRect knob = overlayKnob();
    if (knob.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Mid grey, half covering: seen over a dark grid and a light one alike.
    painter.setBrush(QColor(128, 128, 128, isSliderDown() ? 200 : 140));
    const double radius = knob.width() / 2.0;
    for (int top = knob.top(); top <= knob.bottom(); top += bandRows) {
        painter.setClipRect(QRect(knob.left() - 1, top, knob.width() + 2, bandRows));
        painter.drawRoundedRect(QRectF(knob), radius, radius);
    }
}

} // namespace pictavo::term
