#pragma once

#include "canvas/automation/HTMLTextSpec.h"

#include <QString>
#include <QUrl>
#include <optional>

namespace pictavo {

// One separately placeable piece of a decomposed HTML fragment: a transparent picture of an
// element (its box with a margin, clipped to the page), or a plain text element described for a
// native text. Positions and sizes are CSS pixels from the fragment's top-left corner.
struct HTMLRenderPart {
    std::optional<QUrl> url; // the PNG file; absent for a text piece
    QString fragment;        // the piece's own HTML
    double x = 0, y = 0;     // of the PNG's corner, or of the text element's box
    double w = 0, h = 0;
    std::optional<HTMLTextSpec> text; // exactly for text pieces
};

} // namespace pictavo
