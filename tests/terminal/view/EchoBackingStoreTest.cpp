#include "terminal/view/widget/EchoBackingStore.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

class FilledWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter(this).fillRect(rect(), QColor(30, 90, 160));
    }
};

} // namespace

// The store is readied whatever state the window is in: hidden, shown before its first paint
// (a key can arrive then, and on X that store has no pixels yet), and painted; readying it
// leaves what the window shows unchanged.
TEST(EchoBackingStore, ReadiesTheStoreInEveryStateOfTheWindow) {
    FilledWidget widget;
    widget.resize(160, 80);
    const QRect caret(10, 10, 8, 16);
    readyBackingStoreForEcho(widget, caret); // hidden: nothing to do
    widget.show();
    // Shown, not painted: no event has run since show().
    readyBackingStoreForEcho(widget, caret);
    readyBackingStoreForEcho(widget, QRect());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    QTest::qWait(50);
    const QImage before = widget.grab().toImage();
    readyBackingStoreForEcho(widget, caret);
    readyBackingStoreForEcho(widget, QRect(-20, -20, 400, 400)); // reaching past the window
    QApplication::processEvents();
    EXPECT_EQ(widget.grab().toImage(), before);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QImage shown = widget.screen()
                                 ->grabWindow(widget.winId())
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown.pixel(caret.center()), QColor(30, 90, 160).rgb());
    }
}
