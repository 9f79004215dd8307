#pragma once

#include <QImage>
#include <QPoint>

namespace pictavo {

// Binary compositing of premultiplied images. S is the source (drawn) image, D the destination
// (background); both lie at the origin and count as transparent outside their own extent. The
// result has D's size and the working format of D (ARGB32_Premultiplied when D is of another
// format). Each formula applies to every premultiplied channel c and to alpha a, all in 0 … 1:
//
//   sourceIn:   r = S · Da                      (S where D is opaque)
//   sourceOut:  r = S · (1 − Da)                (S where D is clear)
//   maximum:    r = max(S, D)                   (channel by channel, alpha included)
//   screen:     r = S + D − S · D
//   plusDarker: ra = min(1, Sa + Da);  rc = max(0, ra − (Sa − Sc) − (Da − Dc))
//               (on opaque pixels r = max(0, S + D − 1): "white" leaves D, darker S darkens it
//               by 1 − S; a clear S leaves D unchanged)
class Compositing {
public:
    static QImage sourceIn(const QImage &source, const QImage &destination);
    static QImage sourceOut(const QImage &source, const QImage &destination);
    static QImage maximum(const QImage &source, const QImage &destination);
    static QImage screen(const QImage &source, const QImage &destination);
    static QImage plusDarker(const QImage &source, const QImage &destination);

    // plusDarker of `source` drawn at `offset` (pixels) onto `destination` in place, with the
    // source's channels scaled by `opacity` (0 … 1) first. For painters that darken the pixels
    // already on their canvas image.
    static void drawPlusDarker(QImage &destination, const QImage &source, QPoint offset,
                               double opacity = 1.0);
};

} // namespace pictavo
