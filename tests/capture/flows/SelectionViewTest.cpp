// The overlay's drawing on the offscreen screen, driven with mouse events and grabbed for a look:
// the crosshair before a drag, and a drag near the bottom whose label stays above the edge.
#include "capture/flows/SelectionView.h"
#include "LookGrab.h"
#include "capture/flows/OverlayWindow.h"
#include "capture/flows/SelectionSession.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(SelectionView, DragNearTheBottomKeepsItsLabelAboveTheEdgeAndEndsClipped) {
    std::optional<SelectionSession::Outcome> outcome;
    SelectionSession session(SelectionSession::Mode::area, std::nullopt,
                             [&](const SelectionSession::Outcome &o) { outcome = o; });
    ASSERT_FALSE(session.overlays().empty());
    OverlayWindow *overlay = session.overlays().front();
    SelectionView *view = overlay->view();
    const QSize size = view->size();
    ASSERT_GT(size.height(), 200);
    // The overlay reaches 2 points past its screen on every side.
    const QRect screen = QGuiApplication::screens().front()->geometry();
    EXPECT_EQ(overlay->geometry(), screen.adjusted(-2, -2, 2, 2));
    const auto local = [&](int x, int y) {
        return view->mapFromGlobal(screen.topLeft() + QPoint(x, y));
    };

    view->pointerMoved(QPointF(120, 90));
    test::saveLookGrab(view->grab(), QStringLiteral("SelectionView"),
                       QStringLiteral("capture-flows-overlay-crosshair"));

    QTest::mousePress(view, Qt::LeftButton, {}, local(100, screen.height() - 120));
    view->pointerMoved(QPointF(local(300, screen.height() - 10)));
    ASSERT_TRUE(view->labelRect().has_value());
    EXPECT_DOUBLE_EQ(view->labelRect()->bottom(), size.height() - 4.0);
    EXPECT_DOUBLE_EQ(view->labelRect()->left(), local(308, 0).x());
    test::saveLookGrab(view->grab(), QStringLiteral("SelectionView"),
                       QStringLiteral("capture-flows-overlay-bottom"));

    // Released past the screen's bottom edge: the area stops at the edge.
    QTest::mouseRelease(view, Qt::LeftButton, {}, local(300, screen.height() + 50));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->kind, SelectionSession::Outcome::Kind::area);
    EXPECT_EQ(outcome->rect.size(), QSizeF(200, 120));
    EXPECT_TRUE(session.finished());
}
