#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <utility>

namespace pictavo {

struct Annotation;

// The speech-bubble geometry of callouts (plate, tail, seamless fill tail), the tail of counter
// badges and the monitor rectangle of magnifiers. Canvas coordinates, y down; pure.
namespace CalloutGeometry {

inline constexpr double fontSizeFactor = 0.7;
inline constexpr double measureWidth = 260;
inline constexpr double marginW = 28;
inline constexpr double marginH = 20;
inline constexpr double minPlateW = 70;
inline constexpr double minPlateH = 40;

struct Snap {
    QPointF point;  // on the plate outline
    QPointF inward; // unit normal pointing into the plate
};

struct Geometry {
    QRectF plate;
    double rd = 0; // corner radius in effect (half the shorter side for an oval)
    QPainterPath platePath;
    std::optional<QPainterPath> tailPath;     // closed triangle base 1, tip, base 2
    std::optional<QPainterPath> fillTailPath; // tail reaching into the plate, for filling
};

QRectF calloutPlate(const Annotation &a);
Snap snapToPlatePerimeter(QPointF p, const QRectF &plate, double rd, bool oval);
std::pair<QPointF, QPointF> calloutTailBases(const Annotation &a, const QRectF &plate);
Geometry calloutGeometry(const Annotation &a);
QPointF counterTailTip(const Annotation &a);
QRectF magnifierMonitorRect(const Annotation &a);

} // namespace CalloutGeometry
} // namespace pictavo
