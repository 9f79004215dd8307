/*
 * Drives the find bar with simulated keys and clicks and checks what it hands to its callbacks.
 * The fixture's callbacks append to three lists: search texts, named events and option sets, which
 * the tests then compare in order. Closing also moves the focus to a line edit that fills the
 * window behind the bar. Further tests cover a bar with no callbacks and the bar's placement at
 * several window widths.
 */
#include "terminal/view/widgets/TerminalFindBarView.h"
#include "LookGrab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

// A terminal-sized window holding the bar, with every callback recorded.
class FindBarTest : public ::testing::Test {
protected:
    FindBarTest() {
        window.resize(800, 300);
        terminal = new QLineEdit(&window); // stands in for the terminal taking focus back
        terminal->setGeometry(0, 0, 800, 300);
        bar = new TerminalFindBarView(&window);
        bar->onSearchChanged = [this](const QString &t) { texts.push_back(t); };
        bar->onFindNext = [this] { events.push_back("next"); };
        bar->onFindPrevious = [this] { events.push_back("previous"); };
        bar->onClose = [this] {
            events.push_back("close");
            bar->hide();
            terminal->setFocus();
        };
        bar->onOptionsChanged = [this](const SearchOptions &o) { options.push_back(o); };
        bar->placeInParent();
        window.show();
        bar->raise();
        bar->searchField()->setFocus();
        // hasFocus() holds only inside the active window, so the focus set on the search field
        // takes effect once this window is active.
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    // Both pointers are children of `window`, which deletes them; the fixture must not.
    QLineEdit *terminal;
    TerminalFindBarView *bar;
    std::vector<QString> texts;
    std::vector<std::string> events;
    std::vector<SearchOptions> options;
};

TEST_F(FindBarTest, ReturnFindsNextShiftReturnPreviousEscapeCloses) {
    QTest::keyClicks(bar->searchField(), "needle");
    QTest::keyClick(bar->searchField(), Qt::Key_Return);
    QTest::keyClick(bar->searchField(), Qt::Key_Return, Qt::ShiftModifier);
    // The cursor stands at 6 after "needle", so one step left gives 5; a bar that swallowed the
    // key would leave it at 6.
    QTest::keyClick(bar->searchField(), Qt::Key_Left);
    EXPECT_EQ(bar->searchField()->cursorPosition(), 5); // other keys edit the field
    QTest::keyClick(bar->searchField(), Qt::Key_Escape);
    EXPECT_EQ(events, (std::vector<std::string>{"next", "previous", "close"}));
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(terminal->hasFocus());
    EXPECT_EQ(texts.back(), QStringLiteral("needle"));
}

TEST_F(FindBarTest, ClearingReportsAnEmptyText) {
    QTest::keyClicks(bar->searchField(), "ab");
    // Clearing has to be reported like typing, or the owner would go on searching for "ab".
    bar->searchField()->clear();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), QString());
}

TEST_F(FindBarTest, OptionsAreReportedTogether) {
    QTest::mouseClick(bar->wholeWordButton(), Qt::LeftButton);
    QTest::mouseClick(bar->caseSensitiveButton(), Qt::LeftButton);
    ASSERT_EQ(options.size(), 2u);
    // The last report must still carry the whole-word choice from the first click; a report of the
    // changed option alone would fail here.
    EXPECT_EQ(options.back(), (SearchOptions{true, false, true}));
    QTest::mouseClick(bar->nextButton(), Qt::LeftButton);
    QTest::mouseClick(bar->previousButton(), Qt::LeftButton);
    QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
    EXPECT_EQ(events, (std::vector<std::string>{"next", "previous", "close"}));
}

TEST_F(FindBarTest, WithoutCallbacksNothingFails) {
    // This bar has neither a parent nor callbacks, so Return, Escape and the close button must
    // cope with unset handlers, while the regex button still toggles.
    TerminalFindBarView lone;
    lone.show();
    QTest::keyClicks(lone.searchField(), "x");
    QTest::keyClick(lone.searchField(), Qt::Key_Return);
    QTest::keyClick(lone.searchField(), Qt::Key_Escape);
    QTest::mouseClick(lone.regexButton(), Qt::LeftButton);
    QTest::mouseClick(lone.closeButton(), Qt::LeftButton);
    EXPECT_TRUE(lone.regexButton()->isChecked());
}

TEST_F(FindBarTest, FieldNeverNarrowerThan200BarNeverWiderThan520) {
    for (int width : {1600, 800, 300}) {
        window.resize(width, 300);
        bar->placeInParent();
        // Pending layout work runs here, so the field's width is measured after the bar has its
        // new size.
        QApplication::processEvents();
        EXPECT_LE(bar->width(), TerminalFindBarView::maximumBarWidth) << width;
        EXPECT_GE(bar->searchField()->width(), TerminalFindBarView::minimumFieldWidth) << width;
        EXPECT_EQ(bar->y(), TerminalFindBarView::inset);
        if (width >= 600) {
            // QRect::right() is left + width - 1, so 1 is added to get the true edge. The right
            // margin is checked at 1600 and 800 but not at 300.
            EXPECT_EQ(bar->geometry().right() + 1, width - TerminalFindBarView::inset);
        }
    }
    window.resize(800, 300);
    bar->placeInParent();
    QTest::keyClicks(bar->searchField(), "needle");
    ::pictavo::test::saveLookGrab(window.grab(), QStringLiteral("TerminalFindBarView"),
                                  QStringLiteral("terminal-find-bar"));
}

} // namespace
