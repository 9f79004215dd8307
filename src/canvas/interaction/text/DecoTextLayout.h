#pragma once

#include "document/Annotation.h"
#include "document/text/TextMetrics.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <optional>
#include <utility>
#include <vector>

namespace pictavo {

// Where the in-canvas editor's caret, selection and composing underline go: the canvas's own
// layout of the text being typed (its lines, the pen position of every character, its glyph
// outlines), in the editor's view units. Built from the draft the canvas draws (document units)
// and the editor's scales, so that the editor's marks sit on the drawn glyphs.
class DecoTextLayout {
public:
    // `draft` and `m` in document units; `displayScale` view units per document unit;
    // `lineHeight` the editor's line pitch in view units (0 follows the font, at least 4);
    // `inset` where the text starts inside the editor (the box padding, view units).
    DecoTextLayout(const Annotation &draft, const TextMetrics &m, double displayScale,
                   double lineHeight, QPointF inset);

    int lineCount() const { return int(starts_.size()); }
    double lineHeight() const { return lineH_; }
    // The laid-out line that holds the caret before `index` (a wrapped line's end belongs to
    // the line after it).
    int lineOf(int index) const;
    // The caret before `index`: a zero-wide rectangle one line high.
    QRectF caretRect(int index) const;
    // The rectangles that cover the characters from..to, one per line they touch.
    std::vector<QRectF> selectionRects(int from, int to) const;
    // The selection highlight of the view's string: one rectangle per line and selected range,
    // clipped to the line's text, wider than half a unit. None while the input method composes,
    // when no range has a length, or when the view's string breaks into other lines than the
    // canvas laid out (a stale or different wrap): no highlight rather than a misplaced one.
    std::vector<QRectF> textSelectionRects(const QString &viewText,
                                           const std::vector<std::pair<int, int>> &ranges,
                                           bool composing) const;
    // The character index nearest to a point.
    int indexAt(QPointF p) const;
    // The index of the same x on the line above (-1) or below (+1), clamped to the text.
    int verticalMove(int index, int direction) const;
    int lineStart(int line) const { return starts_[std::size_t(line)]; }
    int lineEnd(int line) const;
    // The glyph outlines as the canvas draws them.
    QPainterPath glyphPath() const;

private:
    double x(int line, int column) const;
    // The pen before each unit of a line, set when first asked for: a keystroke asks for the
    // caret's line, not for every line of a long text.
    const std::vector<double> &carets(int line) const;

    Annotation draft_;
    TextMetrics m_;
    double d_;
    double lineH_;
    QPointF inset_;
    QString text_;
    std::vector<int> starts_;  // UTF-16 offset of each laid-out line
    std::vector<int> lengths_; // its length, newline left out
    // The pen before each unit of each line set so far, document units from x0.
    mutable std::vector<std::optional<std::vector<double>>> carets_;
    std::vector<double> x0_; // alignment offset of each line, document units
};

} // namespace pictavo
