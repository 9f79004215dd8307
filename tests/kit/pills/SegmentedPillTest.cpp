// The segmented pill: its geometry, what clicks, keys and accessibility presses choose, and what
// it reports to accessibility clients.
#include "kit/pills/SegmentedPill.h"
#include "kit/theme/EditorTheme.h"

#include <QAccessible>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

struct PillFixture {
    QWidget window;
    DSSegmentedPill *pill = new DSSegmentedPill(&window);
    std::vector<int> reported;

    explicit PillFixture(const QStringList &labels, int width = 208) {
        pill->setLabels(labels);
        pill->setGeometry(0, 0, width, 34);
        pill->onChange = [this](int i) { reported.push_back(i); };
        window.resize(width, 34);
    }
};

TEST(SegmentedPill, GeometryClicksAndTooltip) {
    PillFixture f({QStringLiteral("ローカル"), QStringLiteral("クラウド")});
    EXPECT_EQ(f.pill->toolTip(), QStringLiteral("ローカル / クラウド"));
    EXPECT_DOUBLE_EQ(f.pill->segmentWidth(), 100);
    EXPECT_EQ(f.pill->segmentRect(1), QRectF(104, 4, 100, 26));
    EXPECT_TRUE(f.pill->focusPolicy() & Qt::TabFocus);
    // x → segment chosen; the edges clamp, and choosing the chosen segment still reports.
    const std::vector<std::pair<int, int>> clicks = {{1, 0}, {3, 0}, {103, 0}, {105, 1},
                                                     {207, 1}, {60, 0}, {60, 0}};
    for (const auto &[x, expected] : clicks) {
        f.reported.clear();
        QTest::mouseClick(f.pill, Qt::LeftButton, {}, QPoint(x, 17));
        EXPECT_EQ(f.pill->selected(), expected) << "x=" << x;
        EXPECT_EQ(f.reported, std::vector<int>{expected}) << "x=" << x;
    }
    // Assignments never report.
    f.reported.clear();
    f.pill->setSelected(1);
    f.pill->setLabels({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_TRUE(f.reported.empty());
}

TEST(SegmentedPill, KeysMoveStopAtTheEndsAndModifiersPassOn) {
    struct Case {
        int start;
        int key;
        Qt::KeyboardModifiers mods;
        int selectedAfter;
        std::vector<int> reported;
    };
    const std::vector<Case> cases = {
        {0, Qt::Key_Right, {}, 1, {1}},
        {0, Qt::Key_Down, {}, 1, {1}},
        {2, Qt::Key_Right, {}, 2, {2}}, // the end: no wrap, still reported
        {1, Qt::Key_Left, {}, 0, {0}},
        {0, Qt::Key_Up, {}, 0, {0}},
        {0, Qt::Key_Right, Qt::ShiftModifier, 1, {1}},
        {0, Qt::Key_Right, Qt::ControlModifier, 0, {}},
        {0, Qt::Key_Right, Qt::AltModifier, 0, {}},
        {0, Qt::Key_Right, Qt::MetaModifier, 0, {}},
        {1, Qt::Key_Return, {}, 1, {1}},
        {1, Qt::Key_Enter, {}, 1, {1}},
        {1, Qt::Key_Space, {}, 1, {1}},
        {1, Qt::Key_A, {}, 1, {}},
        {7, Qt::Key_Right, {}, 2, {2}},  // beyond the last: the next right sets the last
        {-3, Qt::Key_Left, {}, 0, {0}},  // negative: a left sets the first
    };
    for (const Case &c : cases) {
        PillFixture f({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        f.pill->setSelected(c.start);
        QKeyEvent press(QEvent::KeyPress, c.key, c.mods);
        press.ignore();
        QCoreApplication::sendEvent(f.pill, &press);
        EXPECT_EQ(f.pill->selected(), c.selectedAfter) << "key " << c.key << " from " << c.start;
        EXPECT_EQ(f.reported, c.reported) << "key " << c.key << " from " << c.start;
        // A key the pill does not take goes on to its parent.
        EXPECT_EQ(press.isAccepted(), !c.reported.empty()) << "key " << c.key;
    }
}

TEST(SegmentedPill, WithoutLabelsOnlyTheTrack) {
    PillFixture f({});
    EXPECT_EQ(f.pill->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(f.pill, Qt::LeftButton, {}, QPoint(50, 17));
    QTest::keyClick(f.pill, Qt::Key_Right);
    EXPECT_TRUE(f.reported.empty());
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(f.pill);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->childCount(), 0);
    // Only the track's colour shows in the middle: no highlight.
    QImage img(f.pill->size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    f.pill->render(&img);
    EXPECT_EQ(img.pixelColor(104, 17), EditorTheme::storageTrack());
}

TEST(SegmentedPill, TheHighlightClampsButNoTitleTakesTheSelectedLook) {
    PillFixture f({QStringLiteral("a"), QStringLiteral("b")});
    const auto render = [&] {
        QImage img(f.pill->size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        f.pill->render(&img);
        return img;
    };
    // The highlight's fill at the left edge of each segment, away from the titles.
    const auto highlighted = [](const QImage &img, int x) {
        return img.pixelColor(x, 10) == EditorTheme::storageSelected();
    };
    const auto brightest = [](const QImage &img, int x0, int x1) {
        int best = 0;
        for (int y = 4; y < 30; ++y)
            for (int x = x0; x < x1; ++x)
                best = std::max(best, img.pixelColor(x, y).green());
        return best;
    };
    f.pill->setSelected(1);
    QImage img = render();
    EXPECT_TRUE(highlighted(img, 110));
    EXPECT_FALSE(highlighted(img, 10));
    EXPECT_GT(brightest(img, 104, 204), 200); // the selected title is near white
    f.pill->setSelected(5);
    img = render();
    EXPECT_TRUE(highlighted(img, 110));
    EXPECT_LT(brightest(img, 104, 204), 160); // the dim title colour only
    f.pill->setSelected(-1);
    img = render();
    EXPECT_TRUE(highlighted(img, 10));
    EXPECT_LT(brightest(img, 4, 104), 160);
}

TEST(SegmentedPill, AccessibilityIsARadioGroupOfLiveSegments) {
    PillFixture f({QStringLiteral("ローカル"), QStringLiteral("クラウド")});
    f.window.show();
    QAccessibleInterface *group = QAccessible::queryAccessibleInterface(f.pill);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->childCount(), 2);
    QAccessibleInterface *second = group->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->role(), QAccessible::RadioButton);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("クラウド"));
    EXPECT_EQ(second->parent(), group);
    EXPECT_EQ(group->indexOfChild(second), 1);
    EXPECT_FALSE(second->state().checked);
    EXPECT_TRUE(group->child(0)->state().checked);
    // The frame is the segment's on screen.
    EXPECT_EQ(second->rect().topLeft(), f.pill->mapToGlobal(QPoint(104, 4)));

    // A press chooses and reports; the state follows at the next read.
    auto *action = second->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(f.pill->selected(), 1);
    EXPECT_EQ(f.reported, std::vector<int>{1});
    EXPECT_TRUE(second->state().checked);

    // Hidden, or with a hidden ancestor, a press answers false and changes nothing.
    f.pill->hide();
    EXPECT_FALSE(f.pill->pressSegment(0));
    EXPECT_EQ(f.pill->selected(), 1);
    f.pill->show();
    EXPECT_TRUE(f.pill->pressSegment(0));
    EXPECT_EQ(f.reported, (std::vector<int>{1, 0}));

    QWidget outer;
    auto *middle = new QWidget(&outer);
    auto *inner = new DSSegmentedPill(middle);
    inner->setLabels({QStringLiteral("a"), QStringLiteral("b")});
    outer.show();
    middle->hide();
    EXPECT_FALSE(inner->pressSegment(1));
    EXPECT_EQ(inner->selected(), 0);
    middle->show();
    EXPECT_TRUE(inner->pressSegment(1));
    EXPECT_EQ(inner->selected(), 1);
}

} // namespace
