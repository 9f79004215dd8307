// The floating scroll bar of the inspector and the sidebar: its slot takes the colour of the
// panel it floats over, its knob is the only thing that stands out.
#include "kit/hosting/BlendScroller.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The bar drawn over a parent painted in `under`: what a grab of the bar shows.
QImage drawnOver(BlendScroller &bar, QColor under) {
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(under);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(BlendScroller, SlotTakesItsColourAndOnlyTheKnobStandsOut) {
    const QColor panel(33, 35, 40);
    const QColor under(200, 30, 30); // rows scrolled under the bar
    struct Case {
        const char *name;
        QColor slot;
        QColor slotShows;
    } cases[] = {
        {"panel slot", panel, panel},
        {"no slot colour", Qt::transparent, under},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BlendScroller bar(Qt::Vertical);
        bar.slotColor = c.slot;
        bar.resize(10, 200);
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.setValue(0);
        const QRect knob = bar.knobRect();
        ASSERT_FALSE(knob.isEmpty());
        const QImage image = drawnOver(bar, under);
        // Below the knob: the slot.
        const QPoint slotPoint(5, std::min(knob.bottom() + 20, 195));
        ASSERT_FALSE(knob.contains(slotPoint));
        EXPECT_EQ(image.pixelColor(slotPoint), c.slotShows);
        // The knob's middle: lighter than what is under it.
        const QColor knobColour = image.pixelColor(knob.center());
        EXPECT_GT(knobColour.lightness(), c.slotShows.lightness());
    }
}

TEST(BlendScroller, NothingToScrollShowsNoKnob) {
    BlendScroller bar(Qt::Horizontal);
    bar.slotColor = QColor(20, 20, 20);
    bar.resize(200, 10);
    bar.setRange(0, 0);
    EXPECT_TRUE(bar.knobRect().isEmpty());
    const QImage image = drawnOver(bar, Qt::red);
    for (int x : {2, 100, 197})
        EXPECT_EQ(image.pixelColor(x, 5), QColor(20, 20, 20)) << x;
}
