#include "app/shell/KeyDebugFilter.h"
#include "canvas/interaction/KeyDebugLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pictavo {
namespace {

std::string keyDebugText() {
    std::ifstream in(KeyDebugLog::file());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With the key-debug log on, a key press and a left click in a window each leave one line
// naming the window and the widget that has the focus in it, and still reach the widget. The
// window named is the event's, active or not: on a display without a window manager no window
// is ever active, and a window behind the active one still has its own focused widget.
TEST(KeyDebugFilterTest, KeyAndClickLeaveOneLineEachAndPassThrough) {
    std::filesystem::remove(KeyDebugLog::file());
    KeyDebugLog::setEnabled(true);
    KeyDebugFilter filter;
    qApp->installEventFilter(&filter);

    // A window behind, with its own focused widget, then the one in front.
    QWidget behind;
    behind.setWindowTitle(QStringLiteral("Behind"));
    auto *box = new QCheckBox(QStringLiteral("Box"), &behind);
    (new QVBoxLayout(&behind))->addWidget(box);
    behind.show();
    box->setFocus();
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.show();
    window.setFocus();
    window.activateWindow();
    // Where a window manager or the X server hands the focus over, the front window becomes
    // active; without either, none is, and each line must say so.
    const bool frontActive = QTest::qWaitForWindowActive(&window, 2000);
    QApplication::processEvents();
    ASSERT_FALSE(behind.isActiveWindow());
    ASSERT_EQ(frontActive, window.isActiveWindow());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&window, &press);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(12.7, 5.2), QPointF(12.7, 5.2),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &click);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &right);
    QKeyEvent pressBehind(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&behind, &pressBehind);
    QMouseEvent clickBehind(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&behind, &clickBehind);

    qApp->removeEventFilter(&filter);
    KeyDebugLog::setEnabled(false);
    EXPECT_EQ(window.text().toStdString(), "x") << "the key still reaches the widget";
    const std::string log = keyDebugText();
    const std::string front = std::string("win='Untitled' isKey=") +
                              (frontActive ? "true" : "false") + " firstResponder=QLineEdit";
    EXPECT_NE(log.find("EVENT keyDown code="), std::string::npos) << log;
    EXPECT_NE(log.find(front), std::string::npos) << log;
    EXPECT_NE(
        log.find("EVENT mouseDown win='Untitled' loc=(12,5) firstResponder(before)=QLineEdit"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("win='Behind' isKey=false firstResponder=QCheckBox"), std::string::npos)
        << log;
    EXPECT_NE(log.find("EVENT mouseDown win='Behind' loc=(3,4) firstResponder(before)=QCheckBox"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
}

} // namespace
} // namespace pictavo
