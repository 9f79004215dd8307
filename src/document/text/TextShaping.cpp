#include "document/text/TextShaping.h"

#include "document/text/GlyphFace.h"
#include "document/text/ScratchVector.h"
#include "document/text/TextLineBreaks.h"
#include "document/text/TextScripts.h"

#include <QGlyphRun>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <deque>
#include <hb.h>
#include <mutex>
#include <optional>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

namespace pictavo::TextShaping {

namespace {

// Bounded by the text held: a few megabytes of shaped lines at most.
constexpr qsizetype maxCachedUnits = 1 << 20;

std::mutex cacheMutex;

qsizetype cachedUnits = 0;

// Characters no font is asked for: controls, separators and the invisible format characters
// that shaping handles on its own.
bool ignorable(char32_t c) {
    return c < 0x20 || c == 0x7F || c == 0xAD || c == 0x34F || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0000 && c <= 0xE01EF);
}

bool rightToLeft(QChar::Direction d) {
    return d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO ||
           d == QChar::DirRLI;
}

// Embedding level of every UTF-16 unit; empty when the line is all left to right.
std::vector<UBiDiLevel> bidiLevels(const QString &text) {
    bool any = false;
    for (const QChar c : text)
        if (c.unicode() >= 0x590 && rightToLeft(c.direction())) {
            any = true;
            break;
        }
    if (!any)
        return {};
    UErrorCode error = U_ZERO_ERROR;
    UBiDi *bidi = ubidi_openSized(int32_t(text.size()), 0, &error);
    std::vector<UBiDiLevel> levels;
    if (U_SUCCESS(error))
        ubidi_setPara(bidi, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()),
                      UBIDI_DEFAULT_LTR, nullptr, &error);
    if (U_SUCCESS(error)) {
        const UBiDiLevel *l = ubidi_getLevels(bidi, &error);
        if (U_SUCCESS(error) && l)
            levels.assign(l, l + text.size());
    }
    if (bidi)
        ubidi_close(bidi);
    return levels;
}

// A character shown as an emoji: one whose default presentation is emoji (unless text
// presentation is asked for with U+FE0E), or any emoji character followed by U+FE0F. The unit
// after the character is at `next`.
bool asksForEmoji(const QString &text, int next, char32_t c) {
    const char16_t after = next < text.size() ? text.at(next).unicode() : 0;
    if (after == 0xFE0F)
        return u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI);
    // Every character whose default presentation is emoji lies in U+231A … U+2B55 or above
    // U+1F000: the rest of a text (Latin, CJK …) is not looked up.
    if (after == 0xFE0E || c < 0x231A || (c > 0x2B55 && c < 0x1F000))
        return false;
    return u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION);
}

bool anyEmoji(const QString &text) {
    // Emoji need a character from U+231A up, or U+FE0F after one: most texts have neither.
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    if (std::all_of(units, units + text.size(), [](char16_t u) { return u < 0x231A; }))
        return false;
    for (int i = 0; i < text.size();) {
        char32_t c = text.at(i++).unicode();
        if (QChar::isHighSurrogate(c) && i < text.size() && text.at(i).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(i++).unicode());
        if (asksForEmoji(text, i, c))
            return true;
    }
    return false;
}

// The colour emoji face, when one is installed.
std::shared_ptr<const GlyphFace> emojiFace() {
    std::shared_ptr<const GlyphFace> face =
        GlyphFace::of(QFont(QStringLiteral("Noto Color Emoji")));
    return face->colour() ? face : nullptr;
}

// The face of every UTF-16 unit of a span: the span's own face; for a grapheme cluster shown
// as an emoji, the colour emoji face (even where the span's face has a plain glyph for it, as
// DejaVu Sans has for U+1F600); or for a cluster with a character the span's face lacks, the
// font Qt's font database falls back to for it.
struct Fallback {
    int start = 0, end = 0;
    std::shared_ptr<const GlyphFace> face;
};

