#include "document/text/ParagraphLayoutCache.h"

#include "document/text/ParagraphRewrap.h"
#include "document/text/TextLayout.h"
#include "document/text/TextLineSetting.h"

#include <QHash>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>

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

// The wrapped paragraph this thread laid out last: the one a keystroke into it changed. Of no
// use once the cache is cleared (the fonts changed), which every thread learns from the count.
struct LastWrapped {
    Key key;
    std::shared_ptr<const Lines> lines;
    std::vector<bool> unsafe; // where its shaping may not be cut
    std::uint64_t clears = 0;
};
thread_local std::optional<LastWrapped> lastWrapped;
std::atomic<std::uint64_t> clears{0};

std::shared_ptr<const Lines> layOut(const Key &key, const QFont &font, double wrapWidth,
                                    double kern) {
    const QString &paragraph = key.text;
    auto out = std::make_shared<Lines>();
    const TextAttrs attrs = TextLayout::textAttrs(font, kern);
    const bool edited = wrapWidth > 1 && lastWrapped && lastWrapped->clears == clears.load() &&
                        lastWrapped->key.font == key.font && lastWrapped->key.wrap == key.wrap &&
                        lastWrapped->key.kern == key.kern;
    std::optional<ParagraphRewrap::Rewrapped> rewrapped;
    if (edited)
        rewrapped = ParagraphRewrap::rewrap(lastWrapped->key.text, *lastWrapped->lines,
                                            lastWrapped->unsafe, paragraph, attrs, wrapWidth);
    if (rewrapped) {
        *out = std::move(rewrapped->lines);
    } else if (wrapWidth > 1) {
        // Wrapping measures every line as it goes.
        TextLineSetting::WrappedParagraph wrapped =
            TextLineSetting::wrap(paragraph, attrs, wrapWidth, true);
        out->lines = std::move(wrapped.lines);
        out->widths = std::move(wrapped.widths);
    } else {
        out->lines.push_back(paragraph);
        out->widths.push_back(TextLineSetting::lineWidth(paragraph, attrs));
    }
    // The shaping of a paragraph wrapped whole is found again in the shaping cache.
    if (wrapWidth > 1)
        lastWrapped = LastWrapped{key, out,
                                  rewrapped ? std::move(rewrapped->unsafe)
                                            : ParagraphRewrap::unsafeBreaks(paragraph, attrs),
                                  clears.load()};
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
    std::shared_ptr<const Lines> laid = layOut(key, font, wrapWidth, kern);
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
    ++clears;
    std::lock_guard lock(cacheMutex);
    cache.clear();
    arrivals.clear();
    cachedUnits = 0;
}

} // namespace pictavo::ParagraphLayoutCache
