/*
 * Sends made-up key presses to three children of an editor window, a plain widget, a button and a
 * text field, and counts which window callbacks run. The callbacks write into the fixture, and the
 * counts add up within a test, so each expectation includes the presses before it.
 */
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/KitHooks.h"
#include "kit/controls/EditorButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Qt's keyboard modifiers have no flag for Caps Lock, so it can only be passed in the native
// modifier bits.
constexpr quint32 capsLockBit = 0x2;

struct KeyWindowFixture : ::testing::Test {
    EditorKeyWindow window;
    // The window is declared first because it is the parent of the three widgets, which it
    // deletes.
    QWidget *plain = new QWidget(&window);
    EditorButton *button = new EditorButton(&window);
    QLineEdit *field = new QLineEdit(&window);
    int saves = 0, sidebars = 0, spaces = 0;
    bool lastShift = false;
    // What the Space callback answers; false means the window declines the key.
    bool spaceHandled = true;

    void SetUp() override {
        plain->setFocusPolicy(Qt::StrongFocus);
        plain->setGeometry(0, 0, 50, 50);
        button->setGeometry(60, 0, 50, 50);
        field->setGeometry(120, 0, 80, 30);
        window.resize(300, 100);
        window.onCommandS = [this](bool shift) {
            ++saves;
            lastShift = shift;
            return true;
        };
        window.onToggleSidebar = [this] {
            ++sidebars;
            return true;
        };
        window.onSpace = [this] {
            ++spaces;
            return spaceHandled;
        };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Sends a press the way the X server reports it: with its native modifier bits.
    bool press(QWidget *to, int key, Qt::KeyboardModifiers mods, quint32 native = 0,
               bool repeat = false) {
        // Focus only takes effect in the active window, so both are set before each press.
        to->setFocus();
        QApplication::setActiveWindow(&window);
        // A text field inserts the text of the event, not its key code, so Space needs its
        // character.
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent e(QEvent::KeyPress, key, mods, 0, 0, native, text, repeat);
        QApplication::sendEvent(to, &e);
        return e.isAccepted();
    }
};

} // namespace

TEST_F(KeyWindowFixture, CommandKeysHonourCapsLockAsTheyShould) {
    press(plain, Qt::Key_S, Qt::ControlModifier, capsLockBit);
    EXPECT_EQ(saves, 1) << "Ctrl+S with Caps Lock is still a save";
    press(plain, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(lastShift);
    press(plain, Qt::Key_B, Qt::ControlModifier, capsLockBit);
    EXPECT_EQ(sidebars, 0) << "Ctrl+B with Caps Lock is not a shortcut";
    press(field, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(sidebars, 1) << "shortcuts win over a focused text field";
}

TEST_F(KeyWindowFixture, CtrlCommaOpensSettingsWithoutWindowCallbacks) {
    window.onCommandS = nullptr;
    window.onToggleSidebar = nullptr;
    int opened = 0;
    KitHooks::shared().openSettings = [&] { ++opened; };
    press(plain, Qt::Key_Comma, Qt::ControlModifier);
    press(plain, Qt::Key_Comma, Qt::ControlModifier | Qt::AltModifier);
    // The hook is shared by the whole process and refers to a local variable, so it is removed
    // before the test ends.
    KitHooks::shared().openSettings = nullptr;
    // Only the first press counts: adding Alt makes it a different key combination.
    EXPECT_EQ(opened, 1);
}

TEST_F(KeyWindowFixture, SpaceGoesToTheWindowOnlyWhenPlainAndUnclaimed) {
    press(plain, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(spaces, 1);
    press(plain, Qt::Key_Space, Qt::NoModifier, capsLockBit);
    press(plain, Qt::Key_Space, Qt::NoModifier, 0, true);
    press(plain, Qt::Key_Space, Qt::ShiftModifier);
    press(button, Qt::Key_Space, Qt::NoModifier);
    press(field, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(spaces, 1) << "Caps Lock, repeat, Shift, a focused button or field keep the key";
    // The one Space sent to the field was typed into it.
    EXPECT_EQ(field->text(), QStringLiteral(" "));

    spaceHandled = false;
    press(plain, Qt::Key_Space, Qt::NoModifier);
    EXPECT_EQ(spaces, 2) << "asked, declined, dispatched as usual";
}
