#pragma once

#include <QString>

class QRawFont;

namespace pictavo {

// The family name of a font taken from laid-out text. For a character no installed font covers,
// Qt lays it out with a stand-in engine that draws boxes and has no family at all; asking that
// engine's QRawFont for its family name reads past an empty list and crashes. This answers an
// empty name for it instead, and the family for every real font.
namespace RawFontFamily {

QString of(const QRawFont &raw);

// True for the stand-in that draws boxes: no font file, no tables, one glyph for every character.
bool isBoxStandIn(const QRawFont &raw);

} // namespace RawFontFamily
} // namespace pictavo
