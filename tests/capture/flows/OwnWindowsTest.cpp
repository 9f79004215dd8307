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

// The windows over an area: the program's windows and its passing overlays (a notice, a tool
// tip) that cover part of it; not those elsewhere or hidden.
TEST(OwnWindows, OverAnAreaTakesEveryKindThatCoversIt) {
    struct Case {
        const char *name;
        Qt::WindowType type;
        QRect geometry;
        bool shown;
        bool over;
    } cases[] = {
        {"a card over the area", Qt::Tool, {150, 150, 100, 80}, true, true},
        {"an editor reaching into it", Qt::Window, {0, 0, 120, 120}, true, true},
        {"a tool tip over it", Qt::ToolTip, {220, 220, 40, 20}, true, true},
        {"a card beside it", Qt::Tool, {420, 100, 100, 80}, true, false},
        {"a hidden window over it", Qt::Window, {150, 150, 100, 80}, false, false},
    };
    std::vector<std::unique_ptr<QWidget>> windows;
    for (const Case &c : cases) {
        auto w = std::make_unique<QWidget>(nullptr, c.type);
        w->setGeometry(c.geometry);
        if (c.shown)
            w->show();
        windows.push_back(std::move(w));
    }
    const std::vector<QWidget *> over = OwnWindows::over(QRectF(100, 100, 300, 200));
    for (std::size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(std::find(over.begin(), over.end(), windows[i].get()) != over.end(),
                  cases[i].over)
            << cases[i].name;
}
