// Folding sections: the body's height limit during an animation and the content-driven height
// after it, the repair after an interrupted animation, and the header's single toggle.
#include "kit/accordion/AccordionBody.h"
#include "kit/accordion/AccordionChevron.h"
#include "kit/accordion/AccordionHeaderView.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// A window holding a body around a content of adjustable height.
struct Section {
    // The window is declared first because the column is built on it. Adding the body to the
    // column makes the window its parent, so the window frees it at the end of the test.
    QWidget window;
    QVBoxLayout *column = new QVBoxLayout(&window);
    QWidget *content = new QWidget;
    AccordionBody *body;
    explicit Section(int contentHeight) {
        content->setFixedHeight(contentHeight);
        // The last three arguments add 16 to the content's height, so a content of 100 gives a
        // body of 116 and one of 150 gives 166.
        body = new AccordionBody(content, 244, 12, 0, 4);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(body);
        // The stretch takes up the rest of the 400 high window, so the body is not pulled taller
        // than it asks to be.
        column->addStretch(1);
        window.resize(260, 400);
        window.show();
        settle();
    }
    // Delivers the queued layout requests and then forces the layout, so heights can be read at
    // once. It runs no timers, so a running animation does not advance here; the tests wait for
    // that with qWaitFor.
    void settle() {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
        window.layout()->activate();
    }
};

} // namespace

TEST(AccordionBody, ImmediateCollapseAndExpand) {
    Section s(100);
    EXPECT_EQ(s.body->height(), 116);
    s.body->setExpanded(false, false);
    s.settle();
    EXPECT_EQ(s.body->height(), 0);
    EXPECT_EQ(s.content->height(), 100) << "the content stays in place, clipped";
    s.body->setExpanded(true, false);
    s.settle();
    EXPECT_EQ(s.body->height(), 116);
    EXPECT_FALSE(s.body->heightLimited());
}

TEST(AccordionBody, AnimatedExpandEndsContentDriven) {
    Section s(100);
    s.body->setExpanded(false, false);
    s.settle();
    s.body->setExpanded(true, true);
    // The limit is in force as soon as setExpanded returns, before the first animation step has
    // run.
    EXPECT_TRUE(s.body->heightLimited());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.body->animating(); }, 2000));
    s.settle();
    EXPECT_FALSE(s.body->heightLimited()) << "the content governs again";
    EXPECT_EQ(s.body->height(), 116);
    s.content->setFixedHeight(150);
    s.settle();
    EXPECT_EQ(s.body->height(), 166) << "a later content change resizes the body";
    // Asking for the current state does nothing at all.
    s.body->setExpanded(true, true);
    EXPECT_FALSE(s.body->animating());
}

// A collapsed body keeps its limit when the animation is over, unlike an expanded one. That is why
// the content growing from 80 to 120 leaves it at 0.
TEST(AccordionBody, AnimatedCollapseHoldsZero) {
    Section s(80);
    s.body->setExpanded(false, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.body->animating(); }, 2000));
    s.settle();
    EXPECT_EQ(s.body->height(), 0);
    EXPECT_TRUE(s.body->heightLimited());
    s.content->setFixedHeight(120);
    s.settle();
    EXPECT_EQ(s.body->height(), 0) << "collapsed bodies ignore their content";
}

TEST(AccordionBody, RepairsAnInterruptedAnimation) {
    Section s(100);
    s.body->setExpanded(false, false);
    s.settle();
    s.body->setExpanded(true, true);
    s.window.hide(); // taken off screen mid-animation
    // The animation still finishes while the window is hidden, but the limit is not lifted then.
    // Showing the window again lifts it, and without that the body would stay deaf to its content.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.body->animating(); }, 2000));
    EXPECT_TRUE(s.body->heightLimited()) << "an off-screen body keeps the limit";
    s.window.show();
    s.settle();
    EXPECT_FALSE(s.body->heightLimited());
    EXPECT_EQ(s.body->height(), 116);
}

TEST(AccordionHeaderView, ClickTogglesOnce) {
    AccordionHeaderView header(QStringLiteral("プリセット"), 268, 12);
    header.show();
    int toggles = 0;
    header.onToggle = [&] { ++toggles; };
    // The event goes through the window, so whatever lies under the point is hit.
    struct Case {
        const char *what;
        QPoint at;
    };
    // The first two points follow the layout, while the third is fixed at x 200 inside the 268
    // wide header.
    const Case cases[] = {{"on the title", header.titleLabel()->geometry().center()},
                          {"on the chevron", header.chevron()->geometry().center()},
                          {"on the empty middle", QPoint(200, 10)}};
    for (const Case &c : cases) {
        const int before = toggles;
        QTest::mouseClick(&header, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(toggles, before + 1) << c.what;
    }
    EXPECT_FALSE(header.isOpen()) << "the owner keeps the open state";
    // The count stays at 3, one for each case above.
    header.setEnabled(false);
    QTest::mouseClick(&header, Qt::LeftButton, {}, QPoint(200, 10));
    EXPECT_EQ(toggles, 3) << "a disabled header ignores clicks";
    // 200 wide characters cannot fit, so the summary is cut to at most 42% of the header,
    // int(112.56) = 112, and ends in an ellipsis.
    header.setSummary(QString(200, u'あ'));
    EXPECT_LE(header.summaryLabel()->width(), int(0.42 * 268));
    EXPECT_TRUE(header.summaryLabel()->text().endsWith(QChar(0x2026)));
}

TEST(AccordionChevron, TurnsWithoutAnimationWhenAsked) {
    AccordionChevron c;
    c.setOpen(true, false);
    EXPECT_EQ(c.rotation(), 90);
    c.setOpen(false, false);
    EXPECT_EQ(c.rotation(), 0);
}
