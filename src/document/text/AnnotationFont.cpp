/*
 * Turns a family name, weight and italic flag into a sized QFont and answers questions about the
 * installed families. A request is first compared with the calling thread's last one; otherwise
 * the family's faces are listed, the nearest is picked, and the system font steps in when the
 * family is missing. Lookups are cached under one mutex that is released before the font database
 * is asked. A change of the font database empties these caches and raises a generation count,
 * which makes the remembered fonts stale.
 */
#include "document/text/AnnotationFont.h"

#include "document/text/FontStore.h"
#include "document/text/FontTables.h"
#include "document/text/FontWeightScale.h"
#include "document/text/TextLineSetting.h"
#include "platform/RawFontFamily.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QRawFont>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

// Qt Gui exports this function but declares it in no public header. The declaration has to stay
// outside the namespace, or it would name a different symbol.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace pictavo {

namespace {

// The font cache is read from layout on any thread (exports run in the background).
std::mutex cacheMutex;
// Families without faces are stored too, as an empty list.
QHash<QString, std::vector<AnnotationFont::FontMember>> memberCache;
QHash<QString, bool> italicFaceCache; // "family\nstyle" -> face is italic
QHash<QString, bool> familyCache;     // family -> installed
std::once_flag hookOnce;
// Counts changes of the font database: a font made before the last change is made again.
std::atomic<quint64> fontsGeneration{0};

// Qt's fontconfig database adds these generic names as families of their own; they are
// aliases, not installed families.
bool isGenericAlias(const QString &name) {
    return name == QLatin1String("Sans Serif") || name == QLatin1String("Serif") ||
           name == QLatin1String("Monospace");
}

// Families installed by more than one foundry are listed as "Name [foundry]".
QString withoutFoundry(QString name) {
    // The pattern is tied to the end of the name and needs a leading space, so brackets elsewhere
    // in a name stay.
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]*\\]$"));
    name.remove(foundry);
    return name;
}

// Lookups come from several threads, so call_once keeps the connection single. The application
// object has to exist by the first call, since the body does not run again after it has returned.
void hookDatabaseChanges() {
    std::call_once(hookOnce, [] {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app,
                             [] { AnnotationFont::fontsChanged(); });
    });
}

// All of these mean a system font: no family, an empty name and the three marker names.
// makeUncached tests this before it treats the name as a real family.
bool isReserved(const std::optional<QString> &family) {
    return !family || family->isEmpty() || *family == QLatin1String("__system__") ||
           *family == QLatin1String("__mono__") || *family == QLatin1String("__rounded__");
}

// Naming the style selects the exact face, where weight and italic flags would leave the choice to
// Qt's matching.
QFont faceFont(const QString &family, const QString &style, double size) {
    QFont f(family);
    f.setStyleName(style);
    return AnnotationFont::sized(f, size);
}

// The size does not matter, because callers read only tables and character coverage. They check
// hasFamily first, since Qt would substitute another family for an unknown name.
QRawFont probe(const QString &family) {
    return QRawFont::fromFont(AnnotationFont::sized(QFont(family), 12));
}

// Takes cacheMutex itself, and std::mutex is not recursive, so it must not be called with that
// lock held.
bool italicFace(const QString &family, const QString &style) {
    // The line break keeps pairs apart that would otherwise join to the same text, such as "A B"
    // with "C" and "A" with "B C".
    const QString key = family + QLatin1Char('\n') + style;
    {
        std::lock_guard lock(cacheMutex);
        auto it = italicFaceCache.constFind(key);
        if (it != italicFaceCache.constEnd())
            return *it;
    }
    // Oblique counts as italic. The font's own OS/2 table is read only when Qt reports an upright
    // face.
    bool italic = QFontDatabase::font(family, style, 12).style() != QFont::StyleNormal;
    if (!italic) {
        const QRawFont raw = QRawFont::fromFont(faceFont(family, style, 12));
        if (const auto os2 = FontTables::readOs2(raw.fontTable("OS/2")))
            italic = os2->italic();
    }
    std::lock_guard lock(cacheMutex);
    italicFaceCache.insert(key, italic);
    return italic;
}

