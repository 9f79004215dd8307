// What the pointer handling draws over the rows: the floating row and insertion line of a
// reorder, the drop indicator of a file drag, the marquee, the snap guide and a pending range
// start.
#include "foundation/Localization.h"
#include "kit/color/stores/ColorPalettes.h"
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/VideoTimelineView.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

namespace {

// The path is closed explicitly, because addPolygon leaves the last side open.
QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.addPolygon(QPolygonF{a, b, c});
    path.closeSubpath();
    return path;
}

} // namespace

// Needs both a reorder drag and a pointer position; until reorderDragY is set the drag has no
// floating row.
void VideoTimelineView::drawReorderGhost(QPainter &p) const {
    if (!drag() || drag()->kind != Drag::Kind::reorder || !reorderDragY)
        return;
    // The drag carries an annotation index, while rows() is addressed by position. If no row
    // carries that index any more, nothing is drawn.
    const auto i = geometry_.rowIndexOf(drag()->index);
    if (!i)
        return;
    const Row &row = rows()[*i];
    const double h = row.rowH;
    const double dragY = *reorderDragY;
    // The floating row is centred on the pointer: a row 30 high dragged to y 100 covers 85 to 115.
    const QRectF r(1, dragY - h * 0.5, width() - 2, h);
    QPainterPath fill;
    fill.addRoundedRect(r, 6, 6);
    p.fillPath(fill, QColor::fromRgbF(1, 1, 1, 0.1f));
    QPainterPath edge;
    // A half point inset keeps the 1 point stroke inside the filled shape instead of straddling
    // its edge.
    edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.strokePath(edge, QPen(TLTheme::withAlpha(TLTheme::brand(), 0.6), 1));
    static const QFont font = EditorTheme::font(10);
    p.setFont(font);
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.75f));
    // Index -1 is the base video, which is shown under a localized name instead of its row label.
    const QString label = (drag()->index == -1 ? LE("動画") : row.label).left(20);
    p.drawText(QRectF(8, dragY - 6, width(), 16), Qt::AlignLeft | Qt::AlignTop, label);
}

// reorderTargetRow is an insertion position among the rows, not an annotation index, and geometry_
// turns it into a y.
void VideoTimelineView::drawInsertionLine(QPainter &p) const {
    if (!reorderTargetRow)
        return;
    const double y = geometry_.insertionY(*reorderTargetRow);
    p.setPen(QPen(TLTheme::brand(), 2));
    p.drawLine(QPointF(0, y), QPointF(width(), y));
    p.fillPath(triangle({0, y - 4}, {6, y}, {0, y + 4}), TLTheme::brand());
}

// The indicator covers the target clip's row together with the audio rows that belong to it, so
// the set reads as one drop target.
void VideoTimelineView::drawDropIndicator(QPainter &p) const {
    if (!dropIndicator_)
        return;
    const int a = dropIndicator_->annIndex;
    const auto i = geometry_.rowIndexOf(a);
    if (!i)
        return;
    const Row &row = rows()[*i];
    const Extent rr = rowRect(*i);
    double top = rr.y;
    double bottom = rr.y + rr.h;
    // Grows the span in both directions, so it does not matter whether a sound row lies above or
    // below the clip.
    for (int j = 0; j < int(audioRows().size()); ++j) {
        if (audioRows()[j].annIndex != a)
            continue;
        const Extent ar = audioRowRect(j);
        top = std::min(top, ar.y);
        bottom = std::max(bottom, ar.y + ar.h);
    }
    const double x0 = xOf(row.tIn);
    // An open row is closed at axisDuration() here.
    const double x1 = xOf(row.tOut < 0 ? axisDuration() : row.tOut);
    const double mid = (x0 + x1) / 2;
    const bool before = dropIndicator_->before;
    QPainterPath half;
    // Only the half on the drop side is tinted: for a clip from x 100 to 300, dropping before it
    // fills 100 to 200 and dropping after it fills 200 to 300.
    half.addRoundedRect(before ? QRectF(x0, top, mid - x0, bottom - top)
                               : QRectF(mid, top, x1 - mid, bottom - top),
                        5, 5);
    p.fillPath(half, TLTheme::withAlpha(TLTheme::brand(), 0.14));
    const double xm = before ? x0 : x1;
    const QLineF marker(xm, top - 3, xm, bottom + 3);
    // The wide translucent stroke goes first as a glow, and the narrow solid one is drawn on top
    // of it.
    p.setPen(QPen(TLTheme::withAlpha(TLTheme::brand(), 0.35), 6));
    p.drawLine(marker);
    p.setPen(QPen(TLTheme::brand(), 2.5));
    p.drawLine(marker);
    // Both arrowheads point inwards along the marker, the upper one down and the lower one up.
    p.fillPath(triangle({xm - 5, top - 3}, {xm + 5, top - 3}, {xm, top + 3}), TLTheme::brand());
    p.fillPath(triangle({xm - 5, bottom + 3}, {xm + 5, bottom + 3}, {xm, bottom - 3}),
               TLTheme::brand());
}

void VideoTimelineView::drawMarqueeAndSnap(QPainter &p) const {
    if (marqueeRect) {
        p.fillRect(*marqueeRect, TLTheme::withAlpha(TLTheme::brand(), 0.12));
        p.setPen(QPen(TLTheme::brand(), 1));
        // drawRect also fills with the current brush, so a brush left by earlier drawing would
        // cover the light tint.
        p.setBrush(Qt::NoBrush);
        p.drawRect(*marqueeRect);
    }
    // The guide is set in time and converted at each paint, so it follows zoom and width changes.
    if (snapGuideTime) {
        const double x = xOf(*snapGuideTime);
        p.setPen(QPen(TLTheme::brand(), 1.5));
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
    // A timeline of clips has no base row to mark a pending range start on: it shows over
    // every row instead.
    if (baseCutStart && track() && track()->baseHidden) {
        const double x = xOf(*baseCutStart);
        // The dashes and the red set this mark apart from the solid snap guide, which can be
        // visible at the same time.
        p.setPen(QPen(ColorPalettes::systemRed(), 1, Qt::DashLine));
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

} // namespace pictavo
