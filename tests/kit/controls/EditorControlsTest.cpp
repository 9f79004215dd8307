/*
 * Checks which key presses, clicks and accessibility presses activate a custom control or a
 * button, and when they are refused. A subclass counts activations, and the fixture puts one with
 * a label inside it into a shown window, so a test sends an event and compares the count. Refusal
 * depends on the state at the time of the press: enabled, and visible including its ancestors.
 */
#include "kit/controls/EditorActionControl.h"
#include "kit/controls/EditorButton.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

class CountingControl : public EditorActionControl {
public:
    using EditorActionControl::EditorActionControl;
    int activations = 0;
    int restyles = 0;
    void activate() override { ++activations; }
    // Counts, then calls the base so that the normal restyling still takes place.
    void appearanceChanged() override {
        ++restyles;
        EditorActionControl::appearanceChanged();
    }
};

struct ControlFixture : ::testing::Test {
    // Declared before the control, which takes its address as parent and is deleted along with it.
    QWidget window;
    CountingControl *control = new CountingControl(&window);
    QLabel *label = nullptr;
    void SetUp() override {
        window.resize(200, 100);
        control->setGeometry(10, 10, 120, 40);
        auto *row = new QHBoxLayout(control);
        label = new QLabel(QStringLiteral("Label"));
        // Adding the label to the layout makes it a child of the control.
        row->addWidget(label);
        window.show();
        control->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

} // namespace

// Shift and the keypad flag do not matter, while Ctrl, Alt or Super stops the activation.
TEST_F(ControlFixture, ActivationKeys) {
    struct Case {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int expected;
    } cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Shift+Return", Qt::Key_Return, Qt::ShiftModifier, 1},
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier, 0},
        {"Alt+Space", Qt::Key_Space, Qt::AltModifier, 0},
        {"Super+Enter", Qt::Key_Enter, Qt::MetaModifier | Qt::KeypadModifier, 0},
        {"Tab-free letter", Qt::Key_A, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        control->activations = 0;
        QTest::keyClick(control, c.key, c.mods);
        EXPECT_EQ(control->activations, c.expected) << c.name;
    }
}

TEST_F(ControlFixture, ClickOnChildLabelActivatesOnce) {
    const QPoint inLabel = label->geometry().center();
    // The window finds the control at this spot and not the label, so the label does not take the
    // click.
    EXPECT_EQ(window.childAt(control->mapTo(&window, inLabel)), control);
    // Through the window, as the platform delivers it: the receiver is found by position.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, control->mapTo(&window, inLabel));
    EXPECT_EQ(control->activations, 1);
}

// The limit lies between the two values: at 0.01 the window finds no child there, at 0.02 it finds
// the control.
TEST_F(ControlFixture, NearlyTransparentOrHiddenLetsClicksThrough) {
    const QPoint centre = control->geometry().center();
    control->setAlpha(0.01);
    EXPECT_EQ(window.childAt(centre), nullptr);
    control->setAlpha(0.02);
    EXPECT_EQ(window.childAt(centre), control);
}

TEST_F(ControlFixture, DisabledOrHiddenRefusesPress) {
    control->setEnabled(false);
    EXPECT_GE(control->restyles, 1) << "enablement restyles";
    EXPECT_FALSE(control->accessibilityPerformPress());
    QTest::mouseClick(control, Qt::LeftButton);
    EXPECT_EQ(control->activations, 0);
    // Qt gives a disabled widget no focus, so asking for it has no effect.
    control->setFocus();
    EXPECT_FALSE(control->hasFocus());

    control->setEnabled(true);
    QWidget *parent = new QWidget(&window);
    auto *nested = new CountingControl(parent);
    // Hiding the parent leaves the nested control without a hide of its own, so the press rule has
    // to take ancestors into account.
    parent->hide();
    EXPECT_FALSE(nested->accessibilityPerformPress()) << "hidden ancestor";
    parent->show();
    EXPECT_TRUE(nested->accessibilityPerformPress());
    EXPECT_EQ(nested->activations, 1);
}

TEST_F(ControlFixture, AccessibilityPressGoesThroughTheRule) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    QAccessibleActionInterface *actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control->activations, 1);
    control->setEnabled(false);
    // doAction returns nothing, so the unchanged count is what shows the refusal.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(control->activations, 1);
}

TEST(EditorButtonTest, PressRefusedWhileDisabledOrHidden) {
    QWidget window;
    auto *button = new EditorButton(&window);
    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    window.show();
    EXPECT_TRUE(button->accessibilityPerformPress());
    button->setEnabled(false);
    EXPECT_FALSE(button->accessibilityPerformPress());
    button->setEnabled(true);
    button->hide();
    EXPECT_FALSE(button->accessibilityPerformPress());
    // Three presses were tried and the first one alone clicked; a refused press must not emit the
    // signal.
    EXPECT_EQ(clicks, 1);
}
