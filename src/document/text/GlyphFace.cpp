/*
 * Resolves Qt fonts to shared HarfBuzz faces and serves glyph outlines from them. A QFont is
 * looked up in the thread's last answer, then in a map by font, and then goes through its raw font
 * to a second map; only a miss there opens a face, from a file if one matches, else from tables.
 * One mutex guards both maps, while each face has its own mutex for its outlines. Slow work runs
 * with no lock held, so threads may duplicate it.
 */
#include "document/text/GlyphFace.h"

#include "document/text/AnnotationFont.h"
#include "platform/DebugLog.h"
#include "platform/RawFontFamily.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <bit>
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>
#include <mutex>

namespace pictavo {

// Comparing bits keeps equality in step with the hash: 0.0 and -0.0 are simply two entries.
struct SizedGlyphKey {
    quint32 glyph = 0;
    quint64 size = 0, shear = 0; // the doubles' bits
    bool operator==(const SizedGlyphKey &) const = default;
};

size_t qHash(const SizedGlyphKey &key, size_t seed = 0) {
    return qHashMulti(seed, key.glyph, key.size, key.shear);
}

// The mutex guards both maps. Const methods can fill them because the face holds this struct by
// pointer.
struct GlyphFace::OutlineCache {
    std::mutex mutex;
    QHash<quint32, QPainterPath> paths;
    QHash<SizedGlyphKey, SizedOutline> sized;
};

namespace {

// On reaching any of these limits the whole map is emptied; there is no eviction by age.
constexpr qsizetype maxOutlinesPerFace = 4096;
// A few sizes and slants of every glyph a document uses.
constexpr qsizetype maxSizedOutlinesPerFace = 16384;
constexpr qsizetype maxFaces = 256;

// Not reset by clearCache, so a face opened again gets a new serial.
std::atomic<quint64> nextSerial{1};
std::atomic<quint64> generation{1}; // advances whenever the faces are forgotten

std::mutex facesMutex;
QHash<QString, std::shared_ptr<const GlyphFace>> facesByFont; // size-free QFont key
QHash<QString, std::shared_ptr<const GlyphFace>> facesByRaw;  // raw font identity

// Copies the bytes, so the result outlives the blob reference released here. An absent table gives
// an empty array.
QByteArray tableBytes(hb_face_t *face, hb_tag_t tag) {
    hb_blob_t *blob = hb_face_reference_table(face, tag);
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray out(data, qsizetype(length));
    hb_blob_destroy(blob);
    return out;
}

// Whoever receives this owns the reference in `face` and must destroy it.
struct FileFace {
    hb_face_t *face = nullptr;
    unsigned namedInstance = 0; // 0: none, else instance + 1
};

// The font file fontconfig lists for the family whose 'head' table is the raw font's own (the
// table holds the face's checksum and dates, so it tells the files of one family apart); the
// face whose style name matches wins among several.
FileFace openFromFile(const QRawFont &raw) {
    FileFace out;
    const QByteArray head = raw.fontTable("head");
    if (head.isEmpty())
        return out;
    const QByteArray family = RawFontFamily::of(raw).toUtf8();
    const QByteArray style = raw.styleName().toUtf8();
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.constData()));
    FcObjectSet *objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_STYLE, nullptr);
    FcFontSet *set = FcFontList(nullptr, pattern, objects);
    // Until a style matches, the first file with the right 'head' is held as a fallback. A match
    // replaces it and ends the loop.
    bool styleMatched = false;
    for (int i = 0; set && i < set->nfont && !styleMatched; ++i) {
        FcChar8 *file = nullptr;
        int index = 0;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
        hb_blob_t *blob = hb_blob_create_from_file_or_fail(reinterpret_cast<const char *>(file));
        if (!blob)
            continue;
        // Fontconfig packs two numbers into the index: the low 16 bits are the face within the
        // file, the high 16 the named instance plus one. 0x00020000 is face 0 with `namedInstance`
        // 2, which HarfBuzz counts as instance 1.
        hb_face_t *face = hb_face_create(blob, unsigned(index) & 0xFFFF);
        hb_blob_destroy(blob);
        if (tableBytes(face, HB_TAG('h', 'e', 'a', 'd')) != head) {
            hb_face_destroy(face);
            continue;
        }
        FcChar8 *fcStyle = nullptr;
        styleMatched = FcPatternGetString(set->fonts[i], FC_STYLE, 0, &fcStyle) == FcResultMatch &&
                       style == reinterpret_cast<const char *>(fcStyle);
        // A fallback is already held and this face is no better, so its reference is dropped.
        if (out.face && !styleMatched) {
            hb_face_destroy(face);
            continue;
        }
        if (out.face)
            hb_face_destroy(out.face);
        out.face = face;
        out.namedInstance = unsigned(index) >> 16;
    }
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}

