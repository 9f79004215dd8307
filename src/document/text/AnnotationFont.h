#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

class QRawFont;

namespace pictavo {

// The font catalogue through which every text annotation, text run, font menu and control
// command obtains fonts. It keeps no list of its own: families and their faces come from the
// system font database (fontconfig, as Qt sees it). All functions are safe from any thread.
class AnnotationFont {
public:
    // One face of a family.
    struct FontMember {
        QString ps;    // PostScript name of the face
        double weight; // -1 thinnest ... 0 regular ... 1 heaviest
        bool italic;   // italic or oblique face
        QString style; // the style name that opens this face through the font database

        bool operator==(const FontMember &) const = default;
    };

    // The widest specimen sheet made at once; later families are left off.
    static constexpr int maxSpecimenFamilies = 100;

    // The font database offers the family. Cached per family until a font is registered.
    static bool hasFamily(const QString &family);
    // Every installed family, sorted by Unicode scalar order of the NFC form.
    static QStringList availableFamilies();
    // The family's name in the user's language when the font carries one, else `family`.
    static QString localizedFamilyName(const QString &family);
    // "serif", "slab", "sans", "display", "script" or "" (unclassified or unknown family).
    static QString classify(const QString &family);
    // The family's font covers both U+3042 and U+4E9C.
    static bool supportsJapanese(const QString &family);
    // The faces of a family in the font database's order; empty for an unknown family. Cached
    // per family until a font is registered (see fontsChanged).
    static std::vector<FontMember> members(const QString &family);
    // Distinct upright weights rounded to two decimals, ascending.
    static std::vector<double> weights(const QString &family);
    // {"family", "category", "cjk", "weights", "italic"} for the control interface.
    static nlohmann::json meta(const QString &family);
    // The face closest in weight among those of the asked slant (all faces when none has it);
    // the first listed wins a tie.
    static std::optional<FontMember> nearestMember(const QString &family, double weight,
                                                   bool italic);
    // Never fails: absent, "", "__system__", "__mono__" and "__rounded__" are system fonts;
    // other families resolve to their nearest face, then to a family-and-weight match, then to
    // the system font. A face is never slanted artificially here.
    static QFont make(const std::optional<QString> &family, double weight, bool italic,
                      double size);
    // A sheet of one sample row per family (at most maxSpecimenFamilies) as PNG bytes; absent
    // when the bitmap cannot be made.
    static std::optional<QByteArray> specimenPNG(const QStringList &families);

    // A copy of `font` that draws `size` device-independent pixels tall at any screen DPI,
    // fractional sizes kept. Sizes are clamped to 0.5...2000.
    static QFont sized(QFont font, double size);
    // The face behind the font is italic or oblique (the real face, not a synthesized slant).
    static bool hasItalicTrait(const QFont &font);
    static bool hasItalicTrait(const QRawFont &font);
    // Drops the cached face lists, so that families registered later are seen. Called by the
    // font store after registering a font file and whenever the font database changes.
    static void fontsChanged();
};

} // namespace pictavo
