#pragma once

#include "document/GradientSpec.h"

#include <QGradient>
#include <array>
#include <vector>

class QPainter;
class QRectF;

namespace pictavo {

// The built-in linear gradients, resolving a gradient number against the user's list, and
// drawing a gradient into a rectangle at an angle.
class LinearGradients {
public:
    // One built-in gradient as written in the tables: red, green, blue (alpha 1) per location.
    struct TableStop {
        double r, g, b, loc;
    };
    using Table = std::vector<std::vector<TableStop>>;

    // Specs from a table; every stop gets four `rgba` entries.
    static std::vector<GradientSpec> specs(const Table &table);

    // The 20 current built-ins, numbers 0 to 19 of a fresh list.
    static std::vector<GradientSpec> builtins();
    // The earlier built-in set (32 gradients), used only to recognise old seeded entries.
    static std::vector<GradientSpec> legacyBuiltins();

    // The user's gradient `number`, clamped into the list; gray to dark gray when the list is
    // empty.
    static GradientSpec spec(long long number);
    // The Qt stops of that gradient; gray to dark gray when it has no stops.
    static QGradientStops nsGradient(long long number);

    // Fills `rect` with the gradient running at `angleDegrees`: 0 runs from the left edge to the
    // right edge, and positive angles turn from +x towards +y of the painter's coordinates (so
    // on a y-down canvas 90 runs from the top edge to the bottom edge). The gradient's ends lie
    // on the rectangle's extreme corners along the direction, as in the SVG export. A spec
    // without stops draws gray to dark gray. Clipping is the caller's.
    static void draw(QPainter &painter, const GradientSpec &spec, const QRectF &rect,
                     double angleDegrees);
};

} // namespace pictavo
