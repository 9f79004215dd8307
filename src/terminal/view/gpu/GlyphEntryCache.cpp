/*
 * Turns glyph requests into atlas places: a request is looked up in one of two hash maps, and a
 * miss is rasterised on the CPU, given a region by `place`, written into the atlas and stored.
 * Font glyphs go to either atlas and custom glyphs to the grayscale one, so both maps can depend
 * on the same atlas. Growth and wipes raise one shared flag that stays up until the caller clears
 * it, so the caller clears it before building a frame and reads it afterwards.
 */
#include "terminal/view/gpu/GlyphEntryCache.h"

#include "terminal/view/gpu/CustomGlyphRasterizer.h"
#include "terminal/view/gpu/GlyphRasterizer.h"

#include <QHash>
#include <functional>

namespace pictavo::term {

std::size_t GlyphEntryCache::GlyphKeyHash::operator()(const GlyphKey &k) const {
    return ((std::size_t(qHash(k.face)) * 31u + k.glyph) * 31u + std::hash<double>()(k.scale)) *
               31u +
           std::hash<double>()(k.stretchX);
}

std::size_t GlyphEntryCache::CustomKeyHash::operator()(const CustomGlyphKey &k) const {
    std::size_t h = k.codePoint;
    for (const int part :
         {k.cellWidthPx, k.cellHeightPx, k.baseThicknessPx, k.scale, int(k.antiAlias)})
        h = h * 1000003u ^ std::hash<int>()(part);
    return h;
}

GlyphEntryCache::GlyphEntryCache(GlyphAtlas &grayscale, GlyphAtlas &color)
    : grayscale_(grayscale), color_(color) {}

std::optional<AtlasRegion> GlyphEntryCache::place(GlyphAtlas &atlas, std::int64_t width,
                                                  std::int64_t height) {
    // Read before the request, because growth shows only as a difference in size afterwards.
    const std::int64_t previousSize = atlas.size();
    const auto region = atlas.ensureRegion(width, height);
    if (atlas.didReset()) {
        // Every region handed out before is gone, in both caches.
        glyphs_.clear();
        customs_.clear();
        invalidated_ = true;
    } else if (atlas.size() != previousSize) {
        invalidated_ = true;
    }
    return region;
}

std::optional<GlyphEntry> GlyphEntryCache::glyph(const QRawFont &font, const QString &faceKey,
                                                 quint32 glyph, double scale, double stretchX) {
    const GlyphKey key{faceKey, glyph, scale, stretchX};
    if (const auto hit = glyphs_.find(key); hit != glyphs_.end())
        return hit->second;
    const auto bitmap = GlyphRasterizer::rasterize(font, glyph, scale, stretchX);
    if (!bitmap)
        return std::nullopt;
    // Chosen from the pixels rather than from the font, so one face can have glyphs in both
    // atlases.
    GlyphAtlas &atlas = bitmap->isColor ? color_ : grayscale_;
    const auto region = place(atlas, bitmap->width, bitmap->height);
    if (!region)
        return std::nullopt;
    atlas.write(*region, bitmap->pixels, bitmap->width, bitmap->height);
    const GlyphEntry entry{*region, QSizeF(double(bitmap->width), double(bitmap->height)),
                           bitmap->bearing, bitmap->isColor,
                           bitmap->isColor ? GlyphAtlasKind::color : GlyphAtlasKind::grayscale};
    // Stored only after `place`, which may have emptied the map; an entry added earlier would be
    // lost with the old ones.
    glyphs_.emplace(key, entry);
    return entry;
}

std::optional<GlyphEntry> GlyphEntryCache::fittedGlyph(const QRawFont &font, const QString &faceKey,
                                                       quint32 glyph, double scale,
                                                       double glyphScale, double stretchX) {
    // An unscaled glyph shares its entry with direct calls to `glyph`.
    if (glyphScale == 1)
        return this->glyph(font, faceKey, glyph, scale, stretchX);
    QRawFont sized = font;
    sized.setPixelSize(font.pixelSize() * glyphScale);
    return this->glyph(sized, faceKey + QStringLiteral("@%1").arg(glyphScale, 0, 'g', 17), glyph,
                       scale, stretchX);
}

std::optional<CustomGlyphEntry> GlyphEntryCache::custom(const CustomGlyphKey &key) {
    if (const auto hit = customs_.find(key); hit != customs_.end())
        return hit->second;
    const auto bitmap =
        CustomGlyphRasterizer::rasterize(key.codePoint, key.cellWidthPx, key.cellHeightPx,
                                         double(key.scale), key.baseThicknessPx, key.antiAlias);
    if (!bitmap)
        return std::nullopt;
    // A wipe here also empties the font glyph map, as both kinds live in this atlas.
    const auto region = place(grayscale_, bitmap->width, bitmap->height);
    if (!region)
        return std::nullopt;
    grayscale_.write(*region, bitmap->pixels, bitmap->width, bitmap->height);
    const CustomGlyphEntry entry{*region, QSizeF(double(bitmap->width), double(bitmap->height))};
    customs_.emplace(key, entry);
    return entry;
}

} // namespace pictavo::term