// A face rebuilt from the tables Qt hands out, for a font that has no file (one registered
// from memory). Read in the calling thread, which owns the raw font's engine.
hb_face_t *openFromTables(const QRawFont &raw) {
    // Each tag needs exactly four characters, hence the trailing space in "CFF ", because four are
    // read when it is converted.
    static const char *const tags[] = {
        "cmap", "head", "hhea", "hmtx", "maxp", "name", "OS/2", "post", "glyf", "loca",
        "CFF ", "CFF2", "GDEF", "GSUB", "GPOS", "kern", "vhea", "vmtx", "VORG", "fvar",
        "avar", "gvar", "HVAR", "VVAR", "MVAR", "STAT", "morx", "kerx", "trak", "ankr",
        "feat", "COLR", "CPAL", "CBDT", "CBLC", "sbix", "BASE", "JSTF", "MATH"};
    hb_face_t *builder = hb_face_builder_create();
    bool any = false;
    for (const char *tag : tags) {
        const QByteArray bytes = raw.fontTable(tag);
        if (bytes.isEmpty())
            continue;
        // The blob must copy, since `bytes` goes away at the end of each pass while the builder
        // still needs the data.
        hb_blob_t *blob = hb_blob_create(bytes.constData(), unsigned(bytes.size()),
                                         HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr);
        hb_face_builder_add_table(builder, hb_tag_from_string(tag, 4), blob);
        hb_blob_destroy(blob);
        any = true;
    }
    if (!any) {
        hb_face_destroy(builder);
        return nullptr;
    }
    // Serialises the collected tables into one font in memory and reopens that as an ordinary
    // face. The blob does not depend on the builder, which can go first.
    hb_blob_t *font = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    hb_face_t *face = hb_face_create(font, 0);
    hb_blob_destroy(font);
    return face;
}

// The 'head' bytes separate files that agree in family, style and weight.
QString rawKey(const QRawFont &raw) {
    return RawFontFamily::of(raw) + QLatin1Char('\n') + raw.styleName() + QLatin1Char('\n') +
           QString::number(raw.weight()) + QLatin1Char('\n') + QString::number(raw.style()) +
           QLatin1Char('\n') + QString::fromLatin1(raw.fontTable("head").toHex());
}

// Any size is overwritten with 12 points, so the same font at 9 and 40 points shares a key.
QString fontKey(const QFont &font) {
    QFont f = font;
    f.setPointSizeF(12);
    return f.key();
}

// HarfBuzz hands outlines to these in design units, y up.
struct Pen {
    QPainterPath *path;
};

// The five callbacks receive the Pen as `data` and negate y, because Qt's y axis points down:
// (100, 700) becomes (100, -700).
void moveTo(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float x, float y, void *) {
    static_cast<Pen *>(data)->path->moveTo(x, -y);
}
void lineTo(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float x, float y, void *) {
    static_cast<Pen *>(data)->path->lineTo(x, -y);
}
void quadTo(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float cx, float cy, float x, float y,
            void *) {
    static_cast<Pen *>(data)->path->quadTo(cx, -cy, x, -y);
}
void cubicTo(hb_draw_funcs_t *, void *data, hb_draw_state_t *, float c1x, float c1y, float c2x,
             float c2y, float x, float y, void *) {
    static_cast<Pen *>(data)->path->cubicTo(c1x, -c1y, c2x, -c2y, x, -y);
}
void closePath(hb_draw_funcs_t *, void *data, hb_draw_state_t *, void *) {
    static_cast<Pen *>(data)->path->closeSubpath();
}

