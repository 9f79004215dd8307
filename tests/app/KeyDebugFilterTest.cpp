#include "app/shell/KeyDebugFilter.h"
#include "canvas/interaction/KeyDebugLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pictavo {
namespace {

// The key-debug log on, from an empty file, with the filter installed for the test's length.
class KeyDebugFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::remove(KeyDebugLog::file());
        KeyDebugLog::setEnabled(true);
        qApp->installEventFilter(&filter_);
    }
    void TearDown() override { stop(); }
    // Removes the filter and turns the log off; the lines written.
    std::string stop() {
        qApp->removeEventFilter(&filter_);
        KeyDebugLog::setEnabled(false);
        std::ifstream in(KeyDebugLog::file());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    KeyDebugFilter filter_;
};

// With the key-debug log on, a key press and a left click in a window each leave one line
// naming the window and the widget that has the focus in it, and still reach the widget; a
// right click leaves none. The window named is the event's, active or not: a window behind the
// active one still has its own focused widget, and where nothing activates windows (a display
// without a window manager that ignores the request) each line says so.
TEST_F(KeyDebugFilterTest, KeyAndClickLeaveOneLineEachAndPassThrough) {
    // A window behind, with its own focused widget, then the one in front.
    QWidget behind;
    behind.setWindowTitle(QStringLiteral("Behind"));
    auto *box = new QCheckBox(QStringLiteral("Box"), &behind);
    (new QVBoxLayout(&behind))->addWidget(box);
    behind.show();
    box->setFocus();
    QLineEdit window;
    window.setWindowTitle(QStringLiteral("Untitled"));
    window.setContextMenuPolicy(Qt::NoContextMenu); // a right click opens no menu to wait on
    window.show();
    window.setFocus();
    window.activateWindow();
    // Where a window manager or the X server hands the focus over, the front window becomes
    // active; without either, none is, and each line must say so.
    const bool frontActive = QTest::qWaitForWindowActive(&window, 2000);
    QApplication::processEvents();
    ASSERT_FALSE(behind.isActiveWindow());
    ASSERT_EQ(frontActive, window.isActiveWindow());

    // As the window system hands them over; the window behind gets its key before its click,
    // which could make it active where a window manager acts on clicks.
    QTest::keyClick(window.windowHandle(), Qt::Key_X);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 5));
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, Qt::NoModifier, QPoint(1, 1));
    QTest::keyClick(behind.windowHandle(), Qt::Key_Space);
    QTest::mouseClick(behind.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 4));
    QApplication::processEvents();

    const std::string log = stop();
    EXPECT_EQ(window.text().toStdString(), "x") << "the key still reaches the widget";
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

// Presses from the window system are logged where they enter their window, before a widget
// takes them: a click and a key that a text field inside accepts leave one line each, with
// the title the window shows.
TEST_F(KeyDebugFilterTest, PressesAWidgetTakesAreLoggedOnceAtTheirWindow) {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form[*]"));
    auto *field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    window.resize(320, 80);
    window.show();
    field->setFocus();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
    const QPoint inField = field->geometry().center();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, inField);
    QTest::keyClick(window.windowHandle(), Qt::Key_Y);
    QApplication::processEvents();

    const std::string log = stop();
    EXPECT_EQ(field->text().toStdString(), "y") << "the key still reaches the field";
    EXPECT_NE(log.find("EVENT mouseDown win='Form' loc=(" + std::to_string(inField.x()) + "," +
                       std::to_string(inField.y()) + ") firstResponder(before)=QLineEdit"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("win='Form' isKey=true firstResponder=QLineEdit"), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
}

} // namespace
} // namespace pictavo
