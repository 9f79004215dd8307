#pragma once

#include <QColor>
#include <QRectF>
#include <functional>
#include <vector>

class QPainter;

namespace pictavo::TimelineRowPieces {

using TimeToX = std::function<double(double)>;

// The fraction of a height, from the top, at which a volume sits: 0 at the bottom, unity in
// the middle, 2 or more at the top.
double volumeFraction(double volume);

// Bars 2 points wide every 3 points, symmetric about the lane's middle, for a source range
// srcIn … srcIn + duration spread over `lane`; `peakMax` normalises them. Only the part of the
// lane inside `visible` (widened by 3) is drawn; bars keep their positions while scrolling.
// Nothing on a lane 6 points wide or narrower or with no peaks.
void drawWaveformBars(QPainter &p, const QRectF &lane, const std::vector<float> &peaks,
                      double srcIn, double duration, float peakMax, const QRectF &visible,
                      const QColor &color);

// The fade-in and fade-out wedges over bar `b` running from time tS to tE.
void drawFadeWedges(QPainter &p, const QRectF &b, double tS, double tE, double fadeIn,
                    double fadeOut, const TimeToX &x);
// The two round fade knobs on bar `b`'s top edge.
void drawFadeKnobs(QPainter &p, const QRectF &b, double tS, double tE, double fadeIn,
                   double fadeOut, bool selected, const QColor &knob, const TimeToX &x);
// The glow and ring of a selected bar of corner radius `radius`.
void drawSelection(QPainter &p, const QRectF &b, double radius);
// The thin line under a painted row or set.
void drawLaneSeparator(QPainter &p, double bottom, double width);

} // namespace pictavo::TimelineRowPieces
