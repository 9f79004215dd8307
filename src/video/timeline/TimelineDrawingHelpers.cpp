/*
 * Draws small pieces shared by the timeline's rows and works out the preview of a dragged clip
 * edge. The preview takes two steps: trimGhost computes its rectangles, edge and label without
 * painting, and drawTrimGhost paints that result and must get the same row, bar, axis and view
 * width, or frames and ghost no longer line up. Clipping and opacity are set between save and
 * restore; pens, brushes and fonts set outside such a pair stay changed on the caller's painter.
 */
#include "video/timeline/TimelineDrawingHelpers.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pictavo::TimelineDrawing {

namespace {

QColor white(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}
QColor black(double alpha) {
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

// Maps time linearly onto the view's width: 5 s on a 20 s axis 800 wide is 200. An axis without
// length gives 0 instead of dividing by it.
double axisX(double t, double axisDuration, double viewW) {
    return axisDuration > 0 ? t / axisDuration * viewW : 0;
}

} // namespace

QPainterPath roundedPath(const QRectF &r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void drawLockHatch(QPainter &p, const QRectF &r) {
    p.save();
    p.setClipPath(roundedPath(r, 4), Qt::IntersectClip);
    p.setPen(QPen(white(0.1), 1));
    // Starts one bar height to the left, since each line leans right by that height and would
    // otherwise leave the top left corner bare.
    for (double x = r.left() - r.height(); x < r.right(); x += 6)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.restore();
}

void drawLinkBadge(QPainter &p, const QString &text, const QRectF &r) {
    if (r.width() <= 26)
        return;
    static const QFont font = EditorTheme::font(8.5);
    const QString label = QStringLiteral("🔗") + text;
    const QFontMetricsF fm(font);
    const QRectF pill(r.left() + 3, r.top() + 3, fm.horizontalAdvance(label) + 6, fm.height() + 2);
    p.fillPath(roundedPath(pill, 3), black(0.5));
    p.setFont(font);
    p.setPen(white(0.9));
    p.drawText(QRectF(pill.topLeft() + QPointF(3, 1), pill.size()), Qt::AlignLeft | Qt::AlignTop,
               label);
}

void drawTrimBrackets(QPainter &p, const QRectF &bar, double radius, bool selected) {
    if (bar.width() <= 18)
        return;
    p.save();
    // The clip rounds the strips' outer corners to match the bar.
    p.setClipPath(roundedPath(bar, radius), Qt::IntersectClip);
    const QColor &c = selected ? TLTheme::brand() : TLTheme::trimBracket();
    p.fillRect(QRectF(bar.left(), bar.top(), 6, bar.height()), c);
    p.fillRect(QRectF(bar.right() - 6, bar.top(), 6, bar.height()), c);
    p.restore();
}

void drawKeyDiamond(QPainter &p, QPointF at, bool selected) {
    const double e = selected ? 6.48 : 5.76;
    QPainterPath d;
    d.addPolygon(QPolygonF{
        {at.x(), at.y() - e}, {at.x() + e, at.y()}, {at.x(), at.y() + e}, {at.x() - e, at.y()}});
    d.closeSubpath();
    // The halo goes first so that the diamond covers its middle.
    if (selected) {
        p.setPen(QPen(TLTheme::withAlpha(TLTheme::brand(), 0.35), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 9, 9);
        p.fillPath(d, TLTheme::brand());
        p.strokePath(d, QPen(Qt::white, 1));
    } else {
        p.fillPath(d, TLTheme::keyFill());
        p.strokePath(d, QPen(TLTheme::keyBorder(), 1));
    }
}

void drawImage(QPainter &p, const QRectF &r, const QImage &image) {
    p.drawImage(r, image);
}

namespace {

// One font for both measuring and drawing the label, so that the pill's width fits its text.
const QFont &pillFont() {
    static const QFont f = EditorTheme::font(10);
    return f;
}

} // namespace

std::optional<TrimGhost> trimGhost(const TimelineRow &row, const QRectF &bar, double tOut,
                                   const std::optional<TimelineDrag> &drag, bool snapped,
                                   double axisDuration, double viewW) {
    if (!drag || drag->index != row.annIndex ||
        (drag->kind != TimelineDrag::Kind::ivIn && drag->kind != TimelineDrag::Kind::ivOut))
        return std::nullopt;
    TrimGhost g;
    g.outEdge = drag->kind == TimelineDrag::Kind::ivOut;
    if (g.outEdge && row.srcAvailAfter > 0.001) {
        // With tOut 8, 3 s of source left, a 20 s axis and a view 1000 wide, the ghost runs from
        // the bar's end at 400 to 550, stopping at the view's edge if that comes first.
        const double w = std::min(axisX(tOut + row.srcAvailAfter, axisDuration, viewW), viewW);
        if (bar.right() < w)
            g.ghost = QRectF(bar.right(), bar.top(), w - bar.right(), bar.height());
    } else if (!g.outEdge && row.srcAvailBefore > 0.001) {
        const double gx = std::max(axisX(row.tIn - row.srcAvailBefore, axisDuration, viewW), 0.0);
        if (bar.left() > gx)
            g.ghost = QRectF(gx, bar.top(), bar.left() - gx, bar.height());
    }
    g.edgeX = g.outEdge ? bar.right() : bar.left();
    g.edgeTime = g.outEdge ? tOut : row.tIn;
    g.label = QString::asprintf("%.2fs", g.edgeTime);
    if (snapped)
        g.label += QStringLiteral(" · ") + LE("吸着");
    const double w = QFontMetricsF(pillFont()).horizontalAdvance(g.label) + 16;
    // The label has 8 points of padding each side, matched by the text offset in drawTrimGhost.
    // Near the top the pill stops at y 1: a bar at 20 would put it at -6.
    g.pill = QRectF(g.edgeX - w / 2, std::max(bar.top() - 26, 1.0), w, 18);
    return g;
}

void drawTrimGhost(QPainter &p, const TrimGhost &g, const TimelineRow &row, const QRectF &bar,
                   double tOut, const std::vector<QImage> *srcThumbs, double axisDuration,
                   double viewW) {
    if (g.ghost) {
        const QRectF gr = *g.ghost;
        const QPainterPath shape = roundedPath(gr, 4);
        if (srcThumbs && !srcThumbs->empty()) {
            p.fillPath(shape, TLTheme::clipBg());
            p.save();
            p.setClipPath(shape, Qt::IntersectClip);
            p.setOpacity(0.35);
            const double n = double(srcThumbs->size());
            const double before = std::max(row.srcAvailBefore, 0.0);
            // The thumbnails spread evenly over the whole source, of which the bar shows a part.
            // With the row from 5 to 8, 2 s before and 3 s after, the total is 8 s from 3 to 11,
            // so the first of four covers 3 to 5.
            const double total = std::max(row.srcAvailAfter, 0.0) + before + (tOut - row.tIn);
            for (std::size_t i = 0; i < srcThumbs->size(); ++i) {
                const double x0 = axisX(row.tIn + total * i / n - before, axisDuration, viewW);
                const double x1 =
                    axisX(row.tIn + total * (i + 1) / n - before, axisDuration, viewW);
                // Frames wholly outside the ghost are skipped; the clip trims the rest.
                if (x1 < gr.left() || x0 > gr.right())
                    continue;
                drawImage(p, QRectF(x0, gr.top(), x1 - x0 + 1, gr.height()), (*srcThumbs)[i]);
            }
            p.restore();
        } else {
            p.fillPath(shape, white(0.05));
        }
        QPen dashed(TLTheme::ghostBorder(), 1);
        dashed.setDashPattern({4, 3});
        p.strokePath(shape, dashed);
        const double outer = g.outEdge ? gr.right() : gr.left();
        p.fillRect(QRectF(outer - 0.5, bar.top() - 4, 1, bar.height() + 4), TLTheme::srcEndLine());
    }
    // The handle and pill do not depend on the ghost: an edge with no source left beyond it still
    // gets both.
    const QRectF handle(g.edgeX - 3.5, bar.top(), 7, bar.height());
    p.strokePath(roundedPath(handle.adjusted(-1.5, -1.5, 1.5, 1.5), 4),
                 QPen(TLTheme::selGlow(), 3));
    p.fillPath(roundedPath(handle, 3), TLTheme::brand());
    const QPainterPath pill = roundedPath(g.pill, 5);
    p.fillPath(pill, QColor::fromRgbF(46 / 255.f, 46 / 255.f, 50 / 255.f, 0.95f));
    p.strokePath(pill, QPen(white(0.14), 0.5));
    p.setFont(pillFont());
    p.setPen(Qt::white);
    p.drawText(QRectF(g.pill.topLeft() + QPointF(8, 2.5), g.pill.size()),
               Qt::AlignLeft | Qt::AlignTop, g.label);
}

} // namespace pictavo::TimelineDrawing