// `hasEmoji` is anyEmoji(text), which the caller already knows.
std::vector<Fallback> fallbacks(const QString &text, const std::vector<Span> &spans,
                                const std::vector<std::shared_ptr<const GlyphFace>> &faces,
                                bool hasEmoji) {
    std::vector<std::pair<int, int>> missing, emoji; // UTF-16 ranges, each within one span
    auto add = [](std::vector<std::pair<int, int>> &ranges, int at, int end) {
        if (!ranges.empty() && ranges.back().second == at)
            ranges.back().second = end;
        else
            ranges.emplace_back(at, end);
    };
    const std::shared_ptr<const GlyphFace> colour = hasEmoji ? emojiFace() : nullptr;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        for (int i = spans[k].start; i < spans[k].end;) {
            const int at = i;
            char32_t c = text.at(i++).unicode();
            if (QChar::isHighSurrogate(c) && i < spans[k].end && text.at(i).isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(i++).unicode());
            if (ignorable(c))
                continue;
            if (colour && !faces[k]->colour() && asksForEmoji(text, i, c) &&
                colour->hasCharacter(c))
                add(emoji, at, i);
            else if (!faces[k]->hasCharacter(c))
                add(missing, at, i);
        }
    }
    if (missing.empty() && emoji.empty())
        return {};
    // Whole clusters go to the fallback font, so that marks and variation selectors stay with
    // the character they belong to.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    auto clusterStart = [&](int at) {
        graphemes.setPosition(at);
        if (graphemes.isAtBoundary())
            return at;
        const int p = int(graphemes.toPreviousBoundary());
        return p < 0 ? 0 : p;
    };
    auto clusterEnd = [&](int at) {
        graphemes.setPosition(at);
        if (graphemes.isAtBoundary())
            return at;
        const int n = int(graphemes.toNextBoundary());
        return n < 0 ? int(text.size()) : n;
    };
    auto spanOf = [&](int at) {
        for (std::size_t k = 0; k < spans.size(); ++k)
            if (at < spans[k].end)
                return k;
        return spans.size() - 1;
    };
    std::vector<Fallback> out;
    // Missing characters take the font Qt's layout falls back to for them.
    if (!missing.empty()) {
        QTextLayout layout(text, spans.front().font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        QList<QTextLayout::FormatRange> formats;
        for (const Span &s : spans) {
            QTextLayout::FormatRange f;
            f.start = s.start;
            f.length = s.end - s.start;
            f.format.setFont(s.font, QTextCharFormat::FontPropertiesAll);
            formats.append(f);
        }
        layout.setFormats(formats);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        for (auto [start, end] : missing) {
            const std::size_t k = spanOf(start);
            start = std::max(clusterStart(start), spans[k].start);
            end = std::min(clusterEnd(end), spans[k].end);
            const QList<QGlyphRun> runs = layout.glyphRuns(start, end - start);
            if (runs.size() == 1) {
                out.push_back({start, end, GlyphFace::of(runs.front().rawFont())});
                continue;
            }
            for (int at = start; at < end;) {
                const int next = std::min(clusterEnd(at + 1), end);
                const QList<QGlyphRun> one = layout.glyphRuns(at, next - at);
                out.push_back(
                    {at, next, one.isEmpty() ? faces[k] : GlyphFace::of(one.front().rawFont())});
                at = next;
            }
        }
    }
    // Emoji last, so that they win over a fallback font for a cluster the two share.
    for (auto [start, end] : emoji) {
        const std::size_t k = spanOf(start);
        out.push_back({std::max(clusterStart(start), spans[k].start),
                       std::min(clusterEnd(end), spans[k].end), colour});
    }
    return out;
}

hb_buffer_t *threadBuffer() {
    thread_local struct Holder {
        hb_buffer_t *buffer = hb_buffer_create();
        ~Holder() { hb_buffer_destroy(buffer); }
    } holder;
    hb_buffer_clear_contents(holder.buffer);
    return holder.buffer;
}

