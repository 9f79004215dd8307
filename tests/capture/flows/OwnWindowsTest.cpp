#include "capture/flows/OwnWindows.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace pictavo;

// Windows, dialogs and tool panels are the program's; menus and tool tips close by themselves,
// and a child widget is no window at all.
TEST(OwnWindows, WindowsDialogsAndPanelsButNotMenusOrToolTips) {
    const std::pair<Qt::WindowType, bool> cases[] = {
        {Qt::Window, true}, {Qt::Dialog, true},   {Qt::Tool, true},
        {Qt::Popup, false}, {Qt::ToolTip, false}, {Qt::SplashScreen, true},
    };
    for (const auto &[type, own] : cases) {
        QWidget w(nullptr, type);
        EXPECT_EQ(OwnWindows::isOwnWindow(w), own) << int(type);
    }
    QWidget parent;
    QWidget child(&parent);
    EXPECT_FALSE(OwnWindows::isOwnWindow(child));
}

// Hidden while capturing: visible own windows but the kept ones; back after, those still alive.
TEST(OwnWindows, HiddenWhileCapturingComeBackButTheKeptStay) {
    QWidget shown, kept, alreadyHidden;
    auto goesAway = std::make_unique<QWidget>();
    for (QWidget *w : {&shown, &kept, goesAway.get()})
        w->show();
    OwnWindows::HiddenWhileCapturing hidden;
    hidden.hide({&kept});
    EXPECT_FALSE(shown.isVisible());
    EXPECT_FALSE(goesAway->isVisible());
    EXPECT_TRUE(kept.isVisible());
    goesAway.reset();
    hidden.restore();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(alreadyHidden.isVisible());
    shown.hide();
    hidden.restore();
    EXPECT_FALSE(shown.isVisible()) << "a second restore does nothing";
}
