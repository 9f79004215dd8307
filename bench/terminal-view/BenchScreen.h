#pragma once

#include "terminal/view/draw/TerminalContentsPainter.h"

#include <QFontMetricsF>
#include <cmath>
#include <string>

namespace pictavo::term::bench {

// The screen the drawing benchmarks draw: 200 × 60 cells of coloured words, wide characters and
// box drawing.
constexpr std::int64_t cols = 200, rows = 60;

inline std::string screenBytes() {
    std::string s;
    for (int r = 0; r < rows; ++r) {
        int used = 0;
        for (int w = 0; used + 24 < cols; ++w) {
            s += "\x1b[" + std::to_string(31 + (r + w) % 7) + "mword" + std::to_string(w) + " ";
            s +=
                "\x1b[0m\xe7\x95\x8c\xe8\xaa\x9e \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4 ";
            used += 6 + int(std::to_string(w).size()) + 5 + 5;
        }
        if (r + 1 < rows)
            s += "\r\n";
    }
    return s;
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