// Returns whether any glyph is glyph 0 (a character the face lacks, or one no face draws).
bool shapeItem(Item &item, const QString &text, hb_script_t script, bool ligatures) {
    hb_buffer_t *buffer = threadBuffer();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t *>(text.utf16()), int(text.size()),
                        unsigned(item.start), item.end - item.start);
    hb_buffer_set_direction(buffer, item.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_buffer_set_flags(buffer,
                        hb_buffer_flags_t((item.start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                          (item.end == text.size() ? HB_BUFFER_FLAG_EOT : 0)));
    static const hb_feature_t noLigatures[] = {
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    hb_shape(item.face->hbFont(), buffer, ligatures ? nullptr : noLigatures, ligatures ? 0 : 2);
    unsigned count = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, &count);
    // Sized once and written in place: growing the vector glyph by glyph checks its capacity
    // and rebuilds each record on every step, a visible part of a short text's first layout.
    item.glyphs = GlyphRange(count);
    item.clusterBase = 0;
    Glyph *out = item.glyphs.data();
    bool notdef = false;
    // Each record is made whole and stored at once: assigning the two bit fields one by one
    // would read the fresh, uncached memory back before writing it.
    for (unsigned i = 0; i < count; ++i) {
        notdef |= info[i].codepoint == 0;
        out[i] = Glyph{
            info[i].codepoint, int(info[i].cluster),
            (hb_glyph_info_get_glyph_flags(&info[i]) & HB_GLYPH_FLAG_UNSAFE_TO_BREAK) != 0,
            float(pos[i].x_advance), float(pos[i].x_offset), float(pos[i].y_offset)};
    }
    return notdef;
}

// The script of every UTF-16 unit of a line: one for all of them (`perUnit` empty), or each
// its own.
struct LineScripts {
    hb_script_t all = HB_SCRIPT_COMMON;
    const std::vector<hb_script_t> &perUnit;
    hb_script_t operator[](std::size_t i) const { return perUnit.empty() ? all : perUnit[i]; }
};

// Splits the line into items of one face, span, script and direction and shapes them, in
// logical order. Empty `spanAt` and `faceAt` stand for a line all of one span in the first
// owner's face (no fallback), which needs no per-unit arrays. `notdef` is set when a glyph is
// glyph 0.
Items shapeItems(const QString &text, const std::vector<Span> &spans,
                             const std::vector<int> &spanAt,
                             const std::vector<const GlyphFace *> &faceAt,
                             const std::vector<std::shared_ptr<const GlyphFace>> &owners,
                             const LineScripts &script, const std::vector<UBiDiLevel> &levels,
                             bool &notdef) {
    const std::size_t n = std::size_t(text.size());
    auto levelAt = [&](std::size_t i) { return levels.empty() ? UBiDiLevel(0) : levels[i]; };
    const bool uniform = faceAt.empty();
    auto faceOf = [&](std::size_t i) { return uniform ? owners.front().get() : faceAt[i]; };
    auto spanOf = [&](std::size_t i) { return uniform ? 0 : spanAt[i]; };
    const char16_t *units = reinterpret_cast<const char16_t *>(text.utf16());
    Items items;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        if (uniform && levels.empty() && script.perUnit.empty()) {
            j = n; // nothing changes along the line
        } else if (uniform && levels.empty()) {
            // Only the script can change.
            while (j < n && (script[j] == script[i] || QChar::isLowSurrogate(units[j])))
                ++j;
        } else {
            for (; j < n; ++j) {
                if (QChar::isLowSurrogate(units[j]))
                    continue;
                if (faceOf(j) != faceOf(i) || spanOf(j) != spanOf(i) || script[j] != script[i] ||
                    levelAt(j) != levelAt(i))
                    break;
            }
        }
        Item &item = items.emplace_back();
        item.start = int(i);
        item.end = int(j);
        item.span = spanOf(i);
        item.rtl = (levelAt(i) & 1) != 0;
        item.face = *std::find_if(owners.begin(), owners.end(),
                                  [&](const auto &face) { return face.get() == faceOf(i); });
        item.script = quint32(script[i]);
        notdef |= shapeItem(item, text, script[i], spans[std::size_t(item.span)].ligatures);
        i = j;
    }
    return items;
}

