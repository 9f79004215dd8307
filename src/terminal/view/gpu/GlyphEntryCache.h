#pragma once

#include "terminal/view/gpu/GlyphEntry.h"

#include <QRawFont>
#include <QString>
#include <optional>
#include <unordered_map>

namespace pictavo::term {

// A custom glyph is drawn once per cell geometry.
struct CustomGlyphKey {
    char32_t codePoint = 0;
    int cellWidthPx = 0;
    int cellHeightPx = 0;
    int baseThicknessPx = 0;
    int scale = 1;
    bool antiAlias = false;
    bool operator==(const CustomGlyphKey &) const = default;
};

// The atlas places of font glyphs and custom glyphs, each rasterised and uploaded once. When an
// atlas grows, texture coordinates built from the old size are stale: the cache keeps its
// entries (their pixel regions stay valid) and raises `invalidated`, so that the frame's rows are
// built again. When an atlas is wiped, every entry is dropped as well.
class GlyphEntryCache {
public:
    GlyphEntryCache(GlyphAtlas &grayscale, GlyphAtlas &color);

    // `faceKey` names the face and pixel size of `font` (QRawFont has no cheap identity); the
    // glyph is rasterised at `scale` device pixels per font pixel. Nothing for blank glyphs or
    // when no atlas room is found; failures are not cached.
    // With `stretchX` the glyph is rasterised that many times wider (a double-width line).
    std::optional<GlyphEntry> glyph(const QRawFont &font, const QString &faceKey, quint32 glyph,
                                    double scale = 1, double stretchX = 1);
    // The glyph drawn `glyphScale` times its font's size (a glyph fitted into a wide slot).
    std::optional<GlyphEntry> fittedGlyph(const QRawFont &font, const QString &faceKey,
                                          quint32 glyph, double scale, double glyphScale,
                                          double stretchX = 1);
    std::optional<CustomGlyphEntry> custom(const CustomGlyphKey &key);

    // An atlas grew or was wiped since the flag was last cleared.
    bool invalidated() const { return invalidated_; }
    void clearInvalidated() { invalidated_ = false; }

    std::size_t glyphCount() const { return glyphs_.size(); }
    std::size_t customCount() const { return customs_.size(); }

private:
    struct GlyphKey {
        QString face;
        quint32 glyph = 0;
        double scale = 1;
        double stretchX = 1;
        bool operator==(const GlyphKey &) const = default;
    };
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey &k) const;
    };
    struct CustomKeyHash {
        std::size_t operator()(const CustomGlyphKey &k) const;
    };

    // A region of `atlas` for a bitmap of that size, applying what a growth or wipe means.
    std::optional<AtlasRegion> place(GlyphAtlas &atlas, std::int64_t width, std::int64_t height);

    GlyphAtlas &grayscale_;
    GlyphAtlas &color_;
    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash> glyphs_;
    std::unordered_map<CustomGlyphKey, CustomGlyphEntry, CustomKeyHash> customs_;
    bool invalidated_ = false;
};

} // namespace pictavo::term
