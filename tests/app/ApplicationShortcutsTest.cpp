/*
 * Checks where an undo goes and what the application-wide shortcuts do to a real window. The first
 * test runs the decision alone on a table of states; the second installs the filter on the
 * application and sends key events to a focused text field.
 */
#include "app/shell/ApplicationShortcuts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Target = ApplicationShortcuts::UndoTarget;

TEST(ApplicationShortcutsTest, UndoGoesToTheFieldThenTheKeyEditorThenTheAddressedThenTheLatest) {
    struct Case {
        // The order of these flags matches the arguments of decideUndoTarget, and a failure prints
        // them in the same order.
        bool text, textCan, keyEditor, commandTarget, openEditor;
        Target expected;
    };
    const Case cases[] = {
        {true, true, true, true, true, Target::textField},
        // A field with nothing to undo passes the undo on to the editor.
        {true, false, true, true, true, Target::keyEditor},
        {false, false, true, false, true, Target::keyEditor},
        {false, false, false, true, true, Target::commandTarget},
        {true, false, false, false, true, Target::lastEditor},
        {false, false, false, false, false, Target::none},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApplicationShortcuts::decideUndoTarget(c.text, c.textCan, c.keyEditor,
                                                         c.commandTarget, c.openEditor),
                  c.expected)
            << c.text << c.textCan << c.keyEditor << c.commandTarget << c.openEditor;
}

// Sends press and release directly, so both are handled, application filters included, before this
// returns.
void pressKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Ctrl+Z in a text field undoes its typing; Ctrl+Q closes the front window, and the event loop
// is not told to end.
TEST(ApplicationShortcutsTest, TextFieldUndoesItsOwnTypingAndCtrlQOnlyClosesTheWindow) {
    // Installed on the application, it sees the events of every widget, so it is taken off again
    // at the end.
    auto *filter = new ApplicationShortcuts(qApp);
    qApp->installEventFilter(filter);
    bool quitting = false;
    const auto connection =
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quitting = true; });

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit(&window);
    layout->addWidget(field);
    window.show();
    window.activateWindow();
    field->setFocus();
    // Lets the showing and focusing take effect before any key is sent.
    QApplication::processEvents();
    // setText clears the field's undo history, so only the insertion can be undone: "abcdef" goes
    // back to "abc".
    field->setText(QStringLiteral("abc"));
    field->insert(QStringLiteral("def"));
    pressKey(field, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(field->text().toStdString(), "abc");

    pressKey(field, Qt::Key_Q, Qt::ControlModifier);
    // Events posted by the close are handled before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(quitting);

    // The handler refers to a local variable, so the connection must not outlive this test.
    QObject::disconnect(connection);
    qApp->removeEventFilter(filter);
    delete filter;
}

} // namespace
} // namespace pictavo