// A glyph the font has not got for a character some font should draw.
bool missesGlyphs(const Items &items, const QString &text) {
    for (const Item &item : items)
        for (const Glyph &g : item.glyphs) {
            if (g.id != 0)
                continue;
            const int at = item.cluster(g);
            char32_t c = text.at(at).unicode();
            if (QChar::isHighSurrogate(c) && at + 1 < text.size())
                c = QChar::surrogateToUcs4(char16_t(c), text.at(at + 1).unicode());
            if (!ignorable(c))
                return true;
        }
    return false;
}

std::shared_ptr<const ShapedLine>
shapeUncached(const QString &text, const std::vector<Span> &spans,
              const std::vector<std::shared_ptr<const GlyphFace>> &faces) {
    auto line = std::make_shared<ShapedLine>();
    line->text = text;
    const std::size_t n = std::size_t(text.size());
    struct FaceAt;
    struct SpanAt;
    struct ScriptAt;
    ScratchVector<const GlyphFace *, FaceAt> faceAtHeld;
    ScratchVector<int, SpanAt> spanAtHeld;
    ScratchVector<hb_script_t, ScriptAt> scriptHeld;
    std::vector<const GlyphFace *> &faceAt = *faceAtHeld;
    std::vector<int> &spanAt = *spanAtHeld;
    auto fillSpans = [&] {
        faceAt.assign(n, nullptr);
        spanAt.assign(n, 0);
        for (std::size_t k = 0; k < spans.size(); ++k) {
            std::fill(faceAt.begin() + spans[k].start, faceAt.begin() + spans[k].end,
                      faces[k].get());
            std::fill(spanAt.begin() + spans[k].start, spanAt.begin() + spans[k].end, int(k));
        }
    };
    // A line of one span (the usual case) is split by script and direction only.
    faceAt.clear();
    spanAt.clear();
    if (spans.size() > 1)
        fillSpans();
    // A line in ASCII (the usual case) is of one script, left to right and without emoji: it
    // needs no per-unit scripts and no look for right-to-left characters or emoji.
    const std::optional<hb_script_t> ascii = TextScripts::ofAscii(text);
    scriptHeld->clear();
    if (!ascii)
        TextScripts::perUnit(text, *scriptHeld);
    const LineScripts script{ascii.value_or(HB_SCRIPT_COMMON), *scriptHeld};
    const std::vector<UBiDiLevel> levels = ascii ? std::vector<UBiDiLevel>() : bidiLevels(text);
    bool notdef = false;
    Items items =
        shapeItems(text, spans, spanAt, faceAt, faces, script, levels, notdef);
    // Characters the span's font lacks show as glyph 0: only then, or for emoji, are fallback
    // fonts looked for, and the line shaped again with them.
    const bool hasEmoji = !ascii && anyEmoji(text);
    if ((notdef && missesGlyphs(items, text)) || hasEmoji) {
        const std::vector<Fallback> substitutes = fallbacks(text, spans, faces, hasEmoji);
        if (!substitutes.empty()) {
            std::vector<std::shared_ptr<const GlyphFace>> owners = faces;
            if (faceAt.empty())
                fillSpans();
            for (const Fallback &f : substitutes) {
                owners.push_back(f.face);
                for (int i = f.start; i < f.end; ++i)
                    faceAt[std::size_t(i)] = f.face.get();
            }
            items = shapeItems(text, spans, spanAt, faceAt, owners, script, levels, notdef);
        }
    }
    if (!levels.empty() && items.size() > 1) {
        std::vector<UBiDiLevel> itemLevels;
        for (const Item &item : items)
            itemLevels.push_back(levels[std::size_t(item.start)]);
        std::vector<int32_t> order(items.size());
        ubidi_reorderVisual(itemLevels.data(), int32_t(itemLevels.size()), order.data());
        line->items.reserve(order.size());
        for (int32_t logical : order)
            line->items.push_back(std::move(items[std::size_t(logical)]));
    } else {
        line->items = std::move(items);
    }
    return line;
}

// A shaped line is known by its text and, per span, its range, face and ligature setting. The
// text is shared, not copied; the hash is taken once, as a key is looked up, stored and later
// removed, and a long paragraph's text is long.
struct LineKey {
    QString text;
    QVarLengthArray<quint64, 2> spans; // one span's, the usual case, without an allocation
    size_t hash = 0;
    // A key leaving the cache is compared with the stored key it was copied from: the shared
    // text is not read again (a long paragraph's text, long out of the processor's caches).
    bool operator==(const LineKey &other) const {
        return hash == other.hash && spans == other.spans &&
               (text.isSharedWith(other.text) || text == other.text);
    }
};

