#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>

namespace pictavo {

// The tray's camera icon, drawn from one outline in the palette's text colour.
namespace MenuBarIcon {

// The icon's side in points.
inline constexpr double side = 18;

// Adds the rounded corner at `corner` between the path's current point and `toward`: a line to
// where the circle of `radius` touches the first leg, then the arc to where it touches the
// second.
void addTangentArc(QPainterPath &path, QPointF corner, QPointF toward, double radius);

// The camera body with its raised viewfinder, and the lens, in points before the 0.9 scale.
QPainterPath bodyPath();
QPainterPath lensPath();

// The icon at `scale` pixels per point. `badged` clears the round hole at the top right where
// the warning dot sits; `dot` paints the red dot into it at `dotScale` (its heartbeat).
QImage image(double scale, const QColor &ink, bool badged, bool dot = false, double dotScale = 1);

// The plain icon as a symbolic SVG for the icon theme (hicolor/symbolic/apps): the outline's
// strokes turned into filled shapes in the grey that desktops recolour, 16 pixels square.
QString symbolicSvg();

// The recording icon: a red disc with a white stop square.
QImage stopImage(double scale);

// The warning dot's scale at `t` seconds into its 1.6 s heartbeat (two beats and a rest).
double heartbeatScale(double t);

} // namespace MenuBarIcon
} // namespace pictavo