// Lists the faces of a family in the order of the font database. It calls hasFamily and
// italicFace, which both take cacheMutex, so a caller holding that lock would deadlock.
std::vector<AnnotationFont::FontMember> loadMembers(const QString &family) {
    std::vector<AnnotationFont::FontMember> all;
    std::vector<int> widths;
    if (!AnnotationFont::hasFamily(family))
        return all;
    for (const QString &style : QFontDatabase::styles(family)) {
        const QRawFont raw = QRawFont::fromFont(faceFont(family, style, 12));
        const auto os2 = raw.isValid() ? FontTables::readOs2(raw.fontTable("OS/2")) : std::nullopt;
        AnnotationFont::FontMember m;
        m.style = style;
        // Name id 6 is the PostScript name. Without it one is made up from family and style with
        // the spaces removed: "My Font" and "Semi Bold" give "MyFont-SemiBold".
        m.ps = raw.isValid() ? FontTables::readName(raw.fontTable("name"), 6).value_or(QString())
                             : QString();
        if (m.ps.isEmpty())
            m.ps = QString(family + QLatin1Char('-') + style).remove(QLatin1Char(' '));
        m.weight = FontWeightScale::fromOpenType(os2 ? os2->weightClass
                                                     : QFontDatabase::weight(family, style));
        m.italic = italicFace(family, style);
        all.push_back(m);
        // Width class 5 is normal width; a face without a readable OS/2 table is taken as normal.
        // `widths` runs parallel to `all`, so both must be filled together.
        widths.push_back(os2 ? os2->widthClass : 5);
    }
    // Fontconfig files condensed and expanded faces under the plain family as well; they are
    // families of their own (as the font menu shows them), so they stay out while the family
    // has faces of normal width.
    if (std::find(widths.begin(), widths.end(), 5) != widths.end()) {
        std::vector<AnnotationFont::FontMember> normal;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (widths[i] == 5)
                normal.push_back(all[i]);
        all = std::move(normal);
    }
    return all;
}

// Windows language ids of the user's languages, most preferred first.
std::vector<int> userLanguageIds() {
    static const QHash<QString, int> ids{
        {"ja", 0x0411},    {"ko", 0x0412},      {"zh_CN", 0x0804}, {"zh_Hans", 0x0804},
        {"zh_TW", 0x0404}, {"zh_Hant", 0x0404}, {"zh_HK", 0x0C04}, {"zh", 0x0804},
        {"en", 0x0409},    {"de", 0x0407},      {"fr", 0x040C},    {"es", 0x0C0A},
        {"it", 0x0410},    {"pt", 0x0416},      {"ru", 0x0419},    {"nl", 0x0413},
        {"sv", 0x041D},    {"pl", 0x0415},      {"tr", 0x041F},    {"vi", 0x042A}};
    std::vector<int> out;
    for (QString lang : QLocale().uiLanguages()) {
        lang.replace(QLatin1Char('-'), QLatin1Char('_'));
        // Tries the full tag, then its first two parts, then the language alone. "zh-Hans-CN" is
        // found at "zh_Hans" and "en-US" at "en"; a language without an entry adds nothing, so the
        // result can be empty or hold an id twice.
        for (const QString &key :
             {lang, lang.section(QLatin1Char('_'), 0, 1), lang.section(QLatin1Char('_'), 0, 0)}) {
            auto it = ids.constFind(key);
            if (it != ids.constEnd()) {
                out.push_back(*it);
                break;
            }
        }
    }
    return out;
}

} // namespace

