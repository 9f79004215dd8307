/*
 * Checks how the editor shell lays out its rail, side panel and centre for a given panel state,
 * and how the tool strip gives way to an overflow menu. The owner holds the state: clicks on the
 * rail come out through a callback, and the shell changes panels when a state is written and
 * `updatePanel` is called. A fixture builds the whole shell at 1200 by 700, and the tests compare
 * geometry and visibility against it. A separate test measures the rail's Japanese titles.
 */
#include "kit/shell/EditorShellView.h"
#include "kit/shell/EditorBoundaryLine.h"
#include "kit/shell/EditorRailButton.h"
#include "kit/shell/EditorToolStrip.h"

#include "kit/controls/EditorButton.h"
#include "foundation/Localization.h"
#include <QFontMetricsF>

#include <QHBoxLayout>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The plain widgets are handed to the strip and the shell and are not deleted here; the shell
// alone is held by a smart pointer.
struct ShellFixture : ::testing::Test {
    QWidget *header = new QWidget;
    QWidget *row = new QWidget;
    std::vector<QAbstractButton *> tools;
    EditorToolStrip *strip = nullptr;
    QWidget *center = new QWidget, *inspector = new QWidget, *history = new QWidget,
            *terminal = new QWidget;
    std::unique_ptr<EditorShellView> shell;
    std::vector<EditorPanel> clicked;
    int geometryChanges = 0;

    // Builds from the inside out, since the strip needs the finished row and tools, and the shell
    // needs the strip. Five 30-wide buttons with four gaps of 4 make the row 166 wide.
    void SetUp() override {
        auto *l = new QHBoxLayout(row);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(4);
        for (int i = 0; i < 5; ++i) {
            auto *b = new EditorButton;
            b->setFixedSize(30, 30);
            b->setToolTip(QStringLiteral("Tool %1").arg(i));
            l->addWidget(b);
            tools.push_back(b);
        }
        strip = new EditorToolStrip(row, tools, header);
        shell =
            std::make_unique<EditorShellView>(header, strip, center, inspector, history, terminal);
        shell->onPanel = [this](EditorPanel p) { clicked.push_back(p); };
        shell->onGeometryChanged = [this] { ++geometryChanges; };
        shell->resize(1200, 700);
        shell->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
    }
    // Writes the selected panel, the editing panel and the expanded flag, then has the shell lay
    // itself out from them.
    void apply(EditorPanelState s) {
        shell->state = s;
        shell->updatePanel();
    }
};

} // namespace

TEST_F(ShellFixture, PanelsFollowTheState) {
    // The rail takes 60 and the panel 296, so the centre starts at 356 and keeps 844 of the width.
    // The top 56 belong to the header.
    EXPECT_EQ(center->geometry(), QRect(60 + 296, 56, 1200 - 356, 700 - 56));
    EXPECT_TRUE(inspector->isVisible());

    apply({EditorPanel::annotation, EditorPanel::annotation, true});
    EXPECT_TRUE(inspector->isVisible()) << "both editing panels share the inspector";
    EXPECT_FALSE(shell->buttons().at(EditorPanel::canvas)->selected());
    EXPECT_TRUE(shell->buttons().at(EditorPanel::annotation)->selected());

    // The wish for 1200 is cut to what the shell can give: 1200 - 380 = 820. With the rail's 60
    // that leaves the centre 320.
    shell->setPreferredTerminalWidth(1200);
    apply({EditorPanel::terminal, EditorPanel::canvas, true});
    EXPECT_TRUE(terminal->isVisible());
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_DOUBLE_EQ(shell->panelWidth(), 1200 - 380);
    EXPECT_EQ(center->x(), 60 + 820);

    // Collapsing hides every panel and the boundary, and no rail button stays lit although the
    // terminal is still the selected panel.
    apply({EditorPanel::terminal, EditorPanel::canvas, false});
    EXPECT_DOUBLE_EQ(shell->panelWidth(), 0);
    EXPECT_FALSE(terminal->isVisible());
    EXPECT_FALSE(history->isVisible());
    EXPECT_FALSE(inspector->isVisible());
    EXPECT_FALSE(shell->panelBoundary()->isVisible());
    for (auto &[p, b] : shell->buttons())
        EXPECT_FALSE(b->selected());
}

