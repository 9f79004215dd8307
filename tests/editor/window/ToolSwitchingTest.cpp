#include "EditorWindowFixture.h"
#include "EventuallyTrue.h"
#include "LookGrab.h"

#include "editor/inspector/ToolSwitching.h"
#include "editor/window/EditorToolPills.h"
#include "kit/controls/EditorButtons.h"
#include "kit/pills/HoverPill.h"

#include "editor/inspector/AnnotationInspector.h"
#include "kit/choosers/BubbleTabPanel.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <functional>

namespace pictavo::test {
namespace {

TEST(ToolSwitchingRules, PillsLightForTheirToolAndTheGroupsTheyStandFor) {
    struct Case {
        Tool button, current;
        bool lit;
    };
    const Case cases[] = {
        {Tool::rect, Tool::rect, true},    {Tool::rect, Tool::star, true},
        {Tool::rect, Tool::heart, true},   {Tool::rect, Tool::pen, false},
        {Tool::rect, Tool::arrow, false},  {Tool::arrow, Tool::arrow, true},
        {Tool::arrow, Tool::curve, true},  {Tool::arrow, Tool::leader, true},
        {Tool::arrow, Tool::line, true},   {Tool::arrow, Tool::rect, false},
        {Tool::text, Tool::text, true},    {Tool::text, Tool::callout, false},
        {Tool::select, Tool::crop, false}, {Tool::crop, Tool::crop, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolSwitching::pillHighlighted(c.button, c.current), c.lit)
            << ToolInfo::caseName(c.button) << " / " << ToolInfo::caseName(c.current);
}

TEST(ToolSwitchingRules, StyleFamiliesGroupShapesAndLinesAndNameTheRest) {
    const std::pair<Tool, const char *> cases[] = {
        {Tool::rect, "shape"},      {Tool::polygon, "shape"},       {Tool::heart, "shape"},
        {Tool::arrow, "line"},      {Tool::curve, "line"},          {Tool::leader, "line"},
        {Tool::pen, "pen"},         {Tool::pencil, "pencil"},       {Tool::text, "text"},
        {Tool::counter, "counter"}, {Tool::magnifier, "magnifier"},
    };
    for (const auto &[tool, family] : cases)
        EXPECT_EQ(ToolSwitching::styleFamily(tool).toStdString(), family)
            << ToolInfo::caseName(tool);
}

using ToolSwitchingEditor = EditorWindowTest;

bool pillLit(AnnotationEditor &e, Tool pill) {
    return e.toolPills().pills().at(pill)->isActive();
}

TEST_F(ToolSwitchingEditor, GroupedPillsSelectTheRememberedKinds) {
    AnnotationEditor::present(shot(writeShot("toolswitch-pills.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    const auto &buttons = e.toolPills().buttons();

    // A star drawn last: the shape pill brings the star back and lights itself.
    e.selectTool(Tool::star);
    e.selectTool(Tool::text);
    buttons.at(Tool::rect)->click();
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::star);
    EXPECT_EQ(e.state().tools.currentTool, Tool::star);
    EXPECT_TRUE(pillLit(e, Tool::rect));
    EXPECT_FALSE(pillLit(e, Tool::text));
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("ToolSwitching"));
    EXPECT_TRUE(e.toolPills().row()->grab().save(dir + "/tool-pills-star.png"));

    // Curve remembered; choosing arrow itself does not overwrite it.
    e.selectTool(Tool::curve);
    e.selectTool(Tool::arrow);
    EXPECT_EQ(e.state().tools.lineKind, Tool::curve);
    buttons.at(Tool::arrow)->click();
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::curve);
    EXPECT_TRUE(pillLit(e, Tool::arrow));

    // Only the pills change: the kinds stay what they were.
    e.setActiveToolPillsOnly(Tool::ellipse);
    EXPECT_EQ(e.state().tools.shapeKind, Tool::star);
    EXPECT_TRUE(pillLit(e, Tool::rect));
    EXPECT_FALSE(pillLit(e, Tool::arrow));
}

// On the real X server, xdotool picks the star in the shape row, then the text pill, then the
// shape pill: the star comes back and the shape pill is the one lit.
TEST_F(ToolSwitchingEditor, StarThenTheShapePillOnTheRealServer) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    AnnotationEditor::present(shot(writeShot("toolswitch-x.png", 900, 560)));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    e.window()->resize(1280, 800);
    e.window()->move(40, 40);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(e.window()));
    e.window()->activateWindow();
    QTest::qWait(400);
    // A tool's rows are laid out a turn after the switch, and a loaded machine lags further: each
    // click goes where its target is once the layout has held still for 100 ms, waits for the
    // pointer to arrive before pressing, and each step waits for its outcome.
    const auto click = [](QWidget *w, const std::function<QPoint()> &local) {
        QPoint p = w->mapToGlobal(local());
        QElapsedTimer still;
        still.start();
        ASSERT_TRUE(eventuallyTrue(
            [&] {
                const QPoint now = w->mapToGlobal(local());
                if (now != p) {
                    p = now;
                    still.restart();
                }
                return still.elapsed() >= 100;
            },
            3000));
        QProcess xdotool;
        xdotool.start("xdotool", {"mousemove", "--sync", QString::number(p.x()),
                                  QString::number(p.y()), "sleep", "0.2", "click", "1"});
        ASSERT_TRUE(xdotool.waitForFinished(5000));
    };
    const auto centre = [](QWidget *w) { return [w] { return w->rect().center(); }; };
    const auto kinds = [&e] {
        return std::string("tool ") + ToolInfo::caseName(e.canvas()->pointer().tool) +
               ", remembered shape " + ToolInfo::caseName(e.state().tools.shapeKind);
    };
    const auto &buttons = e.toolPills().buttons();
    QWidget *rectPill = buttons.at(Tool::rect);
    click(rectPill, centre(rectPill));
    ASSERT_EVENTUALLY_EQ(e.canvas()->pointer().tool, Tool::rect, 3000);
    auto *shapes = e.inspector()->rows().as<BubbleTabPanel>("shapeSeg");
    ASSERT_NE(shapes, nullptr);
    ASSERT_EVENTUALLY(shapes->isVisible(), 3000);
    // rect, ellipse, triangle, star
    click(shapes, [shapes] { return shapes->cellFrame(3).center().toPoint(); });
    ASSERT_EVENTUALLY_EQ(e.canvas()->pointer().tool, Tool::star, 3000);
    QWidget *textPill = buttons.at(Tool::text);
    click(textPill, centre(textPill));
    ASSERT_EVENTUALLY_EQ(e.canvas()->pointer().tool, Tool::text, 3000);
    ASSERT_EQ(e.state().tools.shapeKind, Tool::star) << kinds();
    click(rectPill, centre(rectPill));
    ASSERT_TRUE(eventuallyTrue([&] { return e.canvas()->pointer().tool != Tool::text; }, 3000))
        << kinds();
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::star) << kinds();
    EXPECT_TRUE(pillLit(e, Tool::rect));
    EXPECT_FALSE(pillLit(e, Tool::text));
    // The header shows the shape pill's drawing, not the text tool's symbol it showed before.
    auto *icon = e.window()->findChild<QLabel *>(QStringLiteral("inspectorHeaderIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->pixmap().toImage(),
              KitIcons::tinted(EditorImages::shapeToolIcon(), EditorTheme::text()).toImage());
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("ToolSwitching"));
    EXPECT_TRUE(e.window()->grab().save(dir + "/tool-pills-x.png"));
}