size_t qHash(const LineKey &key, size_t seed = 0) {
    return key.hash ^ seed;
}

void addSpanToKey(LineKey &key, int start, int end, const GlyphFace &face, bool ligatures) {
    key.spans.push_back(quint64(quint32(start)) << 32 | quint32(end));
    key.spans.push_back(face.serial() << 1 | (ligatures ? 1 : 0));
}

void hashKey(LineKey &key) {
    key.hash = qHashMulti(0, key.text, qHashRange(key.spans.begin(), key.spans.end()));
}

LineKey cacheKey(const QString &text, const std::vector<Span> &spans,
                 const std::vector<std::shared_ptr<const GlyphFace>> &faces) {
    LineKey key{text, {}, 0};
    key.spans.reserve(spans.size() * 2);
    for (std::size_t k = 0; k < spans.size(); ++k)
        addSpanToKey(key, spans[k].start, spans[k].end, *faces[k], spans[k].ligatures);
    hashKey(key);
    return key;
}

// The key of a whole line set in one span.
LineKey cacheKey(const QString &text, const GlyphFace &face, bool ligatures) {
    LineKey key{text, {}, 0};
    addSpanToKey(key, 0, int(text.size()), face, ligatures);
    hashKey(key);
    return key;
}

} // namespace

GlyphRange::GlyphRange(std::size_t count)
    : owner_(count ? std::make_shared_for_overwrite<Glyph[]>(count) : nullptr),
      data_(owner_.get()), size_(count) {}

GlyphRange GlyphRange::slice(std::size_t from, std::size_t to) const {
    GlyphRange out;
    from = std::min(from, size_);
    to = std::clamp(to, from, size_);
    out.owner_ = owner_;
    out.data_ = data_ + from;
    out.size_ = to - from;
    return out;
}

const std::vector<int> &ShapedLine::breakOpportunities() const {
    if (!breaksFound_.load(std::memory_order_acquire)) {
        std::lock_guard lock(breaksMutex_);
        if (!breaksFound_.load(std::memory_order_relaxed)) {
            breaks_ = TextLineBreaks::opportunities(text);
            breaksFound_.store(true, std::memory_order_release);
        }
    }
    return breaks_;
}

namespace {
QHash<LineKey, std::shared_ptr<const ShapedLine>> cache;
// Keys in the order they came in: the oldest lines leave first, a few at a time, so the memory
// they free is what the next lines are shaped into (clearing everything at once handed the
// whole heap back and made every new line fault its pages in again).
std::deque<LineKey> arrivals;
// Stores a shaped line unless one is stored under its key already; returns the stored one.
// The caller holds the cache's mutex.
std::shared_ptr<const ShapedLine> insertLocked(LineKey key, std::shared_ptr<const ShapedLine> line);
} // namespace

