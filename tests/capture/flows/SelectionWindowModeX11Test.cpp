// Window mode on a real X server: one program's flush windows highlight and capture together, a
// narrow window is never offered, and a click on the bare desktop cancels.
#include "LookGrab.h"
#include "capture/flows/CaptureCoordinator.h"

#include "../X11TestSupport.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/OverlayWindow.h"
#include "capture/flows/SelectionView.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"

#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "FlowsWait.h"

using namespace pictavo;

TEST(SelectionWindowModeX11, FlushWindowsOfOneProgramAreOneTargetNarrowAndDesktopAreNone) {
    if (!test::onX11())
        GTEST_SKIP() << "needs the xcb platform";
    CaptureCoordinator::shared().resetForTesting();
    Settings::shared().setBool(SettingsKeys::playSounds.key, false);
    std::vector<CapturedImage> cards;
    auto &hooks = CaptureFlowHooks::shared();
    hooks = CaptureFlowHooks{};
    hooks.toast = [](const QString &, double) {};
    hooks.showQuickAccess = [&](const CapturedImage &c) { cards.push_back(c); };

    // A window with a toolbar panel docked flush above it, and a 40-point sliver.
    test::PatternWindow body(QRect(200, 200, 400, 300), test::testPattern({400, 300}, 5), false);
    test::PatternWindow toolbar(QRect(201, 150, 398, 50), test::testPattern({398, 50}, 6), false);
    test::PatternWindow sliver(QRect(800, 200, 40, 300), test::testPattern({40, 300}, 7), false);
    // The server lists a new window once it is mapped, which a loaded machine may delay.
    const auto allListed = [&] {
        CaptureEngine::setContentSourceForTesting({}); // a fresh listing, not the cached one
        int found = 0;
        for (const auto &w : CaptureEngine::content().windows)
            found += w.windowID == body.id() || w.windowID == toolbar.id() ||
                     w.windowID == sliver.id();
        return found == 3;
    };
    for (int waited = 0; !allListed() && waited < 15000; waited += 100)
        QTest::qWait(100);
    CaptureEngine::setContentSourceForTesting({});

    test::runProgram("xdotool", {"mousemove", "300", "300"});
    CaptureCoordinator::shared().captureWindow();
    ASSERT_NE(CaptureCoordinator::shared().session(), nullptr);
    FLOWS_WAIT_OVERLAYS_SHOWN();
    SelectionView *view = CaptureCoordinator::shared().session()->overlays().front()->view();
    FLOWS_WAIT(view->hovered().has_value(), 5000);
    EXPECT_EQ(view->hovered()->frame, QRectF(200, 150, 400, 350));
    EXPECT_TRUE(view->hovered()->isMulti);
    test::saveLookGrab(view->grab(), QStringLiteral("SelectionWindowModeX11"),
                       QStringLiteral("capture-flows-window-hover"));

    test::runProgram("xdotool", {"mousemove", "820", "300"});
    FLOWS_WAIT(!view->hovered().has_value(), 5000);
    test::runProgram("xdotool", {"mousemove", "300", "300", "click", "1"});
    FLOWS_WAIT((cards.size()) == (size_t(1)), 5000);
    EXPECT_EQ(cards[0].cgImage.size(), QSize(400, 350));
    ASSERT_TRUE(CaptureCoordinator::shared().lastAreaRect().has_value());
    EXPECT_EQ(CaptureCoordinator::shared().lastAreaRect()->size(), QSizeF(400, 350));

    for (const char *x : {"820", "1200"}) { // the sliver, then the bare desktop
        test::runProgram("xdotool", {"mousemove", x, "300"});
        CaptureCoordinator::shared().captureWindow();
        ASSERT_NE(CaptureCoordinator::shared().session(), nullptr);
        FLOWS_WAIT_OVERLAYS_SHOWN();
        QTest::qWait(100);
        test::runProgram("xdotool", {"click", "1"});
        FLOWS_WAIT(CaptureCoordinator::shared().session() == nullptr, 3000);
        QTest::qWait(600);
        EXPECT_EQ(cards.size(), 1u) << x;
    }
    hooks = CaptureFlowHooks{};
    Settings::shared().setBool(SettingsKeys::playSounds.key, true);
}
