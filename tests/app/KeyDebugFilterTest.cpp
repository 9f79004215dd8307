#include "app/shell/KeyDebugFilter.h"
#include "canvas/interaction/KeyDebugLog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pictavo {
namespace {

// With the key-debug log on, a key press and a left click in a window each leave one line
// naming the window and the focused widget, and still reach the widget.
TEST(KeyDebugFilterTest, KeyAndClickLeaveOneLineEachAndPassThrough) {
    std::filesystem::remove(KeyDebugLog::file());
    KeyDebugLog::setEnabled(true);
    KeyDebugFilter filter;
    qApp->installEventFilter(&filter);

    QLineEdit window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.show();
    window.setFocus();
    QApplication::processEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(&window, &press);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(12.7, 5.2), QPointF(12.7, 5.2),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &click);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &right);

    qApp->removeEventFilter(&filter);
    KeyDebugLog::setEnabled(false);
    EXPECT_EQ(window.text().toStdString(), "x") << "the key still reaches the widget";
    std::ifstream in(KeyDebugLog::file());
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("EVENT keyDown code="), std::string::npos) << log;
    EXPECT_NE(log.find("win='Untitled' isKey="), std::string::npos) << log;
    EXPECT_NE(
        log.find("EVENT mouseDown win='Untitled' loc=(12,5) firstResponder(before)=QLineEdit"),
        std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

} // namespace
} // namespace pictavo
