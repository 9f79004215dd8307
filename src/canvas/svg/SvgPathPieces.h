#pragma once

#include "canvas/svg/SVGDoc.h"

#include <QPainterPath>
#include <cstddef>
#include <vector>

namespace pictavo::SvgPathPieces {

// The longest path data one element is given: what one element may carry for libxml2's
// readers, as for a picture's data.
inline constexpr std::size_t maxPathBytes = SVGDoc::maxDataUriBytes;

// `path` cut between its outlines into pieces, in order, each with the path's fill rule, whose
// path data stays within `maxBytes` where the outlines allow: a cut never falls between two
// outlines whose bounds meet (a glyph's holes lie inside its outer outline, so they stay
// together, and overlapping glyphs stay together), only between groups of outlines that stand
// apart. Filled each on its own with the path's rule, the pieces cover what the path covers.
// The path itself, uncut, when its data fits.
std::vector<QPainterPath> pieces(const QPainterPath &path, std::size_t maxBytes = maxPathBytes);

} // namespace pictavo::SvgPathPieces
