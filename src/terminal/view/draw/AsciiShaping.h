#pragma once

#include <QFont>
#include <QString>

namespace pictavo::term {

// Whether a face sets printable ASCII text glyph by glyph: every character becomes its own
// glyph of the face, the one it has alone, next to any other printable character (every pair
// is tried: no ligatures, no contextual forms, no fallback face). Text in such a face may be
// cut and shaped in pieces; a form chosen over more than two characters could still change
// next to a cut, which callers keep away from what they draw. Learnt once per face and process
// (`fontKey` is QFont::key()).
namespace AsciiShaping {

bool oneGlyphEach(const QFont &font, const QString &fontKey);

// The shaping itself, uncached.
bool probe(const QFont &font);

} // namespace AsciiShaping

} // namespace pictavo::term