// `size` is in pixels at Qt's default resolution. Every font made here passes through this
// function, so they share the same limits and hinting.
QFont AnnotationFont::sized(QFont font, double size) {
    // NaN would pass through std::clamp unchanged, and infinity would become the largest size;
    // both get 12 instead.
    if (!std::isfinite(size))
        size = 12;
    size = std::clamp(size, 0.5, 2000.0);
    const int dpi = qt_defaultDpiY() > 0 ? qt_defaultDpiY() : 96;
    // Qt multiplies by the same resolution when it lays out text, so the two cancel: at 96 dpi a
    // size of 16 is set as 12 points and comes out as 16 pixels.
    font.setPointSizeF(size * 72.0 / dpi);
    // Unhinted outlines and fractional advances: geometry must not depend on the screen.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// QFontInfo describes the face Qt actually matched, which can differ from the one requested.
bool AnnotationFont::hasItalicTrait(const QFont &font) {
    const QFontInfo info(font);
    return italicFace(info.family(), info.styleName());
}

bool AnnotationFont::hasItalicTrait(const QRawFont &font) {
    if (!font.isValid() || RawFontFamily::isBoxStandIn(font))
        return false;
    return italicFace(font.familyName(), font.styleName());
}

bool AnnotationFont::hasFamily(const QString &family) {
    hookDatabaseChanges();
    {
        std::lock_guard lock(cacheMutex);
        const auto it = familyCache.constFind(family);
        if (it != familyCache.constEnd())
            return *it;
    }
    // Asking the font database runs fontconfig's substitution, which costs more than laying
    // out a line.
    const bool installed = QFontDatabase::hasFamily(family);
    std::lock_guard lock(cacheMutex);
    // Names that are not installed are cached too, so arbitrary names could grow the table without
    // end. It is emptied as a whole and then refills on demand.
    if (familyCache.size() >= 4096)
        familyCache.clear();
    familyCache.insert(family, installed);
    return installed;
}

// The order matters: caches first, count last. The lock is released before TextLineSetting is
// called, so cacheMutex is not held while other code runs.
void AnnotationFont::fontsChanged() {
    {
        std::lock_guard lock(cacheMutex);
        memberCache.clear();
        italicFaceCache.clear();
        familyCache.clear();
    }
    TextLineSetting::clearCaches();
    // After the caches are emptied: a font made from them before this point carries the old
    // count and is not reused.
    fontsGeneration.fetch_add(1, std::memory_order_acq_rel);
}

QStringList AnnotationFont::availableFamilies() {
    // The set merges entries that differ only in their foundry suffix. Normalising to form C also
    // merges composed and decomposed spellings of the same name.
    std::set<QString> unique;
    for (const QString &raw : QFontDatabase::families()) {
        if (QFontDatabase::isPrivateFamily(raw))
            continue;
        const QString name = withoutFoundry(raw);
        if (!name.isEmpty() && !isGenericAlias(name))
            unique.insert(name.normalized(QString::NormalizationForm_C));
    }
    QStringList out(unique.begin(), unique.end());
    // Unicode scalar order (UTF-16 order differs above the surrogate range).
    std::sort(out.begin(), out.end(),
              [](const QString &a, const QString &b) { return a.toUcs4() < b.toUcs4(); });
    return out;
}

QString AnnotationFont::localizedFamilyName(const QString &family) {
    if (!AnnotationFont::hasFamily(family))
        return family;
    const QRawFont raw = probe(family);
    if (!raw.isValid())
        return family;
    const QByteArray names = raw.fontTable("name");
    const std::vector<int> langs = userLanguageIds();
    if (langs.empty())
        return family;
    // Id 16 is the typographic family and id 1 the older name, which may include a weight such as
    // "Light". Hence 16 is tried with all the user's languages before 1 is considered.
    for (int id : {16, 1})
        if (auto name = FontTables::readName(names, id, langs); name && !name->isEmpty())
            return *name;
    return family;
}

QString AnnotationFont::classify(const QString &family) {
    if (!AnnotationFont::hasFamily(family))
        return {};
    const QRawFont raw = probe(family);
    const auto os2 = raw.isValid() ? FontTables::readOs2(raw.fontTable("OS/2")) : std::nullopt;
    if (!os2)
        return {};
    // Several classes share one category, for example 1 to 4 and 7. A class without a case gives
    // the same empty string as a missing family or an unreadable table.
    switch (os2->familyClass) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 7:
        return QStringLiteral("serif");
    case 5:
        return QStringLiteral("slab");
    case 8:
        return QStringLiteral("sans");
    case 9:
    case 12:
        return QStringLiteral("display");
    case 10:
        return QStringLiteral("script");
    default:
        return {};
    }
}

bool AnnotationFont::supportsJapanese(const QString &family) {
    if (!AnnotationFont::hasFamily(family))
        return false;
    const QRawFont raw = probe(family);
    // Probes one hiragana letter and one kanji; a font with kana alone does not qualify.
    return raw.isValid() && raw.supportsCharacter(char32_t(0x3042)) &&
           raw.supportsCharacter(char32_t(0x4E9C));
}

// Returns a copy, so the caller's list stays valid when another thread empties the cache.
std::vector<AnnotationFont::FontMember> AnnotationFont::members(const QString &family) {
    hookDatabaseChanges();
    {
        std::lock_guard lock(cacheMutex);
        auto it = memberCache.constFind(family);
        if (it != memberCache.constEnd())
            return *it;
    }
    // Loaded outside the lock (opening faces is slow); two threads may both load a family,
    // and both arrive at the same list.
    std::vector<FontMember> list = loadMembers(family);
    std::lock_guard lock(cacheMutex);
    memberCache.insert(family, list);
    return list;
}

