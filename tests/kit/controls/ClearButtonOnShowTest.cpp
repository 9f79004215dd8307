#include "kit/controls/ClearButtonOnShow.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace pictavo;

namespace {

// A panel holding a search field with some text in it (the clear button shows only then).
struct SearchPanel {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit *field = new QLineEdit(window.get());
    SearchPanel() {
        auto *column = new QVBoxLayout(window.get());
        column->addWidget(field);
        field->setText(QStringLiteral("shadow"));
        field->setFixedSize(268, 28);
        // Whichever window shows last would take the focus and draw a ring and a cursor.
        field->setFocusPolicy(Qt::NoFocus);
    }
};

} // namespace

// A field built hidden gets its clear button only when it is shown, and then looks exactly as
// a field given the button up front: same text area, same pixels.
TEST(ClearButtonOnShow, AHiddenFieldGetsTheButtonWhenShownAndLooksTheSame) {
    SearchPanel upFront, deferred;
    upFront.field->setClearButtonEnabled(true);
    enableClearButtonOnShow(deferred.field);
    EXPECT_FALSE(deferred.field->isClearButtonEnabled());
    QApplication::processEvents();
    EXPECT_FALSE(deferred.field->isClearButtonEnabled()) << "hidden, so not yet";

    for (SearchPanel *panel : {&upFront, &deferred}) {
        panel->window->resize(300, 60);
        panel->window->show();
    }
    EXPECT_TRUE(deferred.field->isClearButtonEnabled());
    QApplication::processEvents();
    EXPECT_EQ(deferred.field->inputMethodQuery(Qt::ImCursorRectangle),
              upFront.field->inputMethodQuery(Qt::ImCursorRectangle));
    EXPECT_EQ(deferred.field->grab().toImage(), upFront.field->grab().toImage());

    // Shown again later, it keeps the one button.
    deferred.window->hide();
    deferred.window->show();
    EXPECT_EQ(deferred.field->findChildren<QAction *>().size(),
              upFront.field->findChildren<QAction *>().size());
}

// A field already on screen gets the button at once.
TEST(ClearButtonOnShow, AVisibleFieldGetsTheButtonAtOnce) {
    SearchPanel panel;
    panel.window->show();
    enableClearButtonOnShow(panel.field);
    EXPECT_TRUE(panel.field->isClearButtonEnabled());
}
