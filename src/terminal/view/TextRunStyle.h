#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

namespace pictavo::term {

// Which of the view's fonts draws a run.
enum class RunFace : std::uint8_t { normal, bold, italic, boldItalic, wide };

// How a run of cells is drawn: what the drawing paths shape and colour text from.
// `underlineStyle` is the underline to draw (the cell's `UnderlineStyle` raw value, 1 single …
// 5 dashed; 0 none) and alone decides it; `underlineMask` is the same underline in the
// single/double + pattern encoding of text systems (single 1, double 9, dot pattern 0x100, dash
// pattern 0x200), which cannot tell a curly underline from a single one.
// `selectionBackground` is present exactly when the run is selected; `background` stays the
// cell's own.
struct TextRunStyle {
    RunFace face = RunFace::normal;
    QColor foreground;
    QColor background;
    int underlineStyle = 0;
    int underlineMask = 0;
    std::optional<QColor> underlineColor;
    int strikethroughStyle = 0;
    std::optional<QColor> strikethroughColor;
    std::optional<QColor> selectionBackground;

    bool operator==(const TextRunStyle &) const = default;
};

} // namespace pictavo::term
