/*
 * Checks the helpers that lay out picture grids and build their swatches, from the plain list of
 * items to the finished widgets. The list and its row sizes are compared as data, with no widgets
 * involved. The swatches are then pressed, deleted and hovered directly, to see which index
 * reaches each callback and where the delete badge appears. The last test counts how often a
 * screenshot thumbnail is really rendered.
 */
#include "editor/inspector/SwatchBuilders.h"
#include "../EditorTestSupport.h"
#include "canvas/CanvasView.h"
#include "foundation/Localization.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/swatches/FramingSwatchButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Item = SwatchBuilders::PictureItem;

TEST(SwatchBuilders, PictureGridsListTheDesktopTheScreenshotThePicturesAndAdd) {
    // The index says what a picture item stands for: 0 is the desktop, -1 the screenshot, and 1
    // upwards the added pictures. Neither of the first two can be deleted.
    const Item desktop{Item::Kind::picture, 0, false};
    const Item shot{Item::Kind::picture, -1, false};
    const Item add{Item::Kind::add, 0, false};
    struct Case {
        const char *what;
        // The count takes in the desktop's place at 0, so 3 sources give pictures 1 and 2. With 0
        // sources the desktop is listed all the same.
        std::size_t sources;
        bool blank;
        bool deletable;
        std::vector<Item> items;
        // Rows hold up to three items: five items give {3, 2} and four give {3, 1}.
        std::vector<int> rows;
    };
    const std::vector<Case> cases{
        {"two pictures on a screenshot",
         3,
         false,
         true,
         {desktop, shot, {Item::Kind::picture, 1, true}, {Item::Kind::picture, 2, true}, add},
         {3, 2}},
        {"a blank canvas has no screenshot; its first picture is still 1",
         2,
         true,
         true,
         {desktop, {Item::Kind::picture, 1, true}, add},
         {3}},
        {"a grid that offers no deleting",
         2,
         false,
         false,
         {desktop, shot, {Item::Kind::picture, 1, false}, add},
         {3, 1}},
        {"no sources at all", 0, true, true, {desktop, add}, {2}},
    };
    for (const Case &c : cases) {
        const auto items = SwatchBuilders::pictureItems(c.sources, c.blank, c.deletable);
        EXPECT_EQ(items, c.items) << c.what;
        EXPECT_EQ(SwatchBuilders::pictureRows(items.size()), c.rows) << c.what;
    }
}

TEST(SwatchBuilders, SwatchesReportTheirTagsAndTheBadgeItsIndex) {
    std::vector<long long> picked, deleted;
    int adds = 0;
    // The picture is 40 by 20 and the button below still measures 78 by 46, so the button's size
    // doesn't follow the picture's.
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    FramingSwatchButton *swatch =
        SwatchBuilders::frameSwatchButton(image, 2, [&](long long t) { picked.push_back(t); });
    EXPECT_EQ(swatch->size(), QSize(78, 46)); // 77.33 rounded up
    EXPECT_EQ(swatch->tag, 2);
    EXPECT_FALSE(swatch->image().isNull());
    QWidget *wrap =
        SwatchBuilders::deletableSwatch(swatch, 2, [&](long long i) { deleted.push_back(i); });
    auto *hover = dynamic_cast<HoverDeleteView *>(wrap);
    ASSERT_NE(hover, nullptr);
    // The wrapper has become the swatch's parent and owns it from here on.
    EXPECT_EQ(swatch->parentWidget(), wrap);
    EXPECT_EQ(hover->deleteButton()->geometry(), QRect(3, 3, 16, 16));
    EXPECT_EQ(hover->deleteButton()->toolTip(), LE(QStringLiteral("この画像を削除")));
    // The callback receives the swatch's tag, 2, and not the 1 passed to the press.
    swatch->onPress(1);
    hover->deleteButton()->click();
    EXPECT_EQ(picked, std::vector<long long>{2});
    EXPECT_EQ(deleted, std::vector<long long>{2});

    FramingSwatchButton *plus = SwatchBuilders::addImageDashedButton([&] { ++adds; });
    plus->onPress(1);
    EXPECT_EQ(adds, 1);
    // Neither widget has a parent, so both are deleted by hand. The swatch goes with its wrapper
    // and must not be deleted again.
    delete wrap;
    delete plus;
}

// The pointer over a deletable picture or gradient swatch shows its badge inside the swatch's
// window: never as a window of its own at the screen's corner.
TEST(SwatchBuilders, TheHoverBadgeShowsInsideItsSwatch) {
    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    // Both builders share one signature, so a function pointer lets the same steps run on each.
    struct Case {
        const char *name;
        QWidget *(*wrap)(FramingSwatchButton *, long long, std::function<void(long long)>);
    } cases[] = {{"picture", &SwatchBuilders::deletableSwatch},
                 {"gradient", &SwatchBuilders::gradientDeletable}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(200, 100);
        QWidget *wrap = c.wrap(SwatchBuilders::frameSwatchButton(image, 0, [](long long) {}), 0,
                               [](long long) {});
        // Done before the window is shown, so the wrapper appears along with it; a child added to
        // a visible window stays hidden until it is shown itself.
        wrap->setParent(&window);
        wrap->move(40, 20);
        window.show();
        QCoreApplication::processEvents();
        const auto visibleWindows = [] {
            const QWidgetList all = QApplication::topLevelWidgets();
            return std::count_if(all.begin(), all.end(), [](QWidget *w) { return w->isVisible(); });
        };
        // Windows left open by other tests may be counted too, so the check compares with this
        // number instead of expecting exactly one.
        const auto windowsBefore = visibleWindows();
        // The three points are the same spot seen from the wrapper, the window and the screen. The
        // wrapper sits at (40, 20), so (5, 5) in it is (45, 25) in the window.
        QEnterEvent enter(QPointF(5, 5), QPointF(45, 25), QPointF(245, 225));
        QApplication::sendEvent(wrap, &enter);
        QToolButton *badge = dynamic_cast<HoverDeleteView *>(wrap)->deleteButton();
        EXPECT_TRUE(badge->isVisible());
        EXPECT_FALSE(badge->isWindow());
        EXPECT_EQ(badge->window(), &window);
        EXPECT_EQ(visibleWindows(), windowsBefore);
    }
}

TEST(SwatchBuilders, TheScreenshotThumbIsMadeOncePerCanvasCaptureAndSize) {
    auto canvas = test::openCanvas(test::plainCapture(400, 300));
    auto other = test::openCanvas(test::plainCapture(200, 300));
    SwatchBuilders::ScreenshotThumb thumbs;
    const QSizeF size = SwatchBuilders::thumbSize;
    const QImage first = thumbs.screenshotSwatchThumb(*canvas, size);
    EXPECT_FALSE(first.isNull());
    // The same canvas and size again: the kept picture serves, and the count stays at 1.
    thumbs.screenshotSwatchThumb(*canvas, size);
    EXPECT_EQ(thumbs.renders(), 1);
    thumbs.screenshotSwatchThumb(*canvas, QSizeF(40, 40));
    // Only the canvas differs from the call before, as only the size did in that one. Each change
    // costs one render, which makes three.
    thumbs.screenshotSwatchThumb(*other, QSizeF(40, 40));
    EXPECT_EQ(thumbs.renders(), 3);
}

} // namespace
} // namespace pictavo
