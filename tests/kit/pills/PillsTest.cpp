/*
 * Sends clicks, hovers and drags to small controls and checks the colours, visibility and
 * callbacks that follow. Most tests touch only widgets they build themselves. The badge test also
 * relies on state shared by all HoverDeleteViews, and the share test swaps the global drag runner
 * and has to put it back.
 */
#include "kit/controls/KitDrag.h"
#include "kit/pills/DragShareView.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/pills/PanelResizeGrip.h"
#include "kit/pills/PillToggleButton.h"
#include "kit/pills/PulldownPill.h"
#include "kit/theme/EditorTheme.h"

#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(PillsTest, ToggleTintFollowsEnablementBeforeState) {
    QPixmap pm(12, 12);
    pm.fill(Qt::white);
    PillToggleButton t(pm);
    EXPECT_EQ(t.tintColor(), EditorTheme::textDim());
    t.click();
    EXPECT_EQ(t.tintColor(), EditorTheme::accent());
    // The button is still on, so the disabled colours have to win over the accent.
    t.setEnabled(false);
    EXPECT_EQ(t.tintColor(), EditorTheme::disabledText());
    EXPECT_EQ(t.fillColor(), EditorTheme::disabledFill());
}

TEST(PillsTest, PulldownPillTakesClicksOnItsLabelUnlessNearlyTransparent) {
    QWidget window;
    auto *pill = new PulldownPill(QStringLiteral("Font"), &window);
    pill->setGeometry(10, 10, 120, 26);
    window.show();
    // childAt() returns the deepest widget, so getting the pill itself shows that its label lets
    // the mouse through. At an alpha of 0.005 the pill is passed over as well.
    EXPECT_EQ(window.childAt(QPoint(40, 20)), pill);
    pill->setAlpha(0.005);
    EXPECT_EQ(window.childAt(QPoint(40, 20)), nullptr);
    pill->setEnabled(false);
    EXPECT_EQ(pill->labelColor(), EditorTheme::disabledText());
}

TEST(PillsTest, OneDeleteBadgeAtATime) {
    QWidget window;
    auto *first = new HoverDeleteView(&window);
    auto *second = new HoverDeleteView(&window);
    // A button is visible only if its ancestors are, so each is put into its view before the
    // window is shown.
    for (HoverDeleteView *v : {first, second})
        v->deleteButton()->setParent(v);
    window.show();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(first, &enter);
    EXPECT_TRUE(first->deleteButton()->isVisible());
    // The first view gets no leave event; entering the second must be enough to hide its badge.
    QCoreApplication::sendEvent(second, &enter);
    EXPECT_FALSE(first->deleteButton()->isVisible());
    EXPECT_TRUE(second->deleteButton()->isVisible());
    // Compared with the count just before, so other live views do not matter.
    const int live = HoverDeleteView::liveCount();
    delete first;
    EXPECT_EQ(HoverDeleteView::liveCount(), live - 1);
    HoverDeleteView::hideAll();
    EXPECT_FALSE(second->deleteButton()->isVisible());
}

TEST(PillsTest, ShareHandleDragsTheFileBeyondFivePoints) {
    DragShareView handle;
    handle.resize(40, 30);
    handle.imageProvider = [] {
        return DragShareView::Item{QImage(4000, 1000, QImage::Format_ARGB32),
                                   QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))};
    };
    std::vector<QList<QUrl>> urls;
    std::vector<QSize> previews;
    auto previous = KitDrag::setRunner([&](QDrag *d) {
        urls.push_back(d->mimeData()->urls());
        previews.push_back(d->pixmap().size());
        return Qt::CopyAction;
    });
    handle.show();
    QTest::mousePress(&handle, Qt::LeftButton, {}, QPoint(10, 10));
    // 3 across and 4 down is a distance of exactly 5, not yet a drag; the next move is 6 away from
    // the press.
    QTest::mouseMove(&handle, QPoint(13, 14));
    EXPECT_TRUE(urls.empty()) << "5 points is still a press";
    QTest::mouseMove(&handle, QPoint(16, 10));
    KitDrag::setRunner(previous);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    // The preview keeps the proportions: 4000 by 1000 scaled by 0.06 is 240 by 60.
    EXPECT_EQ(previews[0], QSize(240, 60));
}

TEST(PillsTest, GripReportsDeltasThatSum) {
    PanelResizeGrip grip;
    grip.resize(6, 100);
    grip.show();
    double total = 0;
    int reports = 0;
    grip.onDrag = [&](double dx) {
        total += dx;
        ++reports;
    };
    QTest::mousePress(&grip, Qt::LeftButton, {}, QPoint(2, 50));
    QTest::mouseMove(&grip, QPoint(6, 50));
    QTest::mouseMove(&grip, QPoint(12, 50));
    QTest::mouseRelease(&grip, Qt::LeftButton, {}, QPoint(12, 50));
    EXPECT_EQ(reports, 2);
    // The pointer goes from 2 to 12 in two moves. Steps add up to 10, whereas distances from the
    // press point would give 4 + 10 = 14. The release adds no report.
    EXPECT_DOUBLE_EQ(total, 10);
}
