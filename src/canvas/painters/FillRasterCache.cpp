/*
 * Draws solid fills and strokes, copying earlier pixels when the same operation comes back. Fills
 * and plain strokes meet in draw(), which hands unsuitable work straight to the painter and looks
 * the rest up by a key of doubles. A miss is drawn directly until its last sighting turns out to
 * be at the previous revision; then it is rendered apart, trimmed, stored and blitted. The list
 * owns the entries and the multimap holds iterators into it, so both must change together under
 * the mutex. Without calls to setRevision() no picture is ever made.
 */
#include "canvas/painters/FillRasterCache.h"

#include "imaging/CoverageBounds.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace pictavo {

namespace {

// Room left around an operation's reach for the antialiased edge pixels.
constexpr double kEdgePixels = 2;
// Mappings moving further than this are drawn directly: their whole pixels stay integers.
constexpr double kFarPixels = 1 << 28;

// Works on the bit patterns, as sameWords() does, so keys that compare equal also hash equal. The
// shift folds the product's high bits back into the low ones. A collision cannot show a wrong
// picture, because findLocked() compares whole keys.
std::uint64_t mixWords(const std::vector<double> &key) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const double w : key) {
        std::uint64_t bits;
        std::memcpy(&bits, &w, sizeof bits);
        h = (h ^ bits) * 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    }
    return h;
}

// Bitwise on purpose: 0.0 and -0.0 count as different, which costs a miss at worst, while a NaN
// matches its own bits.
bool sameWords(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// The image the painter draws on, when the kept pixels can stand in for its operations there.
const QImage *keptPixelsTarget(const QPainter &p) {
    if (!p.isActive() || !p.device() || p.device()->devType() != QInternal::Image)
        return nullptr;
    const auto *image = static_cast<const QImage *>(p.device());
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1)
        return nullptr;
    if (!p.testRenderHint(QPainter::Antialiasing) ||
        p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    return image;
}

// How far past its path's control points a stroke may reach: half the width, and the miter
// limit (in widths) where joins are mitred; a square cap's corner stays within one width.
double strokeReach(const QPen &pen) {
    // A cosmetic pen of width 0 still paints a line one pixel wide. For width 4 and miter limit 2,
    // a mitred join gives 4 x (2 + 1) = 12, a round one 4.
    const double width = std::max(pen.widthF(), pen.isCosmetic() ? 1.0 : 0.0);
    const bool mitred =
        pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin;
    return width * (mitred ? std::max(pen.miterLimit(), 1.0) + 1 : 1);
}

void push(std::vector<double> &key, const QColor &colour) {
    const QRgba64 c = colour.rgba64();
    key.insert(key.end(), {double(c.red()), double(c.green()), double(c.blue()), double(c.alpha())});
}

// Everything an operation's pixels depend on, the mapping's whole-pixel translation aside.
std::vector<double> operationKey(const QPainter &p, const QTransform &t, const QPainterPath &path,
                                 const QPen *pen, const QColor &colour) {
    std::vector<double> key;
    key.reserve(32 + 3 * std::size_t(path.elementCount()));
    // Only the fraction of the translation enters: 10.25 and 37.25 both give 0.25, and -0.25 gives
    // 0.75. Fractions that binary cannot hold, such as 10.1 and 37.1, may differ in their last
    // bits and simply miss.
    key.insert(key.end(), {pen ? 1.0 : 0.0, double(path.fillRule()), double(p.renderHints()),
                           p.opacity(), t.m11(), t.m12(), t.m21(), t.m22(),
                           t.dx() - std::floor(t.dx()), t.dy() - std::floor(t.dy())});
    push(key, colour);
    if (pen) {
        key.insert(key.end(), {pen->widthF(), double(pen->capStyle()), double(pen->joinStyle()),
                               pen->miterLimit(), double(pen->style()),
                               pen->isCosmetic() ? 1.0 : 0.0, pen->dashOffset()});
        const QList<qreal> dashes = pen->style() == Qt::SolidLine ? QList<qreal>() : pen->dashPattern();
        // The count goes before the dashes so that keys with lists of different lengths cannot
        // read alike.
        key.push_back(double(dashes.size()));
        key.insert(key.end(), dashes.begin(), dashes.end());
    }
    const int n = path.elementCount();
    key.push_back(double(n));
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element &e = path.elementAt(i);
        key.insert(key.end(), {double(e.type), e.x, e.y});
    }
    return key;
}

} // namespace

FillRasterCache::FillRasterCache(Hash hash) : hash_(hash ? hash : mixWords) {}

