#pragma once

#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <functional>
#include <vector>

class QPainter;

namespace pictavo {

// The areas a chrome paint can change: the painter's clip, read once, in the painter's base
// points (its coordinates before any world transform). A region repaint clips the chrome to the
// few areas it redraws; the chrome then leaves out what lies wholly outside them and strokes
// long dashed outlines only where they cross them, so its cost follows the areas, not the
// canvas. Without a clip everything is drawn, as before.
class ChromeClip {
public:
    // The clip of `p` as it stands (the painter is left as it was).
    static ChromeClip of(QPainter &p);

    bool whole() const { return whole_; }
    const QRegion &region() const { return region_; }

    // Whether a drawing within `bounds`, in the logical points of a painter whose world
    // transform is `toBase`, can touch a pixel of the clip. Pens and antialiasing reach out of
    // the bounds by up to `reach` base points.
    bool meets(const QRectF &bounds, const QTransform &toBase, double reach) const;

    // The stretches of a polyline that come within `reach` base points of the clip, in order
    // and disjoint: each the part of the polyline it covers and the arc length, in logical
    // points, at which it begins. `points` are logical points under `toBase`; a closed polyline
    // runs on from its last point back to its first.
    struct Stretch {
        double from = 0;
        QPolygonF line;
    };
    std::vector<Stretch> stretches(const std::vector<QPointF> &points, bool closed,
                                   const QTransform &toBase, double reach) const;

    // Strokes with the painter's pen (and no brush) where the stroke can reach the clip: with
    // the whole clip exactly as QPainter's drawRect, drawPolygon and drawLine do; else a dashed
    // outline only along the stretches near the clip, each begun at its own place in the dash
    // pattern so that the dashes land, pixel for pixel, where the whole stroke puts them.
    void strokeRect(QPainter &p, const QRectF &r) const;
    void strokePolygon(QPainter &p, const QPointF *points, int count) const;
    void strokeLine(QPainter &p, QPointF a, QPointF b) const;

    // How many dashed outlines have been stroked rather than taken from those kept.
    static std::uint64_t outlinesStroked();

private:
    // The filled outline of `parts` stroked with `pen`: kept, and taken again while the same
    // stretches are stroked with the same pen.
    static QPainterPath strokedOutline(const QPen &pen, const std::vector<Stretch> &parts);
    // The polyline stroked, `drawWhole` drawing it all as QPainter would.
    void stroke(QPainter &p, const std::vector<QPointF> &points, bool closed,
                const std::function<void()> &drawWhole) const;

    bool whole_ = true;
    QRegion region_;
};

} // namespace pictavo
