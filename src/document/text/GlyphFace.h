#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>

class QFont;
class QRawFont;
struct hb_font_t;

namespace pictavo {

// One font face as HarfBuzz reads it: the face Qt's font database resolves a font to, opened
// from its file (or, for a font Qt knows only from memory, from its tables). Unlike Qt's font
// engines, which belong to the thread that made them, a face is immutable and shared by every
// thread, so shaped text and outlines made from it can be cached across threads.
class GlyphFace {
public:
    GlyphFace(const GlyphFace &) = delete;
    GlyphFace &operator=(const GlyphFace &) = delete;
    ~GlyphFace();

    // The face Qt draws `font` with (its size does not matter). Never null: a font whose face
    // cannot be opened gives a face without glyphs.
    static std::shared_ptr<const GlyphFace> of(const QFont &font);
    // The face behind a raw font Qt chose, such as a fallback font for missing characters.
    static std::shared_ptr<const GlyphFace> of(const QRawFont &font);
    // Forgets every face, so that a change of the font database is seen.
    static void clearCache();

    // Scaled to the design units (scale = unitsPerEm), unhinted; safe from any thread.
    hb_font_t *hbFont() const { return font_; }
    double unitsPerEm() const { return upem_; }
    // Distinguishes faces (and their cached results) even after a face has been freed.
    quint64 serial() const { return serial_; }
    const QString &family() const { return family_; }
    // The face is an italic or oblique face.
    bool italic() const { return italic_; }
    bool hasCharacter(char32_t c) const;
    // The face draws (some of) its glyphs in colour: bitmaps, layers or SVG, like an emoji font.
    bool colour() const { return colour_; }
    // The glyph's outline in design units with y down, its origin at the glyph origin; empty
    // for a glyph without one (a space, a colour bitmap). Cached per glyph.
    QPainterPath outline(quint32 glyph) const;

    // A glyph's outline at a size (pixels per em), slanted by `shear` about the baseline, its
    // origin at the glyph origin, with the rectangle of its control points. Placing it by a
    // translation gives the very coordinates mapping the design outline through the whole
    // transform would. Cached per glyph, size and shear.
    struct SizedOutline {
        QPainterPath path;
        QRectF controlRect;
    };
    SizedOutline sizedOutline(quint32 glyph, double size, double shear) const;

private:
    GlyphFace(hb_font_t *font, QString family, bool italic);

    hb_font_t *font_;
    double upem_;
    quint64 serial_;
    QString family_;
    bool italic_;
    bool colour_;
    struct OutlineCache;
    std::unique_ptr<OutlineCache> outlines_;
};

} // namespace pictavo
