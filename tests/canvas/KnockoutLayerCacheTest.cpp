// The kept knockout group layers: found by every part of their key, dropped by a pass that
// did not use them, held within their pixel budget, and the groups a pass asked for known to
// the next one.
#include "canvas/render/KnockoutLayerCache.h"

#include "document/Annotation.h"

#include <QColor>
#include <gtest/gtest.h>
#include <memory>

using namespace pictavo;

namespace {

QImage knockoutLayer(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 120, 60));
    return image;
}

std::vector<SharedAnnotations::Entry> knockoutMembers() {
    return {std::make_shared<const Annotation>(Tool::rect, QPointF(0, 0), QPointF(40, 30),
                                               Color::rgba(1, 0, 0)),
            std::make_shared<const Annotation>(Tool::ellipse, QPointF(5, 5), QPointF(20, 20),
                                               Color::rgba(0, 0, 0))};
}

} // namespace

TEST(KnockoutLayerCache, AKeptLayerIsFoundByItsWholeKeyOnly) {
    KnockoutLayerCache cache;
    KnockoutLayerCache::Key key{knockoutMembers(), QTransform::fromScale(2, 2), QRect(4, 6, 80, 60),
                                int(QPainter::Antialiasing)};
    ASSERT_TRUE(cache.keep(key, knockoutLayer({80, 60})));
    ASSERT_FALSE(cache.find(key).isNull());
    struct Case {
        const char *name;
        std::function<void(KnockoutLayerCache::Key &)> change;
    };
    const Case cases[] = {
        {"a member written (a new entry of the same value)",
         [](KnockoutLayerCache::Key &k) {
             k.members[1] = std::make_shared<const Annotation>(*k.members[1]);
         }},
        {"a member fewer", [](KnockoutLayerCache::Key &k) { k.members.pop_back(); }},
        {"another mapping", [](KnockoutLayerCache::Key &k) { k.toDevice.translate(0.5, 0); }},
        {"other pixels", [](KnockoutLayerCache::Key &k) { k.area.translate(1, 0); }},
        {"other hints", [](KnockoutLayerCache::Key &k) { k.hints = 0; }},
    };
    for (const Case &c : cases) {
        KnockoutLayerCache::Key other = key;
        c.change(other);
        EXPECT_TRUE(cache.find(other).isNull()) << c.name;
    }
}

TEST(KnockoutLayerCache, APassDropsTheLayersItDidNotUse) {
    KnockoutLayerCache cache;
    const auto members = knockoutMembers();
    const KnockoutLayerCache::Key a{{members[0]}, QTransform(), QRect(0, 0, 10, 10), 0};
    const KnockoutLayerCache::Key b{{members[1]}, QTransform(), QRect(0, 0, 10, 10), 0};
    ASSERT_TRUE(cache.keep(a, knockoutLayer({10, 10})));
    ASSERT_TRUE(cache.keep(b, knockoutLayer({10, 10})));
    cache.endPass(); // both made in this pass
    EXPECT_FALSE(cache.find(a).isNull());
    cache.endPass(); // b unused
    EXPECT_FALSE(cache.find(a).isNull());
    EXPECT_TRUE(cache.find(b).isNull());
    cache.clear();
    EXPECT_TRUE(cache.find(a).isNull());
    EXPECT_EQ(cache.made(), 2);
}

TEST(KnockoutLayerCache, LayersStayWithinTheirPixelBudget) {
    KnockoutLayerCache cache;
    const auto members = knockoutMembers();
    const QSize big(4000, 2000); // 8 M pixels: three fit, a fourth does not
    // Never written: their pages are never touched.
    const auto bigLayer = [&] { return QImage(big, QImage::Format_ARGB32_Premultiplied); };
    std::vector<KnockoutLayerCache::Key> keys;
    for (int i = 0; i < 4; ++i)
        keys.push_back({{members[0]}, QTransform(), QRect(QPoint(i, 0), big), 0});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(cache.keep(keys[i], bigLayer())) << i;
    EXPECT_FALSE(cache.keep(keys[3], bigLayer()));
    EXPECT_TRUE(cache.find(keys[3]).isNull());
    // Once a pass drops the ones it left unused, there is room again.
    cache.endPass();
    cache.find(keys[0]);
    cache.endPass();
    EXPECT_TRUE(cache.keep(keys[3], bigLayer()));
    EXPECT_EQ(cache.size(), 2u);
}

// A group asked for by one pass is known to the next one only: one written on every step of a
// drag is never asked for twice, so its layer is not worth keeping.
TEST(KnockoutLayerCache, APassKnowsTheGroupsThePassBeforeAskedFor) {
    KnockoutLayerCache cache;
    const auto members = knockoutMembers();
    const KnockoutLayerCache::Key steady{{members[0], members[1]}, QTransform(),
                                         QRect(0, 0, 10, 10), 0};
    KnockoutLayerCache::Key written = steady;
    written.members[0] = std::make_shared<const Annotation>(*members[0]);
    EXPECT_TRUE(cache.find(steady).isNull());
    EXPECT_FALSE(cache.askedLastPass(steady)) << "asked for in this pass only";
    cache.find(steady); // another band of the same pass
    cache.endPass();
    EXPECT_TRUE(cache.askedLastPass(steady));
    EXPECT_FALSE(cache.askedLastPass(written)) << "the same group with a member written";
    cache.find(written);
    cache.endPass(); // the steady group not asked for
    EXPECT_FALSE(cache.askedLastPass(steady));
    EXPECT_TRUE(cache.askedLastPass(written));
    cache.clear();
    EXPECT_FALSE(cache.askedLastPass(written)) << "cleared";
}
