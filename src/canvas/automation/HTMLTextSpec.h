#pragma once

#include "document/Color.h"

#include <QString>
#include <optional>

namespace pictavo {

// The computed style of one pure-text part of an HTML scene, as the HTML renderer reads it off
// the page; the canvas turns it into a native text annotation.
struct HTMLTextSpec {
    QString content;
    double size = 16;       // CSS pixels
    double weightCSS = 400; // 100...900
    bool italic = false;
    Color color;
    std::optional<QString> family;
    double letterSpacingEm = 0;
    std::int64_t align = 0;  // 0 left, 1 centre, 2 right
    double lineHeightPx = 0; // 0 when the page gives none
    bool multiline = false;  // wrapped to the given width
};

} // namespace pictavo
