/*
 * Keeps rasterised glyphs in a hash map beside a list of their keys in order of use. A request
 * first looks the key up and moves it to the front of the list; a miss draws the glyph into a
 * scratch image, trims it to its ink and drops entries from the back until the new one fits.
 * Clearing also forgets the face numbers, so keys must be built with numbers fetched afterwards.
 */
#include "terminal/view/draw/CellGlyphImages.h"

#include <QGlyphRun>
#include <QPainter>
#include <cmath>

namespace pictavo::term {

namespace {

// Room around the glyph's outline bounds for antialiasing and hinting to spill into.
constexpr int margin = 4;
// What an entry costs beyond its pixels: the map node, the use list node and QImage's header.
constexpr std::size_t entryOverhead = 160;

} // namespace

std::size_t CellGlyphImages::KeyHash::operator()(const Key &k) const {
    std::size_t h = std::size_t(k.face) * 0x9e3779b97f4a7c15ull ^ k.glyph;
    h = h * 0x100000001b3ull ^ std::size_t(quint64(k.foreground));
    h = h * 0x100000001b3ull ^ std::size_t(quint64(k.background));
    // Folds the high bits into the low ones; a collision costs only an extra key comparison.
    return h ^ (h >> 29);
}

std::uint32_t CellGlyphImages::faceId(const QString &faceKey) {
    // The size is read before the insertion, so faces get 0, 1, 2 and so on; a known face keeps
    // its number.
    const auto [it, added] = faces_.try_emplace(faceKey, std::uint32_t(faces_.size()));
    return it->second;
}

void CellGlyphImages::setScale(double scale) {
    if (scale == scale_)
        return;
    scale_ = scale;
    clear();
}

void CellGlyphImages::setFormat(QImage::Format format) {
    if (format == format_)
        return;
    format_ = format;
    clear();
}

void CellGlyphImages::clear() {
    pictures_.clear();
    uses_.clear();
    // Numbering restarts at 0, so pictures filed under old numbers must go at the same time or
    // another face could match them.
    faces_.clear();
    bytes_ = 0;
}

const CellGlyphImages::Picture *CellGlyphImages::find(const Key &key) {
    const auto it = pictures_.find(key);
    if (it == pictures_.end())
        return nullptr;
    // Splicing moves the list node without invalidating the iterator stored in the entry.
    uses_.splice(uses_.begin(), uses_, it->second.use);
    return &it->second.picture;
}

const CellGlyphImages::Picture &CellGlyphImages::picture(const Key &key, const QRawFont &font) {
    if (const Picture *kept = find(key))
        return *kept;
    Picture made = rasterise(key, font);
    ++rasterised_;
    // A glyph without ink has a null image and costs just the overhead; keeping it saves
    // rasterising it again.
    const std::size_t cost = std::size_t(made.pixels.sizeInBytes()) + entryOverhead;
    // Stops once the list is empty, so a picture larger than the whole limit is still kept, alone.
    while (!uses_.empty() && bytes_ + cost > byteLimit_) {
        const auto last = pictures_.find(uses_.back());
        bytes_ -= last->second.bytes;
        pictures_.erase(last);
        uses_.pop_back();
    }
    uses_.push_front(key);
    bytes_ += cost;
    auto &entry = pictures_[key];
    entry = Entry{std::move(made), cost, uses_.begin()};
    return entry.picture;
}

CellGlyphImages::Picture CellGlyphImages::rasterise(const Key &key, const QRawFont &font) const {
    const double s = scale_;
    const QRectF bounds = font.boundingRect(key.glyph); // y down from the origin
    const int left = int(std::floor(bounds.left() * s)), top = int(std::floor(bounds.top() * s));
    // Ink left of or above the origin pushes the origin inwards: with left = -3 it sits at x = 7,
    // and a right edge of 9.2 pixels gives a width of 7 + 10 + 4 = 21.
    const QPoint origin(margin - std::min(left, 0), margin - std::min(top, 0));
    const int width = origin.x() + std::max(int(std::ceil(bounds.right() * s)), 0) + margin;
    const int height = origin.y() + std::max(int(std::ceil(bounds.bottom() * s)), 0) + margin;

    QImage scratch(width, height, format_);
    scratch.setDevicePixelRatio(s);
    const QColor background = QColor::fromRgba64(key.background);
    {
        QPainter p(&scratch);
        // A new QImage is uninitialised, so the background must replace its contents, alpha
        // included, rather than blend with them.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRectF(0, 0, width / s, height / s), background);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The same state the row's text is drawn with.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(QColor::fromRgba64(key.foreground));
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({key.glyph});
        run.setPositions({QPointF(origin.x() / s, origin.y() / s)});
        p.drawGlyphRun(QPointF(), run);
    }

    // The ink: every pixel the glyph changed.
    const QRgb plain = scratch.pixel(0, 0);
    // Starts as an inverted box, so x1 is still -1 if no pixel differs.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(scratch.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (line[x] != plain) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    Picture picture;
    if (x1 < 0)
        return picture;
    // Ink touching the border may have continued beyond it.
    picture.clipped = x0 == 0 || y0 == 0 || x1 == width - 1 || y1 == height - 1;
    picture.offset = QPoint(x0, y0) - origin;
    // Opaque over an opaque background: a plain copy when drawn.
    picture.pixels =
        scratch.copy(x0, y0, x1 - x0 + 1, y1 - y0 + 1)
            .convertToFormat(background.alpha() == 255 ? QImage::Format_RGB32 : scratch.format());
    // The copy inherits the scratch image's ratio; at 1 its pixels count as device pixels.
    picture.pixels.setDevicePixelRatio(1);
    return picture;
}

} // namespace pictavo::term
