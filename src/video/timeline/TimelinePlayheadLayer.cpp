/*
 * Paints one part of the playhead, chosen by the kind fixed at construction, inside the widget's
 * own rectangle. Position and size come from outside; the text matters only to the label kind.
 */
#include "video/timeline/TimelinePlayheadLayer.h"

#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

TimelinePlayheadLayer::TimelinePlayheadLayer(Kind kind, QWidget *parent)
    : QWidget(parent), kind_(kind) {
    // The pointer passes through to the widget below, so the playhead never blocks a press on the
    // timeline.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TimelinePlayheadLayer::setText(const QString &text) {
    // Unchanged text returns early, so repeated calls with the same label cause no repaint.
    if (text == text_)
        return;
    text_ = text;
    update();
}

void TimelinePlayheadLayer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    switch (kind_) {
    case Kind::line:
        p.fillRect(rect(), TLTheme::playhead());
        break;
    case Kind::cap: {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The tip is at (5, 10), so the widget must be at least 10 by 10 points to show the whole
        // marker.
        path.addPolygon(QPolygonF{{0, 0}, {10, 0}, {10, 5}, {5, 10}, {0, 5}});
        path.closeSubpath();
        p.fillPath(path, TLTheme::playhead());
        break;
    }
    case Kind::label: {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 3, 3);
        p.fillPath(bg, QColor(59, 41, 41));
        static const QFont font = EditorTheme::font(8);
        p.setFont(font);
        p.setPen(TLTheme::playhead());
        p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
        break;
    }
    }
}

} // namespace pictavo
