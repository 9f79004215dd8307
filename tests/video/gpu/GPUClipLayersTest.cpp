// The widgets of GPU clip playback stacked into a canvas: hosts and overlays in annotation
// order under the canvas's own children, overlays that pass the mouse through and draw their
// slice through the canvas's segment pass.
#include "video/gpu/GPUClipLayers.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

GPUClipSync::Clip clip(int index) {
    return {index, "/m.mp4", 0, 1, 0, 1, 1};
}

} // namespace

TEST(GPUClipLayers, StackedBottomToTopUnderTheCanvasChildren) {
    QWidget canvas;
    auto *existing = new QWidget(&canvas);
    QWidget host2, host5;
    std::vector<std::tuple<int, int, bool>> painted;
    GPUClipLayers layers(&canvas, {clip(5), clip(2)}, {{2, &host2}, {5, &host5}},
                         [&](QPainter &, int from, int to, bool isTop, const QRect &) {
                             painted.emplace_back(from, to, isTop);
                         });
    std::vector<QWidget *> order; // bottom to top
    for (QObject *o : canvas.children())
        if (auto *w = qobject_cast<QWidget *>(o))
            order.push_back(w);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0], &host2);
    EXPECT_EQ(order[2], &host5);
    EXPECT_EQ(order[4], existing);
    auto *gap = dynamic_cast<GPUFrontOverlayView *>(order[1]);
    auto *top = dynamic_cast<GPUFrontOverlayView *>(order[3]);
    ASSERT_TRUE(gap && top);
    EXPECT_EQ(std::tuple(gap->from(), gap->to(), gap->isTop()), std::tuple(3, 5, false));
    EXPECT_EQ(std::tuple(top->from(), top->isTop()), std::tuple(6, true));
    EXPECT_EQ(layers.overlays().front(), top); // the top one first
    EXPECT_TRUE(top->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (QWidget *w : order)
        if (w != existing) {
            EXPECT_TRUE(w->isHidden());
        }

    layers.show([](int index) { return index == 5; });
    EXPECT_FALSE(gap->isHidden());
    EXPECT_TRUE(host2.isHidden());
    EXPECT_FALSE(host5.isHidden());
    gap->resize(10, 10);
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    gap->render(&image);
    ASSERT_FALSE(painted.empty());
    EXPECT_EQ(painted.back(), std::tuple(3, 5, false));

    host2.setParent(nullptr);
    host5.setParent(nullptr);
    layers.teardown();
    EXPECT_EQ(canvas.children(), QObjectList{existing});
}
