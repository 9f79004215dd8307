#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace pictavo::term {

// How input-method composition text sits on the grid: each composed character sequence takes
// one cell, or two when it is wide, and is centred in its cells.
struct MarkedTextLayout {
    struct Piece {
        QString text;
        int columns = 1;
        double x = 0; // left edge of its glyphs, from the slot's left edge
    };
    std::vector<Piece> pieces;
    double slotWidth = 0; // the cells the composition covers
    double lead = 0;      // space before the first piece

    // `measure` gives the natural width of a piece in its font (the wide one for wide pieces).
    static MarkedTextLayout of(const QString &text, double cellWidth,
                               const std::function<double(const QString &, bool wide)> &measure);
};

} // namespace pictavo::term
