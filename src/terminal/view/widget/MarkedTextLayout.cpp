/*
 * Splits composition text into grapheme clusters, then walks them from left to right to give each
 * one its slot and its centred position.
 */
#include "terminal/view/widget/MarkedTextLayout.h"

#include "terminal/support/UnicodeUtil.h"

#include <QList>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace pictavo::term {

MarkedTextLayout
MarkedTextLayout::of(const QString &text, double cellWidth,
                     const std::function<double(const QString &, bool wide)> &measure) {
    MarkedTextLayout layout;
    // Written as a negation so that a NaN width is turned away too.
    if (!(cellWidth > 0) || text.isEmpty())
        return layout;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        Piece piece;
        piece.text = text.mid(from, to - from);
        // The first code point decides for the whole cluster; one of width 0 still takes a column.
        piece.columns = UnicodeUtil::width(piece.text.toUcs4().value(0)) == 2 ? 2 : 1;
        layout.pieces.push_back(piece);
        from = to;
    }
    // Each piece is centred in its slot: the space left over is split on both sides.
    double x = 0;
    for (std::size_t i = 0; i < layout.pieces.size(); ++i) {
        Piece &p = layout.pieces[i];
        const double slot = cellWidth * p.columns;
        // With 10-point cells, a wide glyph measuring 16 leaves 4 of its 20, so it starts 2 in. A
        // glyph wider than its slot starts at the slot's edge and runs over.
        const double slack = std::max(0.0, slot - measure(p.text, p.columns == 2));
        p.x = x + slack / 2;
        if (i == 0)
            layout.lead = slack / 2;
        x += slot;
    }
    layout.slotWidth = x;
    return layout;
}

} // namespace pictavo::term
