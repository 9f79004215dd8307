// The sample inspector (presets, two main groups, six chips, two pins) on screen: the panel's
// parts stack in order without overlapping, inside the panel's width. Set PICTAVO_GRAB_DIR to a
// folder to keep the grab as a PNG.
#include "LookGrab.h"
#include "SamplePanel.h"

#include "kit/inspector/IV2Card.h"
#include "kit/inspector/IV2ChipGrid.h"
#include "kit/inspector/IV2EditorCard.h"
#include "kit/inspector/IV2StackLayout.h"
#include "platform/Defaults.h"

#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(IV2SamplePanelTest, LaysOutAndGrabs) {
    Defaults::standard().remove(IV2PinStore::pinsKey);
    Defaults::standard().remove(IV2PinStore::expansionKey);
    test::SamplePanel panel;
    IV2PanelBuilder &b = panel.builder();
    b.rebuild(panel.layout(), "global");
    b.togglePin("shadow");
    b.togglePin("rotate");
    b.togglePresets();
    b.selectChip("radius");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Inspector"));
    window.setAutoFillBackground(true);
    window.setPalette(panel.container()->palette());
    auto *scroll = new QScrollArea(&window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(panel.container());
    scroll->setWidgetResizable(false);
    scroll->setGeometry(14, 14, 268 + 2, 1400);
    scroll->setPalette(panel.container()->palette());
    window.resize(296, 1428);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::sendPostedEvents();
    panel.container()->adjustSize();
    QTest::qWait(50);

    EXPECT_EQ(b.chipGrid()->rowSizes(), (std::vector<int>{3, 3}));
    EXPECT_EQ(b.pinnedCards().size(), 2u);
    // Every shown part lies inside the panel width, below the one before it.
    int bottom = -1;
    for (QWidget *w : b.stack()->arrangedWidgets()) {
        if (!w->isVisible())
            continue;
        const QRect g = w->geometry();
        EXPECT_GE(g.top(), bottom) << "overlap at " << g.top();
        EXPECT_LE(g.right(), 267) << "wider than the panel";
        EXPECT_GT(g.height(), 0);
        bottom = g.bottom() + 1;
    }
    EXPECT_LE(bottom, panel.container()->height());

    const QImage grab = window.grab().toImage();
    EXPECT_FALSE(grab.isNull());
    if (const QString dir = test::lookGrabFolder(QStringLiteral("IV2SamplePanel"));
        !dir.isEmpty()) {
        const QString suffix = QGuiApplication::platformName();
        EXPECT_TRUE(grab.save(QString("%1/inspector-sample-%2.png").arg(dir, suffix)));
    }
    scroll->takeWidget(); // the panel owns its container
}
