/*
 * Draws the strip and answers the mouse from the same geometry, built afresh from `keys` and the
 * widget's rectangle on each event, so hit areas match what is painted. A press reports a span but
 * leaves selectedSegment alone. The owner writes the public fields and must call update()
 * afterwards, as nothing here watches them.
 */
#include "kit/inspector/IV2KeyStrip.h"

#include "kit/inspector/IV2.h"
#include "kit/inspector/KeyStripGeometry.h"
#include "kit/theme/EditorTheme.h"
#include "platform/UiFont.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pictavo {

IV2KeyStrip::IV2KeyStrip(QWidget *parent) : QWidget(parent) {
    // Without tracking, move events would come only while a button is held, and hover would not
    // work.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
}

void IV2KeyStrip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KeyStripGeometry g(keys, QRectF(rect()));
    // The line leaves 2% free at each end and is centred on y = 13, the middle of the diamonds
    // drawn over it.
    p.fillRect(QRectF(0.02 * width(), 12, 0.96 * width(), 2), QColor::fromRgbF(1, 1, 1, 0.1f));
    for (int i = 0; i < g.spanCount(); ++i) {
        QPainterPath pill;
        pill.addRoundedRect(g.spanRect(i), 7, 7);
        if (i == selectedSegment) {
            QColor fill = IV2::orange();
            fill.setAlphaF(0.28f);
            p.fillPath(pill, fill);
            p.setPen(QPen(IV2::orange(), 1));
            p.drawPath(pill);
        } else {
            p.fillPath(pill, i == hover_ ? QColor::fromRgbF(1, 1, 1, 0.12f) : IV2::fillTint());
        }
    }
    const QFont mono = UiFont::family(EditorTheme::mono().family(), 9);
    p.setFont(mono);
    const QFontMetricsF fm(mono);
    for (std::size_t j = 0; j < keys.size(); ++j) {
        const double x = g.xOf(keys[j]);
        QPainterPath d;
        d.moveTo(x, 8.5);
        d.lineTo(x + 4.5, 13);
        d.lineTo(x, 17.5);
        d.lineTo(x - 4.5, 13);
        d.closeSubpath();
        p.fillPath(d, IV2::orange());
        const QString n = QString::number(j + 1);
        p.setPen(IV2::textTertiary());
        // drawText takes a baseline, so adding the ascent puts the top of the number at y = 24,
        // centred under its diamond.
        p.drawText(QPointF(x - fm.horizontalAdvance(n) / 2, 24 + fm.ascent()), n);
    }
}

void IV2KeyStrip::mousePressEvent(QMouseEvent *e) {
    const int span = KeyStripGeometry(keys, QRectF(rect())).spanAt(e->position());
    if (span >= 0 && onSelectSegment)
        onSelectSegment(span);
}

void IV2KeyStrip::mouseMoveEvent(QMouseEvent *e) {
    const int span = KeyStripGeometry(keys, QRectF(rect())).spanAt(e->position());
    // Repaints only when the pointer enters another span, not on every move.
    if (span != hover_) {
        hover_ = span;
        update();
    }
}

void IV2KeyStrip::leaveEvent(QEvent *) {
    if (hover_ != -1) {
        hover_ = -1;
        update();
    }
}

} // namespace pictavo