std::shared_ptr<const ShapedLine> shapeLine(const QString &text, const std::vector<Span> &spans) {
    // Glyph clusters are 31-bit offsets: a longer line (gigabytes of text) is left unset rather
    // than given wrapped offsets.
    constexpr qsizetype maxUnits = (qsizetype(1) << 30) - 1;
    if (text.isEmpty() || spans.empty() || text.size() > maxUnits)
        return std::make_shared<const ShapedLine>();
    std::vector<std::shared_ptr<const GlyphFace>> faces;
    faces.reserve(spans.size());
    for (const Span &s : spans)
        faces.push_back(GlyphFace::of(s.font));
    LineKey key = cacheKey(text, spans, faces);
    {
        std::lock_guard lock(cacheMutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    std::shared_ptr<const ShapedLine> line = shapeUncached(text, spans, faces);
    std::lock_guard lock(cacheMutex);
    return insertLocked(std::move(key), std::move(line));
}

namespace {

std::shared_ptr<const ShapedLine> insertLocked(LineKey key, std::shared_ptr<const ShapedLine> line) {
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    while (!arrivals.empty() && cachedUnits + key.text.size() > maxCachedUnits) {
        cachedUnits -= arrivals.front().text.size();
        cache.remove(arrivals.front());
        arrivals.pop_front();
    }
    cachedUnits += key.text.size();
    cache.insert(key, line);
    arrivals.push_back(std::move(key));
    return line;
}

// The line has a character of a script of its own; a line of only common characters (digits,
// punctuation) would be shaped as common script alone.
bool hasOwnScript(const QString &text, int from, int to) {
    hb_unicode_funcs_t *ufuncs = hb_unicode_funcs_get_default();
    for (int i = from; i < to; ++i) {
        char32_t c = text.at(i).unicode();
        // In ASCII only the letters have a script (Latin): no need to ask HarfBuzz.
        if (c < 0x80) {
            if (QChar::isLetter(c))
                return true;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < to && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text.at(++i).unicode());
        const hb_script_t s = hb_unicode_script(ufuncs, c);
        if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN)
            return true;
    }
    return false;
}

} // namespace

std::vector<std::shared_ptr<const ShapedLine>>
shareLines(const ShapedLine &shaped, const Span &span, const std::vector<int> &starts) {
    std::vector<std::shared_ptr<const ShapedLine>> out;
    const QString &paragraph = shaped.text;
    const int length = int(paragraph.size());
    if (starts.size() < 2 || length == 0 || shaped.items.size() != 1 || shaped.items.front().rtl)
        return out;
    const Item &item = shaped.items.front();
    if (item.face != GlyphFace::of(span.font))
        return out;
    // The same wrap of the same paragraph shares the same lines: done once.
    const std::size_t hash = qHashRange(starts.begin(), starts.end(), 1);
    if (shaped.sharedStarts.exchange(hash) == hash)
        return out;
    out.resize(starts.size());
    // The first glyph of the cluster at a UTF-16 offset, or -1 when no cluster starts there (the
    // end of the text: one past the last glyph). A left-to-right item's clusters ascend, so it is
    // found by a binary search at each line end, not a table over the whole paragraph.
    auto firstGlyph = [&](int at) {
        if (at == length)
            return int(item.glyphs.size());
        const Glyph *g = std::lower_bound(
            item.glyphs.begin(), item.glyphs.end(), at,
            [&](const Glyph &glyph, int offset) { return item.cluster(glyph) < offset; });
        return g != item.glyphs.end() && item.cluster(*g) == at ? int(g - item.glyphs.begin())
                                                                : -1;
    };
    auto safe = [&](int at) {
        const int g = firstGlyph(at);
        return g >= 0 && (at == 0 || at == length || !item.glyphs[std::size_t(g)].unsafeToBreak);
    };
    // The lines are made first and stored together, under one lock.
    struct Made {
        std::size_t index;
        LineKey key;
        std::shared_ptr<const ShapedLine> line;
    };
    std::vector<Made> made;
    made.reserve(starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const int from = starts[k];
        const int to = k + 1 < starts.size() ? starts[k + 1] : length;
        if (to <= from || !safe(from) || !safe(to) || !hasOwnScript(paragraph, from, to))
            continue;
        auto line = std::make_shared<ShapedLine>();
        line->text = paragraph.mid(from, to - from);
        Item &slice = line->items.emplace_back();
        slice.end = to - from;
        slice.script = item.script;
        slice.face = item.face;
        slice.glyphs =
            item.glyphs.slice(std::size_t(firstGlyph(from)), std::size_t(firstGlyph(to)));
        slice.clusterBase = item.clusterBase + from;
        LineKey key = cacheKey(line->text, *item.face, span.ligatures);
        made.push_back({k, std::move(key), std::move(line)});
    }
    std::lock_guard lock(cacheMutex);
    for (Made &m : made)
        out[m.index] = insertLocked(std::move(m.key), std::move(m.line));
    return out;
}

qsizetype cachedUnitsHeld() {
    std::lock_guard lock(cacheMutex);
    return cachedUnits;
}

void clearCache() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
    arrivals.clear();
    cachedUnits = 0;
}

} // namespace pictavo::TextShaping
