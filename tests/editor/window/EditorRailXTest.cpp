// A new user's first clicks in an editor window on the real X server, made with xdotool: the
// rail's panel buttons and the inspector's colour popover.
#include "EditorWindowFixture.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorColorPopover.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"

#include <QDir>
#include <QGuiApplication>

namespace pictavo::test {
namespace {

class EditorRailX : public EditorWindowTest {
protected:
    static QString galleryDir() {
        return qEnvironmentVariableIsSet("PICTAVO_GALLERY_DIR")
                   ? qEnvironmentVariable("PICTAVO_GALLERY_DIR")
                   : QDir::tempPath();
    }
    static void click(QWidget *w, QPoint at = {-1, -1}) {
        const QPoint p = w->mapToGlobal(at.x() < 0 ? w->rect().center() : at);
        QProcess x;
        x.start("xdotool", {"mousemove", QString::number(p.x()), QString::number(p.y()), "sleep",
                            "0.15", "click", "1"});
        ASSERT_TRUE(x.waitForFinished(5000));
        QTest::qWait(300);
    }
    AnnotationEditor *openEditor(const char *name) {
        AnnotationEditor::present(shot(writeShot(name, 900, 560)));
        AnnotationEditor *e = AnnotationEditor::debugCurrent();
        if (!e)
            return nullptr;
        e->window()->resize(1280, 800);
        e->window()->move(40, 40);
        if (!QTest::qWaitForWindowExposed(e->window()))
            return nullptr;
        e->window()->activateWindow();
        QTest::qWait(400);
        return e;
    }
    // The application's visible top-level widgets other than `except`, by class and place.
    static QStringList otherTopLevels(const std::vector<QWidget *> &except) {
        QStringList out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && std::find(except.begin(), except.end(), w) == except.end())
                out << QStringLiteral("%1 at %2,%3 %4x%5")
                           .arg(QString::fromLatin1(typeid(*w).name()))
                           .arg(w->x())
                           .arg(w->y())
                           .arg(w->width())
                           .arg(w->height());
        return out;
    }
};

// The rail's Markup button shows the annotation inspector (the arrow's settings) and marks
// itself; the Canvas button goes back to the framing inspector with the select tool.
TEST_F(EditorRailX, TheRailsButtonsSwitchThePanelAndTheTool) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    AnnotationEditor *e = openEditor("rail.png");
    ASSERT_NE(e, nullptr);
    EditorShellView *shell = e->shell();
    QWidget *framing = e->framingInspector()->section();
    auto *objectSection = e->window()->findChild<QWidget *>(QStringLiteral("objectSection"),
                                                            Qt::FindChildrenRecursively);
    ASSERT_NE(objectSection, nullptr);
    const QString dir = galleryDir();

    click(shell->buttons().at(EditorPanel::annotation));
    EXPECT_EQ(shell->state.selected, EditorPanel::annotation);
    EXPECT_TRUE(shell->buttons().at(EditorPanel::annotation)->selected());
    EXPECT_FALSE(shell->buttons().at(EditorPanel::canvas)->selected());
    EXPECT_EQ(e->state().tools.currentTool, Tool::arrow);
    EXPECT_TRUE(objectSection->isVisible());
    EXPECT_FALSE(framing->isVisible());
    EXPECT_TRUE(e->window()->grab().save(dir + "/rail-markup.png"));

    click(shell->buttons().at(EditorPanel::canvas));
    EXPECT_EQ(shell->state.selected, EditorPanel::canvas);
    EXPECT_TRUE(shell->buttons().at(EditorPanel::canvas)->selected());
    EXPECT_EQ(e->state().tools.currentTool, Tool::select);
    EXPECT_TRUE(framing->isVisible());
    EXPECT_FALSE(objectSection->isVisible());
    EXPECT_TRUE(e->window()->grab().save(dir + "/rail-canvas.png"));
}

// Opening the stroke colour popover from its well and closing it leaves no window of the
// application on screen but the editor (and the popover while it is open).
TEST_F(EditorRailX, TheColourPopoverLeavesNoStrayWindow) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    AnnotationEditor *e = openEditor("popover.png");
    ASSERT_NE(e, nullptr);
    e->canvas()->document().setAnnotations(
        {Annotation(Tool::rect, {20, 20}, {220, 160}, Color::rgba(0.9, 0.2, 0.2))});
    e->canvas()->document().setSelection({0});
    QTest::qWait(200);
    EXPECT_EQ(otherTopLevels({e->window()}), QStringList());

    auto *well = e->inspector()->rows().as<ColorWellRow>("strokeWell");
    ASSERT_NE(well, nullptr);
    ASSERT_TRUE(well->isVisible());
    click(well);
    InspectorColorPopover &popover = e->inspector()->colorPopover();
    ASSERT_TRUE(popover.isVisible());
    EXPECT_EQ(otherTopLevels({e->window(), &popover}), QStringList());
    EXPECT_TRUE(popover.grab().save(galleryDir() + "/popover-stroke.png"));
    QTest::keyClick(&popover, Qt::Key_Escape);
    QTest::qWait(300);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(otherTopLevels({e->window()}), QStringList());
}

} // namespace
} // namespace pictavo::test
