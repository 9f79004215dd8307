#include "terminal/view/draw/AsciiShaping.h"

#include "terminal/view/draw/ShaperCache.h"

#include <QHash>
#include <QRawFont>
#include <mutex>

namespace pictavo::term::AsciiShaping {

namespace {

constexpr char16_t firstPrintable = 0x20, lastPrintable = 0x7E;

} // namespace

bool probe(const QFont &font) {
    // Every ordered pair of printable characters side by side (the Lyndon words of one and
    // two characters in order, then the first again): a ligature or a contextual form of two
    // of them changes the glyphs.
    QString pairs;
    pairs.reserve(95 * 95 + 1);
    for (char16_t a = firstPrintable; a <= lastPrintable; ++a) {
        pairs += QChar(a);
        for (char16_t b = a + 1; b <= lastPrintable; ++b) {
            pairs += QChar(a);
            pairs += QChar(b);
        }
    }
    pairs += QChar(firstPrintable);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return false;
    const QList<quint32> alone = raw.glyphIndexesForString(pairs);
    if (alone.size() != pairs.size() || alone.contains(0))
        return false;
    ShaperCache shaper(1);
    const auto shaped = shaper.shape(pairs, font);
    if (shaped->glyphCount != std::size_t(pairs.size()))
        return false;
    qsizetype at = 0;
    for (const ShapedRun::Piece &piece : shaped->pieces) {
        if (!piece.primaryFace)
            return false;
        for (quint32 glyph : piece.glyphs)
            if (glyph != alone[at++])
                return false;
    }
    return true;
}

bool oneGlyphEach(const QFont &font, const QString &fontKey) {
    static std::mutex lock;
    static QHash<QString, bool> known;
    {
        std::lock_guard guard(lock);
        if (auto it = known.constFind(fontKey); it != known.constEnd())
            return *it;
    }
    const bool result = probe(font);
    std::lock_guard guard(lock);
    known.insert(fontKey, result);
    return result;
}

} // namespace pictavo::term::AsciiShaping
