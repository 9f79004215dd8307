#pragma once

#include "video/timeline/TimelineRowModels.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <optional>
#include <vector>

class QPainter;

namespace pictavo::TimelineDrawing {

// Diagonal white lines over a locked row's bar.
void drawLockHatch(QPainter &p, const QRectF &r);
// "🔗" and the link text in a dark pill at the top left of `r`; nothing when `r` is 26 points
// wide or narrower.
void drawLinkBadge(QPainter &p, const QString &text, const QRectF &r);
// The 6-point strips at both ends of a clip bar; nothing on a bar 18 points wide or narrower.
void drawTrimBrackets(QPainter &p, const QRectF &bar, double radius, bool selected);
void drawKeyDiamond(QPainter &p, QPointF at, bool selected);

// A dragged (or previewed) clip edge: the ghost of the source it could still reveal, the handle
// and the time pill.
struct TrimGhost {
    bool outEdge = true;
    double edgeX = 0;
    double edgeTime = 0;
    std::optional<QRectF> ghost; // none when no source is left beyond the edge
    QRectF pill;
    QString label;
};
// What a drag of `drag` draws on `row`'s bar; none when the drag is not an edge of this row.
// `tOut` is the row's out time resolved against the track, `x` maps time to x, `viewW` the
// view's width.
std::optional<TrimGhost> trimGhost(const TimelineRow &row, const QRectF &bar, double tOut,
                                   const std::optional<TimelineDrag> &drag, bool snapped,
                                   double axisDuration, double viewW);
// Draws a ghost worked out by trimGhost; `srcThumbs` are the row's whole-source thumbnails.
void drawTrimGhost(QPainter &p, const TrimGhost &g, const TimelineRow &row, const QRectF &bar,
                   double tOut, const std::vector<QImage> *srcThumbs, double axisDuration,
                   double viewW);

// The rounded rectangle every bar, band and pill of the timeline is drawn with.
QPainterPath roundedPath(const QRectF &r, double radius);

// An image drawn upright into `r`.
void drawImage(QPainter &p, const QRectF &r, const QImage &image);

} // namespace pictavo::TimelineDrawing