void FillRasterCache::setRevision(std::int64_t revision) {
    const std::lock_guard lock(mutex_);
    // Setting the same revision again must change nothing: otherwise previousRevision_ would equal
    // revision_, and a second band of one repaint would pass for a second revision.
    if (revision == revision_)
        return;
    previousRevision_ = revision_;
    revision_ = revision;
}

void FillRasterCache::fillPath(QPainter &p, const QPainterPath &path, const QColor &colour) {
    draw(p, path, nullptr, colour);
}

void FillRasterCache::strokePath(QPainter &p, const QPainterPath &path, const QPen &pen) {
    // The key holds a single colour for the paint, so gradients, textures and transformed brushes
    // must not get as far as draw().
    if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern ||
        !pen.brush().transform().isIdentity()) {
        p.strokePath(path, pen);
        return;
    }
    draw(p, path, &pen, pen.color());
}

void FillRasterCache::draw(QPainter &p, const QPainterPath &path, const QPen *pen,
                           const QColor &colour) {
    const auto direct = [&] {
        if (pen)
            p.strokePath(path, *pen);
        else
            p.fillPath(path, colour);
    };
    const QTransform t = p.deviceTransform();
    const QImage *target = keptPixelsTarget(p);
    // Written as a negated "less than" so that a NaN translation is drawn directly too. The limit
    // also keeps the floors below within int.
    if (!target || !t.isAffine() || path.isEmpty() || !(std::abs(t.dx()) < kFarPixels) ||
        !(std::abs(t.dy()) < kFarPixels)) {
        direct();
        return;
    }
    // The operation's reach in the image's pixels.
    QRectF reach = path.controlPointRect();
    // An ordinary pen's width is in path units and grows with the mapping, so it is added before
    // mapRect(); a cosmetic pen's is in device pixels and is added after it.
    if (pen && !pen->isCosmetic()) {
        const double r = strokeReach(*pen);
        reach.adjust(-r, -r, r, r);
    }
    reach = t.mapRect(reach);
    const double edge = kEdgePixels + (pen && pen->isCosmetic() ? strokeReach(*pen) : 0);
    reach.adjust(-edge, -edge, edge, edge);
    if (!std::isfinite(reach.left()) || !std::isfinite(reach.top()) ||
        !std::isfinite(reach.right()) || !std::isfinite(reach.bottom()) || reach.left() < 0 ||
        reach.top() < 0 || !(reach.width() <= maxSide) || !(reach.height() <= maxSide) ||
        !reach.intersects(QRectF(target->rect()))) {
        direct();
        return;
    }
    std::vector<double> key = operationKey(p, t, path, pen, colour);
    const std::uint64_t hash = hash_(key);
    const QPoint whole(int(std::floor(t.dx())), int(std::floor(t.dy())));
    Entry found;
    bool hit = false, unchanged = false;
    {
        const std::lock_guard lock(mutex_);
        if (const Entry *e = findLocked(key, hash)) {
            ++hits_;
            hit = true;
            // Copied while locked, since another thread may evict the entry as soon as the mutex
            // is released. The QImage copy shares its pixels, so this is cheap.
            found.pixels = e->pixels;
            found.offset = e->offset;
        } else {
            // Starting again only delays pictures: forgotten operations need two fresh revisions
            // in a row.
            if (lastSeenAt_.size() >= maxSightings)
                lastSeenAt_.clear();
            // Not seen at the revision before this one: it may be about to change again.
            const auto [at, first] = lastSeenAt_.try_emplace(hash, revision_);
            // Seen at 5 and now drawn at 6, the operation is unchanged; seen at 5 and next at 7,
            // with 6 in between, it is not. A further band at 6 finds 6 stored here, so it draws
            // directly unless the picture is already kept.
            unchanged = !first && at->second == previousRevision_;
            at->second = revision_;
        }
    }
    // Drawn unlocked: the other bands' operations go on meanwhile.
    if (!hit && !unchanged) {
        direct();
        return;
    }
    if (!hit) {
        // The second sighting: the operation alone over transparent, at the mapping's
        // fraction of a pixel, in an image just holding its reach.
        const QPoint origin(int(std::floor(reach.left())) - whole.x(),
                            int(std::floor(reach.top())) - whole.y());
        const QSize size(int(std::ceil(reach.right())) - whole.x() - origin.x(),
                         int(std::ceil(reach.bottom())) - whole.y() - origin.y());
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        if (drawn.isNull()) {
            direct();
            return;
        }
        drawn.fill(0);
        {
            // Scoped so that painting has ended before the pixels are read below.
            QPainter q(&drawn);
            q.setRenderHints(p.renderHints());
            q.setOpacity(p.opacity());
            q.setTransform(QTransform(t.m11(), t.m12(), t.m21(), t.m22(),
                                      t.dx() - whole.x() - origin.x(),
                                      t.dy() - whole.y() - origin.y()));
            if (pen)
                q.strokePath(path, *pen);
            else
                q.fillPath(path, colour);
        }
        // Kept as far as it painted; an operation that painted nothing keeps a null picture.
        const QRect painted = coverageBounds(drawn);
        found.offset = origin + painted.topLeft();
        found.pixels = painted.isEmpty() ? QImage() : drawn.copy(painted);
        // The key counts as well, so a null picture still has a cost: filling a two-element path
        // takes 21 words, 168 bytes.
        found.bytes = found.pixels.sizeInBytes() + std::int64_t(key.size() * sizeof(double));
        found.key = std::move(key);
        found.hash = hash;
        const std::lock_guard lock(mutex_);
        // Another thread may have kept the same operation while this one was drawing; looking
        // again avoids a duplicate. A copy is stored because `found` is still drawn below.
        if (!findLocked(found.key, hash))
            keepLocked(Entry(found));
    }
    if (found.pixels.isNull())
        return;
    p.save();
    // The offset is in device pixels, and the opacity is already in the picture; applying either
    // the mapping or the opacity again would change the result.
    p.resetTransform();
    p.setOpacity(1);
    p.drawImage(whole + found.offset, found.pixels);
    p.restore();
}