// Built once, on first use, and kept for the life of the process. It is made immutable because all
// threads draw with it.
hb_draw_funcs_t *drawFuncs() {
    static hb_draw_funcs_t *funcs = [] {
        hb_draw_funcs_t *f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, moveTo, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, lineTo, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quadTo, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubicTo, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, closePath, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return f;
    }();
    return funcs;
}

// Keeps the first face stored under a key, so that every thread ends up with the same one.
std::shared_ptr<const GlyphFace>
insertBounded(QHash<QString, std::shared_ptr<const GlyphFace>> &map, const QString &key,
              std::shared_ptr<const GlyphFace> face) {
    // The caller must hold facesMutex. The face returned may differ from the one passed in, so
    // callers have to use the result.
    const auto it = map.constFind(key);
    if (it != map.constEnd())
        return *it;
    // Drops only the map's references: faces held elsewhere stay alive, but a later look-up may
    // open a second face for the same font.
    if (map.size() >= maxFaces)
        map.clear();
    map.insert(key, face);
    return face;
}

} // namespace

// Takes over the caller's reference to `font`, which the destructor releases. The units per em are
// kept at 1 or more because sizedOutline divides by them.
GlyphFace::GlyphFace(hb_font_t *font, QString family, bool italic)
    : font_(font), upem_(std::max(1u, hb_face_get_upem(hb_font_get_face(font)))),
      serial_(nextSerial++), family_(std::move(family)), italic_(italic),
      colour_(hb_ot_color_has_png(hb_font_get_face(font)) ||
              hb_ot_color_has_layers(hb_font_get_face(font)) ||
              hb_ot_color_has_svg(hb_font_get_face(font))),
      outlines_(std::make_unique<OutlineCache>()) {}

GlyphFace::~GlyphFace() {
    hb_font_destroy(font_);
}

std::shared_ptr<const GlyphFace> GlyphFace::of(const QFont &font) {
    // Lines of one text ask for the same font over and over: each thread remembers its last
    // answer until the faces are forgotten.
    thread_local struct {
        quint64 generation = 0;
        QFont font;
        std::shared_ptr<const GlyphFace> face;
    } last;
    // Read before the look-up: if clearCache advances the count meanwhile, the answer is
    // remembered under the old number and not used again.
    const quint64 now = generation.load();
    if (last.face && last.generation == now && last.font == font)
        return last.face;
    const QString key = fontKey(font);
    {
        std::lock_guard lock(facesMutex);
        const auto it = facesByFont.constFind(key);
        if (it != facesByFont.constEnd()) {
            last = {now, font, *it};
            return *it;
        }
    }
    // Uses the same size as the key, so the face stored does not depend on which size was asked
    // for first.
    QFont probe = font;
    probe.setPointSizeF(12);
    // Must run without facesMutex, which the other overload locks itself; std::mutex cannot be
    // locked twice by one thread.
    std::shared_ptr<const GlyphFace> face = of(QRawFont::fromFont(probe));
    {
        std::lock_guard lock(facesMutex);
        face = insertBounded(facesByFont, key, face);
    }
    last = {now, font, face};
    return face;
}

