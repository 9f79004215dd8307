#pragma once

#include "document/text/TextGlyphOutlines.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <optional>
#include <vector>

class QBrush;
class QPainter;

namespace pictavo {

// Filling thousands of glyph outlines as one path makes the raster engine sweep the whole outline
// again for every band of scanlines it can hold, so a long text costs far more than its ink.
// These helpers cut such a path into pieces that never share a device pixel: filling the pieces
// one after another lays down exactly the coverage of the single fill, since no pixel receives
// coverage from two of them.
namespace GlyphPathFill {

// The outlines of `path` in pieces of about `maxElements` elements, each piece made of whole
// groups of subpaths whose device pixels (under `device`, one pixel of margin) touch only
// each other. Every piece keeps the path's fill rule; a path that needs no cutting comes back
// as itself.
std::vector<QPainterPath> pixelDisjointPieces(const QPainterPath &path, const QTransform &device,
                                              int maxElements);

// The same cut of outlines that come one glyph each (in path order): a glyph's pixels are read
// from its control-point rectangle and a glyph is never split. Always at least one piece.
std::vector<QPainterPath>
pixelDisjointPieces(const std::vector<TextGlyphOutlines::PlacedGlyph> &glyphs,
                    const QTransform &device, int maxElements);

// The device area `p` may still paint into (its system clip and its own clip), none when
// nothing but the device bounds it.
std::optional<QRectF> paintableDeviceArea(const QPainter &p);

// Calls `fill` with each piece of `path` (the path itself when it is small) that reaches the
// painter's paintable area.
void forEachReachablePiece(const QPainter &p, const QPainterPath &path,
                           const std::function<void(const QPainterPath &)> &fill);

// The same for outlines that come one glyph each.
void forEachReachablePiece(const QPainter &p,
                           const std::vector<TextGlyphOutlines::PlacedGlyph> &glyphs,
                           const std::function<void(const QPainterPath &)> &fill);

// Fills `path` with `brush` through `p`, piece by piece, leaving out the pieces that lie wholly
// outside the area the painter can reach. The pixels are those of p.fillPath(path, brush).
void fillPath(QPainter &p, const QPainterPath &path, const QBrush &brush);

// The most elements of a piece, and the length up to which a path is filled whole: small pieces
// keep each fill within the raster engine's working memory, which is what makes them cheap.
constexpr int pieceElements = 64;

} // namespace GlyphPathFill
} // namespace pictavo
