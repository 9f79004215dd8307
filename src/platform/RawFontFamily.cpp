#include "platform/RawFontFamily.h"

#include <QRawFont>

namespace pictavo::RawFontFamily {

bool isBoxStandIn(const QRawFont &raw) {
    if (!raw.isValid())
        return false;
    // A real font maps "a" and "0" to glyphs of their own, a font without tables (Type 1 through
    // FreeType) included; the stand-in answers the same glyph for every character.
    if (!raw.fontTable("head").isEmpty() || !raw.fontTable("cmap").isEmpty())
        return false;
    const QList<quint32> glyphs = raw.glyphIndexesForString(QStringLiteral("a0"));
    return glyphs.size() == 2 && glyphs[0] == glyphs[1];
}

QString of(const QRawFont &raw) {
    if (!raw.isValid() || isBoxStandIn(raw))
        return {};
    return raw.familyName();
}

} // namespace pictavo::RawFontFamily