// Italic faces are left out, so a family with nothing but italics gives an empty list.
std::vector<double> AnnotationFont::weights(const QString &family) {
    std::vector<double> out;
    for (const FontMember &m : members(family)) {
        if (m.italic)
            continue;
        // Rounding to hundredths lets faces of nearly equal weight count as one: 0.404 and 0.4
        // both become 0.4, and the exact comparison below then finds the duplicate.
        const double w = std::round(m.weight * 100) / 100; // halves away from zero
        if (std::find(out.begin(), out.end(), w) == out.end())
            out.push_back(w);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A family that is not installed still gives a complete object, with an empty category, no weights
// and both flags false.
nlohmann::json AnnotationFont::meta(const QString &family) {
    const auto list = members(family);
    const bool anyItalic =
        std::any_of(list.begin(), list.end(), [](const FontMember &m) { return m.italic; });
    return nlohmann::json{{"family", family.toStdString()},
                          {"category", classify(family).toStdString()},
                          {"cjk", supportsJapanese(family)},
                          {"weights", weights(family)},
                          {"italic", anyItalic}};
}

// Slant comes before weight, but a family without the requested slant still yields a face. Callers
// therefore have to check `italic` on the result, as withItalic and makeUncached do.
std::optional<AnnotationFont::FontMember>
AnnotationFont::nearestMember(const QString &family, double weight, bool italic) {
    const auto all = members(family);
    if (all.empty())
        return std::nullopt;
    std::vector<FontMember> pool;
    for (const FontMember &m : all)
        if (m.italic == italic)
            pool.push_back(m);
    if (pool.empty())
        pool = all;
    const FontMember *best = &pool.front();
    // The strict comparison keeps the earlier face on a tie: asked for 5, weights 4 and 6 give
    // whichever is listed first.
    for (const FontMember &m : pool)
        if (std::abs(m.weight - weight) < std::abs(best->weight - weight))
            best = &m;
    return *best;
}

namespace {

// The italic face of the upright font's own family nearest to the weight, or the upright font.
QFont withItalic(const QFont &upright, double weight, double size) {
    const QString family = QFontInfo(upright).family();
    // The nearest member may be upright when the family has no italics; in that case the font
    // passed in is kept.
    const auto italic = AnnotationFont::nearestMember(family, weight, true);
    if (!italic || !italic->italic)
        return upright;
    QFont candidate = faceFont(family, italic->style, size);
    // Qt may answer a request with a different face, so the match is checked, and an upright font
    // is preferred to an italic of another family.
    if (QFontInfo(candidate).family() != family || !AnnotationFont::hasItalicTrait(candidate))
        return upright;
    return candidate;
}

QFont systemFont(const QString &reserved, double weight, double size) {
    // No rounded system design exists here; "__rounded__" is the plain system font.
    const QFont base = QFontDatabase::systemFont(reserved == QLatin1String("__mono__")
                                                     ? QFontDatabase::FixedFont
                                                     : QFontDatabase::GeneralFont);
    const QString family = QFontInfo(base).family();
    // Picks a listed face by name where there is one; otherwise the weight is set on the base font
    // and Qt does the matching.
    if (const auto m = AnnotationFont::nearestMember(family, weight, false))
        return faceFont(family, m->style, size);
    QFont f = base;
    f.setWeight(QFont::Weight(FontWeightScale::toOpenType(weight)));
    return AnnotationFont::sized(f, size);
}

// A reserved name goes straight to the system font. Any other family is tried by its listed faces,
// then by plain Qt matching, then replaced by the system font.
QFont makeUncached(const std::optional<QString> &family, double weight, bool italic,
                   double size) {
    if (isReserved(family)) {
        const QFont font = systemFont(family.value_or(QString()), weight, size);
        return italic ? withItalic(font, weight, size) : font;
    }
    // Has to come before the first lookup: hasFamily and members remember a negative answer as
    // well, and keep it until the caches are cleared.
    FontStore::ensureLoaded(*family);
    if (const auto m = AnnotationFont::nearestMember(*family, weight, italic)) {
        const QFont font = faceFont(*family, m->style, size);
        if (!italic || m->italic)
            return font;
        // An italic was wanted and an upright face came back, so the search goes on in the family
        // Qt really resolved, which can differ from the requested name.
        return withItalic(font, weight, size);
    }
    QFont font;
    // Reached when the family has no listed faces, either because it is not installed or because
    // its style list is empty.
    if (AnnotationFont::hasFamily(*family)) {
        font = QFont(*family);
        font.setWeight(QFont::Weight(FontWeightScale::toOpenType(weight)));
        font = AnnotationFont::sized(font, size);
    } else {
        font = systemFont(QString(), weight, size);
    }
    return italic ? withItalic(font, weight, size) : font;
}

} // namespace

QFont AnnotationFont::make(const std::optional<QString> &family, double weight, bool italic,
                           double size) {
    // Every layout of a text asks for its font again, mostly the same one as the last time;
    // resolving it goes through the font database's face lists and Qt's font matching.
    thread_local struct {
        // Keeps the initial values from being taken for a remembered request.
        bool taken = false;
        quint64 generation = 0;
        std::optional<QString> family;
        double weight = 0, size = 0;
        bool italic = false;
        QFont font;
    } last;
    // Read before the font is resolved: if the database changes meanwhile, the result is stored
    // under the old count and the next call resolves it again.
    const quint64 generation = fontsGeneration.load(std::memory_order_acquire);
    if (last.taken && last.generation == generation && last.family == family &&
        last.weight == weight && last.italic == italic && last.size == size)
        return last.font;
    QFont font = makeUncached(family, weight, italic, size);
    // The values follow the order in which the members are declared. Weight and size are both
    // doubles, so swapping them would compile without a warning.
    last = {true, generation, family, weight, size, italic, font};
    return font;
}

} // namespace pictavo
