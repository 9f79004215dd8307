#include "terminal/view/gpu/RowDrawCache.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

RowDrawData marked(float x) {
    RowDrawData data;
    data.backgroundCells.push_back(ColorCell{{x, 0}, {1, 1}, {1, 1, 1, 1}});
    return data;
}

// A row is served only for the key it was built from; any change of the signature (scroll,
// resize, font, scale, colours, graphics) drops every row; a shorter screen drops the rows below.
TEST(RowDrawCache, RowsServeTheirKeyUntilTheSignatureChanges) {
    RowDrawCache cache;
    RowCacheSignature signature;
    signature.rows = 40;
    EXPECT_TRUE(cache.setSignature(signature));
    for (std::int64_t r = 0; r < 40; ++r)
        cache.store(r, RenderRowKey{1, std::uint64_t(r), 1, 1}, marked(float(r)));
    EXPECT_FALSE(cache.setSignature(signature));
    ASSERT_NE(cache.find(7, {1, 7, 1, 1}), nullptr);
    EXPECT_EQ(cache.find(7, {1, 7, 1, 1})->data.backgroundCells[0].position[0], 7);
    EXPECT_EQ(cache.find(7, {1, 7, 2, 1}), nullptr); // the line changed
    EXPECT_EQ(cache.find(8, {1, 7, 1, 1}), nullptr); // another row's key

    cache.dropFrom(30);
    EXPECT_EQ(cache.size(), 30u);
    EXPECT_EQ(cache.find(35, {1, 35, 1, 1}), nullptr);
    EXPECT_NE(cache.find(29, {1, 29, 1, 1}), nullptr);

    const auto changes = std::vector<std::function<void(RowCacheSignature &)>>{
        [](auto &s) { s.yDisp += 1; },
        [](auto &s) { s.scale = 2; },
        [](auto &s) { s.cols = 81; },
        [](auto &s) { s.fontKey = "other"; },
        [](auto &s) { s.nativeBackground = Qt::red; },
        [](auto &s) { s.kittyNextImageId = 9; },
        [](auto &s) { s.alternate = true; },
        [](auto &s) {
            s.selection = SelectionSnapshot{true, {0, 1}, {4, 2}, 80};
        },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        cache.store(0, {1, 0, 1, 1}, marked(0));
        RowCacheSignature changed = signature;
        changes[i](changed);
        EXPECT_TRUE(cache.setSignature(changed)) << i;
        EXPECT_TRUE(cache.empty()) << i;
        cache.setSignature(signature);
    }
}

} // namespace
