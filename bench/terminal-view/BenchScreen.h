#pragma once

#include "terminal/view/draw/TerminalContentsPainter.h"

#include <QFontMetricsF>
#include <cmath>
#include <string>

namespace pictavo::term::bench {

// The screen the drawing benchmarks draw: 200 × 60 cells of coloured words, wide characters and
// box drawing.
constexpr std::int64_t cols = 200, rows = 60;

// The same screen moved `shift` columns to the right with its colours turned by `shift` steps:
// beside the screen of another shift nearly every cell has another glyph or colour, so that a
// terminal shown the two in turn draws the whole grid each time. With `fullRows`, each row is
// filled out to its last column with coloured dots (the plain screen leaves the last few blank).
inline std::string screenBytes(int shift, bool fullRows) {
    std::string s;
    for (int r = 0; r < rows; ++r) {
        s += std::string(std::size_t(shift), ' ');
        int used = shift;
        // The cells the row really takes: the count above reserves a column more per word.
        int taken = shift;
        for (int w = 0; used + 24 < cols; ++w) {
            s += "\x1b[" + std::to_string(31 + (r + w + shift) % 7) + "mword" + std::to_string(w) +
                 " ";
            s +=
                "\x1b[0m\xe7\x95\x8c\xe8\xaa\x9e \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4 ";
            used += 6 + int(std::to_string(w).size()) + 5 + 5;
            taken += 5 + int(std::to_string(w).size()) + 5 + 5;
        }
        if (fullRows && taken < cols)
            s += "\x1b[" + std::to_string(31 + (r + shift) % 7) + "m" +
                 std::string(std::size_t(cols - taken), '.') + "\x1b[0m";
        if (r + 1 < rows)
            s += "\r\n";
    }
    return s;
}

inline std::string screenBytes() {
    return screenBytes(0, false);
}

// DejaVu Sans Mono 11 pt, light on dark, cells whole device pixels high.
inline void setUpPainter(TerminalContentsPainter &painter, double scale) {
    painter.nativeBackground = QColor(30, 30, 30);
    painter.nativeForeground = QColor(212, 212, 212);
    QFont font("DejaVu Sans Mono");
    font.setPointSizeF(11);
    painter.setFonts(TerminalFontSet::of(font));
    const QFontMetricsF m(font);
    painter.setCell(QSizeF(m.horizontalAdvance(QLatin1Char('W')),
                           std::ceil((m.ascent() + m.descent() + m.leading()) * scale) / scale),
                    scale);
}

} // namespace pictavo::term::bench
