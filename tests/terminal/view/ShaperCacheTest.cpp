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