std::shared_ptr<const GlyphFace> GlyphFace::of(const QRawFont &raw) {
    // All invalid raw fonts share the empty key, and so one face without glyphs.
    const QString key = raw.isValid() ? rawKey(raw) : QString();
    {
        std::lock_guard lock(facesMutex);
        const auto it = facesByRaw.constFind(key);
        if (it != facesByRaw.constEnd())
            return *it;
    }
    // Opened outside the lock; when two threads both open a face, the first one stored wins.
    FileFace file = raw.isValid() ? openFromFile(raw) : FileFace{};
    if (!file.face && raw.isValid()) {
        file.face = openFromTables(raw);
        if (!file.face)
            DebugLog::log("GlyphFace: no tables for " + RawFontFamily::of(raw).toStdString());
    }
    // The empty face is a HarfBuzz singleton on which destroy does nothing, so both cases can
    // share the release below.
    hb_face_t *face = file.face ? file.face : hb_face_get_empty();
    const int upem = int(hb_face_get_upem(face));
    hb_font_t *font = hb_font_create(face);
    hb_face_destroy(face); // the font holds its own reference
    // With the scale equal to the units per em, positions and outlines come out in design units.
    // Scale and instance must be set before the font is made immutable, as HarfBuzz ignores
    // changes after that.
    hb_font_set_scale(font, upem, upem);
    if (file.namedInstance > 0)
        hb_font_set_var_named_instance(font, file.namedInstance - 1);
    hb_font_make_immutable(font);
    const bool italic = raw.isValid() && AnnotationFont::hasItalicTrait(raw);
    std::shared_ptr<const GlyphFace> made(new GlyphFace(font, RawFontFamily::of(raw), italic));
    std::lock_guard lock(facesMutex);
    return insertBounded(facesByRaw, key, made);
}

// Faces still in use survive through their shared pointers. Advancing the count is what
// invalidates the last answers of other threads, which cannot be reached from here.
void GlyphFace::clearCache() {
    ++generation;
    std::lock_guard lock(facesMutex);
    facesByFont.clear();
    facesByRaw.clear();
}

bool GlyphFace::hasCharacter(char32_t c) const {
    hb_codepoint_t glyph = 0;
    // Glyph 0 is the missing-glyph shape, so it does not count as having the character.
    return hb_font_get_nominal_glyph(font_, c, &glyph) && glyph != 0;
}

QPainterPath GlyphFace::outline(quint32 glyph) const {
    {
        std::lock_guard lock(outlines_->mutex);
        const auto it = outlines_->paths.constFind(glyph);
        if (it != outlines_->paths.constEnd())
            return *it;
    }
    // Drawn unlocked, so two threads may both draw a glyph; the later insert replaces an equal
    // path. Empty paths are stored too, which spares drawing spaces again.
    QPainterPath path;
    Pen pen{&path};
#if HB_VERSION_ATLEAST(7, 0, 0)
    hb_font_draw_glyph(font_, glyph, drawFuncs(), &pen);
#else
    hb_font_get_glyph_shape(font_, glyph, drawFuncs(), &pen);
#endif
    std::lock_guard lock(outlines_->mutex);
    if (outlines_->paths.size() >= maxOutlinesPerFace)
        outlines_->paths.clear();
    outlines_->paths.insert(glyph, path);
    return path;
}

GlyphFace::SizedOutline GlyphFace::sizedOutline(quint32 glyph, double size, double shear) const {
    const SizedGlyphKey key{glyph, std::bit_cast<quint64>(size), std::bit_cast<quint64>(shear)};
    {
        std::lock_guard lock(outlines_->mutex);
        const auto it = outlines_->sized.constFind(key);
        if (it != outlines_->sized.constEnd())
            return *it;
    }
    // At size 20 with 1000 units per em, s is 0.02. With shear 0.2 the point (100, -700) maps to x
    // = 2 + 2.8 = 4.8 and y = -14: points above the baseline move right for a positive shear. The
    // lock above has to be released by now, because outline() takes the same mutex.
    const double s = size / unitsPerEm();
    SizedOutline out;
    // The same transform the placed glyph's full transform starts with: a translation after it
    // adds the same offsets that transform's last column would.
    out.path = QTransform(s, 0, -shear * s, s, 0, 0).map(outline(glyph));
    // Encloses the control points of curves too, so it can be larger than the visible shape but
    // never cuts into it.
    out.controlRect = out.path.controlPointRect();
    std::lock_guard lock(outlines_->mutex);
    if (outlines_->sized.size() >= maxSizedOutlinesPerFace)
        outlines_->sized.clear();
    outlines_->sized.insert(key, out);
    return out;
}

} // namespace pictavo
