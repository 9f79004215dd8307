/*
 * Checks how a glyph is shifted and scaled to fit its slot of one or more cells, and when that
 * result is cached. The fixture passes each geometry through a callback that counts its calls, so
 * a test can tell a fresh measurement from a cache hit.
 */
#include "terminal/view/GlyphSlotFitter.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// Cells of 10 × 20 points whose baseline sits 4 points above the bottom.
class GlyphSlotFitterTest : public ::testing::Test {
protected:
    void SetUp() override { fitter.setCell(QSizeF(10, 20), 3.4); }

    GlyphSlotFit fit(std::uint16_t glyph, std::int64_t width, GlyphGeometry geometry,
                     bool primary = false) {
        ++measured;
        return fitter.fit(GlyphFitKey{"Fallback", glyph, width}, primary, [geometry, this] {
            ++asked;
            return geometry;
        });
    }

    GlyphSlotFitter fitter;
    int measured = 0;
    int asked = 0;
};

} // namespace

TEST_F(GlyphSlotFitterTest, PlacesGlyphsInTheirSlots) {
    struct Case {
        const char *name;
        std::int64_t width;
        GlyphGeometry geometry;
        GlyphSlotFit expected;
    };
    // Worked through for "tall": 20 / 40 gives scale 0.5, the advance shrinks to 4, so dx is (10 -
    // 4) / 2 = 3. The box's middle is 16 above the baseline, 8 once scaled, and the cell's middle
    // is 6 above it, so dy is -2.
    const Case cases[] = {
        // A double-width glyph whose advance fits two cells is centred, unscaled.
        {"wide fits", 2, {16, QRectF(1, -4, 14, 18)}, {2, 0, 1}},
        // Twice the cell height: half size, its box centred on the cell's middle.
        {"tall", 1, {8, QRectF(0, -4, 8, 40)}, {3, 10 - 4 - 0.5 * (-4 + 20), 0.5}},
        // Would need 0.02: drawn at the floor of 0.1.
        {"huge", 1, {500, QRectF(0, 0, 500, 20)}, {(10 - 50) * 0.5, 10 - 4 - 0.1 * 10, 0.1}},
        {"no advance", 2, {0, QRectF(0, 0, 30, 30)}, {0, 0, 1}},
        {"empty box", 1, {30, QRectF(0, 0, 0, 0)}, {-10, 0, 1}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The index serves as the glyph, giving each case its own key; a shared key could return
        // an earlier case's fit.
        const GlyphSlotFit got = fit(std::uint16_t(i), cases[i].width, cases[i].geometry);
        EXPECT_DOUBLE_EQ(got.dx, cases[i].expected.dx);
        EXPECT_DOUBLE_EQ(got.dy, cases[i].expected.dy);
        EXPECT_DOUBLE_EQ(got.scale, cases[i].expected.scale);
    }
}

TEST_F(GlyphSlotFitterTest, PrimaryFaceInOneCellIsNeverMeasuredAndHitsAreCached) {
    EXPECT_EQ(fit(1, 1, {8, QRectF(0, 0, 80, 80)}, true), GlyphSlotFit{});
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(fitter.cachedCount(), 0u);

    const GlyphSlotFit first = fit(2, 1, {8, QRectF(0, 0, 8, 40)});
    // Same key with another geometry: a second measurement would change the fit.
    const GlyphSlotFit again = fit(2, 1, {1, QRectF(0, 0, 1, 1)});
    EXPECT_EQ(first, again);
    EXPECT_EQ(asked, 1);

    // No cell size has been set here, so the fit stays the default despite the advance of 50.
    GlyphSlotFitter unmeasured;
    EXPECT_EQ(unmeasured.fit({"Fallback", 3, 2}, false,
                             [] {
                                 return GlyphGeometry{50, {}};
                             }),
              GlyphSlotFit{});
}

TEST_F(GlyphSlotFitterTest, CacheIsEmptiedOnceItGrowsPastItsBound) {
    for (std::size_t g = 0; g <= GlyphSlotFitter::cacheLimit; ++g)
        fit(std::uint16_t(g), 2, {12, QRectF(0, 0, 12, 12)});
    EXPECT_EQ(fitter.cachedCount(), GlyphSlotFitter::cacheLimit + 1);
    // This must be a glyph the loop has not used, since a hit would add nothing. The full cache is
    // emptied before the new fit is stored, which leaves one entry.
    fit(60000, 2, {12, QRectF(0, 0, 12, 12)});
    EXPECT_EQ(fitter.cachedCount(), 1u);
}
