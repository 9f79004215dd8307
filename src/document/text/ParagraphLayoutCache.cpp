#include "document/text/ParagraphLayoutCache.h"

#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QHash>
#include <cstring>
#include <deque>
#include <mutex>

namespace pictavo::ParagraphLayoutCache {

namespace {

// Bounded by the text held (each paragraph and its lines): about a megabyte at most.
constexpr qsizetype maxCachedUnits = 1 << 18;

quint64 bitsOf(double v) {
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof v);
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

// A paragraph is known by its text, its font, the wrap width and the letter spacing. The hash
// is taken once per look-up.
struct Key {
    QString text;
    QString font;
    quint64 wrap = 0, kern = 0; // the doubles' bits
    size_t hash = 0;
    bool operator==(const Key &other) const {
        // A key leaving the cache shares its strings with the stored one: they are not read.
        return hash == other.hash && wrap == other.wrap && kern == other.kern &&
               (text.isSharedWith(other.text) || text == other.text) &&
               (font.isSharedWith(other.font) || font == other.font);
    }
};

size_t qHash(const Key &key, size_t seed = 0) {
    return key.hash ^ seed;
}

std::mutex cacheMutex;
QHash<Key, std::shared_ptr<const Lines>> cache;
// Keys in the order they came in: the oldest paragraphs leave first.
std::deque<Key> arrivals;
qsizetype cachedUnits = 0;

thread_local std::uint64_t laidOut = 0;

std::shared_ptr<const Lines> layOut(const QString &paragraph, const QFont &font, double wrapWidth,
                                    double kern) {
    auto out = std::make_shared<Lines>();
    const TextAttrs attrs = TextLayout::textAttrs(font, kern);
    if (wrapWidth > 1) {
        // Wrapping measures every line as it goes.
        TextLineSetting::WrappedParagraph wrapped =
            TextLineSetting::wrap(paragraph, attrs, wrapWidth, true);
        out->lines = std::move(wrapped.lines);
        out->widths = std::move(wrapped.widths);
    } else {
        out->lines.push_back(paragraph);
        out->widths.push_back(TextLineSetting::lineWidth(paragraph, attrs));
    }
    ++laidOut;
    return out;
}

} // namespace

std::shared_ptr<const Lines> lines(const QString &paragraph, const QFont &font,
                                   const QString &fontKey, double wrapWidth, double kern) {
    // A width of 1 or less does not wrap: all such widths are one key.
    Key key{paragraph, fontKey, bitsOf(wrapWidth > 1 ? wrapWidth : 0), bitsOf(kern + 0.0), 0};
    key.hash = qHashMulti(0, key.text, key.font, key.wrap, key.kern);
    {
        std::lock_guard lock(cacheMutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    std::shared_ptr<const Lines> laid = layOut(paragraph, font, wrapWidth, kern);
    const qsizetype units = 2 * paragraph.size() + 1;
    std::lock_guard lock(cacheMutex);
    if (cache.contains(key))
        return laid;
    while (!arrivals.empty() && cachedUnits + units > maxCachedUnits) {
        cachedUnits -= 2 * arrivals.front().text.size() + 1;
        cache.remove(arrivals.front());
        arrivals.pop_front();
    }
    cache.insert(key, laid);
    arrivals.push_back(std::move(key));
    cachedUnits += units;
    return laid;
}

std::uint64_t laidOutOnThisThread() {
    return laidOut;
}

void clear() {
    std::lock_guard lock(cacheMutex);
    cache.clear();
    arrivals.clear();
    cachedUnits = 0;
}

} // namespace pictavo::ParagraphLayoutCache
