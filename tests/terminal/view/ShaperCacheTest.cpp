#include "terminal/view/draw/ShaperCache.h"

#include <QFont>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// Full, the cache drops its oldest run for a new one and keeps the rest: the 2049th text evicts
// the first, the second stays shaped.
TEST(ShaperCache, AFullCacheDropsItsOldestRunFirst) {
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(14);
    ShaperCache cache;
    ASSERT_EQ(ShaperCache::defaultLimit, 2048u);
    for (std::size_t i = 0; i < ShaperCache::defaultLimit; ++i)
        cache.shape(QString::number(i), font);
    EXPECT_EQ(cache.size(), 2048u);
    cache.shape(QStringLiteral("2048"), font);
    EXPECT_EQ(cache.size(), 2048u);
    const std::uint64_t misses = cache.misses();
    cache.shape(QStringLiteral("1"), font); // still there
    EXPECT_EQ(cache.misses(), misses);
    cache.shape(QStringLiteral("0"), font); // evicted: shaped again
    EXPECT_EQ(cache.misses(), misses + 1);
}

} // namespace

namespace {

// A character no installed font covers is laid out by Qt's box-drawing stand-in, which has no
// family: shaping it must not ask that font for one (it crashed), and its piece is no primary face.
TEST(ShaperCache, ACharacterNoFontCoversIsShapedWithoutAFamily) {
    ShaperCache cache;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(16);
    const auto run = cache.shape(QString::fromUtf8("a\xdd\x8d"
                                                   "b"),
                                 font);
    ASSERT_TRUE(run);
    ASSERT_FALSE(run->pieces.empty());
    bool sawStandIn = false;
    for (const auto &piece : run->pieces)
        if (piece.faceKey.startsWith(QLatin1Char('/'))) {
            sawStandIn = true;
            EXPECT_FALSE(piece.primaryFace);
        }
    EXPECT_TRUE(sawStandIn) << "the uncovered character was expected in a piece of its own";
}

} // namespace
