/*
 * Drives a mesh gradient panel through clicks, key events and direct calls to its colour and
 * slider callbacks, then compares the mesh it holds, the meshes it reports and its undo and redo
 * stacks. The fixture builds the panel on the three-point mesh and gives it a clock that tests
 * move by hand, so merging of edits by time needs no waiting. The panel's callbacks write into the
 * fixture's counters, so a test clears the reports before the step it measures. Later tests set
 * the panel beside another window and another picker, to see which one gets the keys and which
 * stays open.
 */
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/mesh/MeshEditorView.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/picker/HSBWheelView.h"
#include "kit/slider/LabeledSlider.h"

#include "document/paint/MeshGradients.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include "MeshFixtures.h"

using namespace pictavo;

namespace {

// Counts the Z presses that reach a widget (the modifier keys arrive as presses of their own).
class KeyCounter : public QObject {
public:
    // Stays at 0 while a chord is taken before it reaches the watched widget as a key press.
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        // The type is tested first because the cast is valid for key events alone.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Z)
            ++presses;
        // False lets the event go on to the widget, so counting does not change what is being
        // tested.
        return false;
    }
};

class MeshPickerTest : public ::testing::Test {
protected:
    // The coalescing test calls this again to get a panel with a fresh history. The clock, the
    // beeps and the reports are not reset by it.
    void SetUp() override {
        // The clock is a callback that reads `now` when called, so adding to `now` is enough to
        // let time pass for the panel.
        picker = std::make_unique<MeshGradientPickerController>(test::threeMeshPoints(),
                                                                [this] { return now; });
        picker->onChange = [this](const MeshSpec &s) { reports.push_back(s); };
        picker->beep = [this] { ++beeps; };
        picker->presentAttached();
    }

    MeshEditorView *editor() { return picker->editor(); }
    // Turns mesh coordinates into a pixel of the editor. Rounding to a whole pixel loses a little,
    // so a position read back from a click is compared with a tolerance.
    QPoint at(double u, double v) {
        return MeshEditorModel::toView(u, v, QRectF(editor()->rect())).toPoint();
    }

    double now = 1000;
    int beeps = 0;
    std::unique_ptr<MeshGradientPickerController> picker;
    std::vector<MeshSpec> reports;
};

} // namespace

TEST(MeshPicker, TooFewPointsOpenTheFirstBuiltIn) {
    MeshSpec one;
    one.points = {{0.5, 0.5, 1, 1, 1}};
    one.grain = 0.7;
    MeshGradientPickerController picker(one);
    const MeshSpec s = picker.spec();
    EXPECT_EQ(s.points, MeshGradients::builtins().front().points);
    EXPECT_EQ(s.sharpness, 5.5);
    EXPECT_EQ(s.grain, 0);
    EXPECT_EQ(picker.deleteBtn()->isEnabled(), s.points.size() > 2);
    EXPECT_EQ(MeshGradientPickerController::current(), &picker);
}

// The centre is far from the three points, so the first click adds a fourth, and undoing it leaves
// one redo entry. The second click lands 5 pixels off point 1 in both directions and still selects
// it. The mesh is unchanged, so nothing is reported, yet the redo entry goes.
TEST_F(MeshPickerTest, SelectionClickReportsNothingButClearsRedo) {
    QTest::mouseClick(editor(), Qt::LeftButton, {}, at(0.5, 0.5)); // adds a point
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.back().points.size(), 4u);
    picker->undoLocal(false);
    EXPECT_EQ(picker->spec().points.size(), 3u);
    EXPECT_EQ(picker->history().redoStack().size(), 1u);

    reports.clear();
    QTest::mouseClick(editor(), Qt::LeftButton, {}, at(0.9, 0.2) + QPoint(5, 5));
    EXPECT_EQ(editor()->model().selected, 1);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(picker->history().redoStack().empty());
    EXPECT_EQ(picker->history().undoStack().size(), 1u); // the unchanged mesh is not recorded again
}

// The first colour makes one undo entry. A second colour 0.79 later joins it, while one 0.81 later
// makes a second entry.
TEST_F(MeshPickerTest, ColourChangesCoalesceWithinEightTenths) {
    struct Case {
        double gap;
        std::size_t entries;
    } cases[] = {{0.79, 1}, {0.81, 2}};
    for (const Case &c : cases) {
        SetUp();
        picker->picker()->onChange(QColor(10, 20, 30));
        now += c.gap;
        picker->picker()->onChange(QColor(40, 50, 60));
        EXPECT_EQ(picker->history().undoStack().size(), c.entries) << c.gap;
        // Reports from the earlier case are still in the list, so the last one is read. The colour
        // went to point 0 without a click to select it.
        EXPECT_EQ(reports.back().points[0].r, 40 / 255.0);
    }
}

