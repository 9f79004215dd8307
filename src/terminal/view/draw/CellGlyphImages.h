#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <list>
#include <unordered_map>

namespace pictavo::term {

// Finished pictures of single glyphs over their cell's background, kept so that a redraw copies
// pixels instead of rasterising and blending each glyph again. A picture is made by Qt's own
// raster glyph drawing into a scratch image filled with the background, so a copy of it equals
// the glyph drawn in place over that background. Bounded by bytes, least recently used dropped
// first; cleared when the scale or the target's pixel format changes.
class CellGlyphImages {
public:
    static constexpr std::size_t defaultByteLimit = std::size_t(32) << 20;

    struct Key {
        std::uint32_t face = 0; // from faceId()
        std::uint32_t glyph = 0;
        QRgba64 foreground{};
        QRgba64 background{};
        bool operator==(const Key &o) const {
            return face == o.face && glyph == o.glyph && foreground == o.foreground &&
                   background == o.background;
        }
    };

    // The glyph's ink over the background in device pixels: `pixels` is null when the glyph
    // leaves no mark. `offset` places its top-left corner from the glyph's origin on the
    // baseline. `clipped` when the ink ran past the scratch image (never copied).
    struct Picture {
        QImage pixels;
        QPoint offset;
        bool clipped = false;
        QRect box(QPoint origin) const { return QRect(origin + offset, pixels.size()); }
    };

    explicit CellGlyphImages(std::size_t byteLimit = defaultByteLimit) : byteLimit_(byteLimit) {}

    // A small number standing for a face key (ShapedRun::Piece::faceKey), stable until clear().
    std::uint32_t faceId(const QString &faceKey);

    // Device pixels per point; a change drops every picture.
    void setScale(double scale);
    double scale() const { return scale_; }
    // The pixel format of the image drawn into; a change drops every picture.
    void setFormat(QImage::Format format);

    // The kept picture of `key`, if any (then the most recently used).
    const Picture *find(const Key &key);
    // The picture of `key.glyph` of `font` in `key.foreground` over `key.background`, drawn
    // now when not kept.
    const Picture &picture(const Key &key, const QRawFont &font);

    void clear();
    std::size_t bytes() const { return bytes_; }
    std::size_t size() const { return pictures_.size(); }
    std::size_t byteLimit() const { return byteLimit_; }
    // Glyphs rasterised into pictures since construction.
    std::uint64_t rasterised() const { return rasterised_; }

private:
    struct KeyHash {
        std::size_t operator()(const Key &k) const;
    };
    struct Entry {
        Picture picture;
        std::size_t bytes = 0;
        std::list<Key>::iterator use;
    };

    Picture rasterise(const Key &key, const QRawFont &font) const;

    std::size_t byteLimit_;
    std::size_t bytes_ = 0;
    double scale_ = 1;
    QImage::Format format_ = QImage::Format_ARGB32_Premultiplied;
    std::uint64_t rasterised_ = 0;
    std::unordered_map<Key, Entry, KeyHash> pictures_;
    std::list<Key> uses_; // most recent first
    std::unordered_map<QString, std::uint32_t> faces_;
};

} // namespace pictavo::term
