#include "terminal/view/widgets/UrlPreviewView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <algorithm>

namespace pictavo::term {

UrlPreviewView::UrlPreviewView(QWidget *parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void UrlPreviewView::showTarget(const QString &target, QSize area) {
    target_ = target;
    const QFontMetrics metrics(font());
    const int maxText = std::max(0, area.width() - 2 * margin - 2 * padding);
    shown_ = metrics.elidedText(target, Qt::ElideMiddle, maxText);
    const int w = std::min(metrics.horizontalAdvance(shown_) + 2 * padding + 1,
                           std::max(0, area.width() - 2 * margin));
    const int h = metrics.height() + padding;
    setGeometry(margin, std::max(0, area.height() - margin - h), w, h);
    raise();
    show();
    update();
}

void UrlPreviewView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &p = palette();
    QColor fill = p.color(QPalette::ToolTipBase);
    fill.setAlphaF(0.95f);
    painter.setPen(QPen(p.color(QPalette::Mid), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(p.color(QPalette::ToolTipText));
    painter.drawText(rect().adjusted(padding, 0, -padding, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     shown_);
}

} // namespace pictavo::term