TEST_F(MeshPickerTest, UndoRestoresSlidersAndRedoReturns) {
    // Begin comes before the change, as when a slider drag starts.
    picker->fxAngle()->core().onBegin();
    picker->fxAngle()->core().onChange(90);
    EXPECT_EQ(picker->spec().angle, 90);
    picker->undoLocal(false);
    EXPECT_EQ(picker->spec().angle, 0);
    // The slider has to follow the restored mesh, or it would show an angle the mesh no longer
    // has.
    EXPECT_EQ(picker->fxAngle()->value(), 0);
    picker->undoLocal(true);
    EXPECT_EQ(picker->spec().angle, 90);
    EXPECT_EQ(picker->fxAngle()->value(), 90);
    EXPECT_EQ(beeps, 0);
    // The redo above used up the one entry, so this one has nothing to do and beeps.
    picker->undoLocal(true);
    EXPECT_EQ(beeps, 1);
}

TEST_F(MeshPickerTest, CtrlZIsThePanelsOwnAndOtherChordsPassOn) {
    QWidget editorWindow;
    int editorUndos = 0;
    auto *undo = new QAction(&editorWindow);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // With application-wide context this action can fire even while the panel is the active
    // window. Without it, a count of 0 below would prove nothing.
    undo->setShortcutContext(Qt::ApplicationShortcut);
    QObject::connect(undo, &QAction::triggered, [&] { ++editorUndos; });
    editorWindow.addAction(undo);
    editorWindow.show();
    picker->presentAttached();
    picker->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(picker.get()));

    // Keys go to the focused child, or to the panel itself when no child has the focus.
    QWidget *target = picker->focusWidget() ? picker->focusWidget() : picker.get();
    KeyCounter counter;
    target->installEventFilter(&counter);
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(beeps, 1); // nothing to undo
    EXPECT_EQ(editorUndos, 0);
    EXPECT_EQ(counter.presses, 0);

    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(beeps, 2); // nothing to redo
    // Adding Alt makes it another chord: no beep, and the press reaches the widget.
    QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(counter.presses, 1);
    // With Caps Lock down (the X11 Lock bit) the key passes on as well.
    QKeyEvent caps(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, 0, 0, 0x2,
                   QStringLiteral("z"));
    // The event is built by hand because QTest::keyClick has no argument for native modifiers.
    QApplication::sendEvent(target, &caps);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(counter.presses, 2);

    // Once the panel is closed the key belongs to the editor again.
    picker->close();
    editorWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editorWindow));
    QTest::keyClick(&editorWindow, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editorUndos, 1);
    EXPECT_EQ(beeps, 2);
}

TEST_F(MeshPickerTest, SwirlModeDimsAndBlocksThePickerAndMovesOnlyTheCentre) {
    QTest::mouseClick(picker->modeButton(1), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(picker->pickerAlpha(), 0.35);
    EXPECT_TRUE(picker->pickerBlocker()->isVisible());
    EXPECT_FALSE(picker->deleteBtn()->isEnabled());
    // A click where the wheel is lands on the blocker.
    const QPoint wheelCentre =
        picker->picker()->wheel()->mapTo(picker.get(), picker->picker()->wheel()->rect().center());
    // childAt gives the topmost child at a position, so this fails if the blocker lies beneath the
    // picker.
    EXPECT_EQ(picker->childAt(wheelCentre), picker->pickerBlocker());

    reports.clear();
    QTest::mouseClick(editor(), Qt::LeftButton, {}, at(0.25, 0.75));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0].swirlX, 0.25, 0.01);
    EXPECT_NEAR(reports[0].swirlY, 0.75, 0.01);
    EXPECT_EQ(reports[0].points, test::threeMeshPoints().points);

    QTest::mouseClick(picker->modeButton(0), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(picker->pickerAlpha(), 1.0);
    EXPECT_FALSE(picker->pickerBlocker()->isVisible());
    EXPECT_TRUE(picker->deleteBtn()->isEnabled());
    // Three points become two. Going to swirl mode and back must work the button's state out again
    // from the point count, not simply enable it.
    picker->deletePoint();
    EXPECT_FALSE(picker->deleteBtn()->isEnabled()); // two points left
    QTest::mouseClick(picker->modeButton(1), Qt::LeftButton);
    QTest::mouseClick(picker->modeButton(0), Qt::LeftButton);
    EXPECT_FALSE(picker->deleteBtn()->isEnabled());
}

// Closing works in both directions, and the picker that is pushed out reports its closing once.
TEST_F(MeshPickerTest, PresentingClosesTheGradientPicker) {
    GradientPickerController gradient({});
    int closed = 0;
    gradient.onClose = [&] { ++closed; };
    gradient.presentAttached();
    EXPECT_FALSE(picker->isVisible());
    picker->presentAttached();
    EXPECT_FALSE(gradient.isVisible());
    EXPECT_EQ(closed, 1);
}
