/*
 * Checks two small widgets used around preset sheets: a tile that reports a press and keeps it
 * from its parent, and a frameless window that can still take the keyboard. The first test counts
 * on both sides, in the tile's callback and in the parent; the second follows activation, then
 * focus, then typed text.
 */
#include "kit/presets/ClickThroughView.h"
#include "kit/presets/KeyableSheetWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// Records presses that get past its child.
class Parent : public QWidget {
public:
    int presses = 0;

protected:
    // Qt passes a mouse press on to the parent when the child ignores it, so this count rises if
    // the tile lets one through.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

TEST(ClickThroughView, ReportsAPressAndKeepsIt) {
    Parent parent;
    parent.resize(200, 100);
    auto *tile = new ClickThroughView(&parent);
    tile->setGeometry(10, 10, 80, 60);
    int clicks = 0;
    tile->onClick = [&] { ++clicks; };
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 2);
    // Without a callback the tile must still accept the press.
    tile->onClick = nullptr;
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(parent.presses, 0) << "the press goes no further";
    // This point is outside the tile, which ends before x = 90. It proves that the parent does
    // count presses, so the zero above means something.
    QTest::mouseClick(&parent, Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(parent.presses, 1);
}

// A borderless sheet becomes the active window when shown, and its field takes typing.
TEST(KeyableSheetWindow, BorderlessSheetTakesTheKeyboard) {
    QWidget editor;
    editor.resize(400, 300);
    editor.show();
    editor.activateWindow(); // no window manager under Xvfb activates it
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    KeyableSheetWindow sheet(&editor);
    EXPECT_TRUE(sheet.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(sheet.isWindow());
    auto *field = new QLineEdit(&sheet);
    auto *layout = new QVBoxLayout(&sheet);
    layout->addWidget(field);
    // The sheet is not shown yet, so the focus request is only remembered and takes effect once
    // the window is active. Hence the two waits before typing.
    field->setFocus();
    sheet.resize(240, 60);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }, 2000));
    QTest::keyClicks(field, QStringLiteral("Preset 2"));
    EXPECT_EQ(field->text(), QStringLiteral("Preset 2"));
}
