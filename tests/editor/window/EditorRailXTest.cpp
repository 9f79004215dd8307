// A new user's first clicks in an editor window on the real X server, made with xdotool: the
// rail's panel buttons and the inspector's colour popover.
#include "EditorWindowFixture.h"
#include "LookGrab.h"
#include "editor/framing/FramingInspector.h"
#include "editor/inspector/AnnotationInspector.h"
#include "editor/inspector/InspectorColorPopover.h"
#include "kit/color/swatches/ColorWellRow.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorShellView.h"

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>

namespace pictavo::test {
namespace {

class EditorRailX : public EditorWindowTest {
protected:
    static QString galleryDir() {
        return test::lookGrabFolderOrScratch(QStringLiteral("EditorRailX"));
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

namespace pictavo::test {
namespace {

// The editor window in German, for a look: the header, the tool strip and the rail; every rail
// title fits its button whole, and no Japanese source text shows.
TEST_F(EditorRailX, GermanWindowShowsWholeGermanTexts) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    L10n::shared().setLanguage(AppLanguage::de);
    AnnotationEditor *e = openEditor("german.png");
    ASSERT_NE(e, nullptr);
    const QRegularExpression japanese(QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]"));
    for (const auto &[panel, button] : e->shell()->buttons()) {
        const QString title = EditorRailButton::title(panel);
        EXPECT_FALSE(title.contains(japanese)) << title.toStdString();
        const QFontMetricsF metrics(EditorRailButton::labelFont());
        EXPECT_LE(metrics.horizontalAdvance(title),
                  button->labelRect(metrics.height()).width() * EditorRailButton::labelOversample)
            << title.toStdString();
    }
    for (QLabel *l : e->window()->findChildren<QLabel *>())
        if (l->isVisible()) {
            EXPECT_FALSE(l->text().contains(japanese)) << l->text().toStdString();
        }
    for (QAbstractButton *b : e->window()->findChildren<QAbstractButton *>())
        if (b->isVisible()) {
            EXPECT_FALSE(b->text().contains(japanese)) << b->text().toStdString();
        }
    click(e->shell()->buttons().at(EditorPanel::annotation));
    EXPECT_TRUE(e->window()->grab().save(galleryDir() + "/editor-german.png"));
    // The inspector's subtitle for the next annotation, whole on its one line in every language.
    const QString source = QStringLiteral("次に追加する注釈の設定");
    QLabel *subtitle = nullptr;
    for (QLabel *l : e->window()->findChildren<QLabel *>())
        if (l->isVisible() && l->text() == LE(source))
            subtitle = l;
    ASSERT_NE(subtitle, nullptr);
    // The room from the subtitle's left edge to its header's right edge.
    const int room = subtitle->parentWidget()->contentsRect().right() - subtitle->x();
    for (AppLanguage lang : AppLanguages::allCases) {
        L10n::shared().setLanguage(lang);
        EXPECT_LE(QFontMetricsF(subtitle->font()).horizontalAdvance(LE(source)), room)
            << LE(source).toStdString();
    }
    L10n::shared().setLanguage(AppLanguage::en);
}

} // namespace
} // namespace pictavo::test