TEST_F(ToolSwitchingEditor, AChangeOfStyleFamilyResetsTheNextAnnotationsStyle) {
    AnnotationEditor::present(shot(writeShot("toolswitch-family.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    PointerController &pointer = e.canvas()->pointer();
    struct Step {
        Tool tool;
        bool keepsStyle;
    };
    // Each step marks the style first and then switches; a reset brings back the built-in 8.
    const Step steps[] = {
        {Tool::rect, true},    // the first drawing tool: nothing to compare with
        {Tool::ellipse, true}, // same family
        {Tool::arrow, false},  // shape -> line
        {Tool::crop, true},    // crop neither resets nor counts
        {Tool::arrow, true},   {Tool::select, true}, {Tool::curve, true}, {Tool::text, false},
    };
    for (const Step &s : steps) {
        pointer.style.styleCornerRadius = 20;
        e.selectTool(s.tool);
        EXPECT_EQ(pointer.style.styleCornerRadius, s.keepsStyle ? 20 : 8)
            << ToolInfo::caseName(s.tool);
    }
}

TEST_F(ToolSwitchingEditor, SelectKeepsTheSelectionADrawingToolClearsIt) {
    AnnotationEditor::present(shot(writeShot("toolswitch-selection.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    addRectangle(e);
    addRectangle(e);
    addRectangle(e);
    CanvasDocument &doc = e.canvas()->document();
    doc.setSelection({0, 1, 2});
    e.selectTool(Tool::select);
    EXPECT_EQ(doc.selection().size(), 3u);
    e.selectTool(Tool::text);
    EXPECT_TRUE(doc.selection().empty());
}

TEST_F(ToolSwitchingEditor, TheControlServersChoiceTakesCodesAsTheyAre) {
    AnnotationEditor::present(shot(writeShot("toolswitch-debug.png")));
    AnnotationEditor &e = *AnnotationEditor::debugCurrent();
    e.state().tools.shapeKind = Tool::heart;
    e.debugSelectTool(ToolInfo::rawValue(Tool::rect));
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::rect); // not the remembered heart
    EXPECT_EQ(e.state().tools.shapeKind, Tool::rect);
    for (std::int64_t raw : {99, -1, 22}) {
        e.debugSelectTool(raw);
        EXPECT_EQ(e.canvas()->pointer().tool, Tool::rect) << raw;
        EXPECT_EQ(e.state().tools.currentTool, Tool::rect) << raw;
    }
    e.debugSelectTool(0);
    EXPECT_EQ(e.canvas()->pointer().tool, Tool::select);
    EXPECT_TRUE(pillLit(e, Tool::select));
}

} // namespace
} // namespace pictavo::test