const FillRasterCache::Entry *FillRasterCache::findLocked(const std::vector<double> &key,
                                                          std::uint64_t hash) {
    const auto [from, to] = byHash_.equal_range(hash);
    for (auto it = from; it != to; ++it) {
        if (sameWords(it->second->key, key)) {
            // Splicing moves the node without invalidating iterators, so those in byHash_ stay
            // good. The returned pointer holds only while the mutex does.
            order_.splice(order_.begin(), order_, it->second);
            return &*it->second;
        }
    }
    return nullptr;
}

void FillRasterCache::keepLocked(Entry entry) {
    ++kept_;
    // One picture can exceed the whole budget: 4096 x 4096 pixels of 4 bytes are 64 MiB against
    // 48. Storing it would empty the cache for nothing; the caller still shows it once.
    if (entry.bytes > maxBytes)
        return;
    bytes_ += entry.bytes;
    const std::uint64_t hash = entry.hash;
    order_.push_front(std::move(entry));
    byHash_.emplace(hash, order_.begin());
    // Stops at the new front entry at the latest, as that one fits by itself.
    while (bytes_ > maxBytes && !order_.empty()) {
        const auto last = std::prev(order_.end());
        const auto [from, to] = byHash_.equal_range(last->hash);
        for (auto it = from; it != to; ++it) {
            // Other entries may share the hash, so the match is by iterator, and it is erased
            // before its list node goes.
            if (it->second == last) {
                byHash_.erase(it);
                break;
            }
        }
        bytes_ -= last->bytes;
        order_.erase(last);
    }
}

// The revisions and the hit and kept counters carry on; only pictures and sightings are dropped.
void FillRasterCache::clear() {
    const std::lock_guard lock(mutex_);
    order_.clear();
    byHash_.clear();
    lastSeenAt_.clear();
    bytes_ = 0;
}

std::size_t FillRasterCache::size() const {
    const std::lock_guard lock(mutex_);
    return order_.size();
}

std::int64_t FillRasterCache::bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::uint64_t FillRasterCache::hits() const {
    const std::lock_guard lock(mutex_);
    return hits_;
}

// Includes pictures too big to store, but not those another thread kept first.
std::uint64_t FillRasterCache::kept() const {
    const std::lock_guard lock(mutex_);
    return kept_;
}

// A null cache means plain painting, so callers need no branch of their own.
void fillPathKept(QPainter &p, const QPainterPath &path, const QColor &colour,
                  FillRasterCache *cache) {
    if (cache)
        cache->fillPath(p, path, colour);
    else
        p.fillPath(path, colour);
}

void strokePathKept(QPainter &p, const QPainterPath &path, const QPen &pen,
                    FillRasterCache *cache) {
    if (cache)
        cache->strokePath(p, path, pen);
    else
        p.strokePath(path, pen);
}

} // namespace pictavo