TEST_F(ShellFixture, RailReportsClicksAndHidesTerminalOnly) {
    QTest::mouseClick(shell->buttons().at(EditorPanel::history), Qt::LeftButton, {},
                      QPoint(26, 50) /* on the title */);
    EXPECT_EQ(clicked, std::vector<EditorPanel>{EditorPanel::history});
    EXPECT_FALSE(history->isVisible()) << "the shell never switches by itself";

    apply({EditorPanel::terminal, EditorPanel::canvas, true});
    // Removes the rail button and nothing more; an open terminal stays until the owner applies
    // another state.
    shell->setTerminalAvailable(false);
    EXPECT_FALSE(shell->buttons().at(EditorPanel::terminal)->isVisible());
    EXPECT_TRUE(terminal->isVisible()) << "the state is the owner's";
}

TEST_F(ShellFixture, GeometryChangesOncePerSize) {
    // Drops what the fixture's own showing may have counted. After that a new size counts once,
    // while a repeated layout and a resize to the same size add nothing.
    geometryChanges = 0;
    shell->resize(1000, 700);
    QCoreApplication::processEvents();
    shell->updatePanel();
    shell->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(geometryChanges, 1);
}

TEST_F(ShellFixture, ToolStripOverflow) {
    const int rowWidth = row->sizeHint().width();
    // The strip needs the row plus 12: at 178 the tools fit, at 177 the overflow button appears
    // and takes 32.
    strip->resize(rowWidth + 12, 40);
    EXPECT_TRUE(strip->overflowButton()->isHidden());
    EXPECT_DOUBLE_EQ(strip->overflowWidth(), 0);
    strip->resize(rowWidth + 11, 40);
    EXPECT_FALSE(strip->overflowButton()->isHidden());
    EXPECT_DOUBLE_EQ(strip->overflowWidth(), 32);

    // A hidden tool is left out of the menu and a disabled one is kept but greyed. Tools 0, 2, 3
    // and 4 remain, so entry 2 is Tool 3.
    tools[1]->hide();
    tools[2]->setEnabled(false);
    std::unique_ptr<QMenu> menu(strip->menuForTools());
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Tool 0"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Tool 2"));
    EXPECT_FALSE(actions[1]->isEnabled());
    int clicks = 0;
    // Choosing an entry clicks the tool itself, so the tool's own handlers run.
    QObject::connect(tools[3], &QAbstractButton::clicked, [&] { ++clicks; });
    actions[2]->trigger();
    EXPECT_EQ(clicks, 1);
}

// The Japanese titles are the source texts the rail was laid out for: each fits its line whole.
TEST(EditorRailButtonLabel, EveryJapaneseTitleFitsBetweenTheInsets) {
    // The language is shared by the whole process and is put back at the end. The checks in the
    // loop do not abort the test, so a title that is too wide still lets the restore run.
    const AppLanguage before = L10n::shared().language();
    L10n::shared().setLanguage(AppLanguage::ja);
    for (EditorPanel panel : {EditorPanel::canvas, EditorPanel::annotation, EditorPanel::history,
                              EditorPanel::terminal}) {
        EditorRailButton button(panel);
        const QFontMetricsF metrics(EditorRailButton::labelFont(), &button);
        const QString title = EditorRailButton::title(panel);
        // The label font is measured at an enlarged scale, so the label's width is multiplied by
        // the same factor before comparing.
        const double k = EditorRailButton::labelOversample;
        const double room = button.labelRect(1).width() * k;
        EXPECT_LE(metrics.horizontalAdvance(title), room) << title.toStdString();
        EXPECT_EQ(metrics.elidedText(title, Qt::ElideRight, room), title) << title.toStdString();
    }
    L10n::shared().setLanguage(before);
}
