#include "editor/wiring/CentredPlacement.h"
#include "editor/wiring/PanelRules.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

TEST(PanelRules, SavedKeysRoundTripAndOnlyHistoryIsReopened) {
    QTemporaryDir dir;
    Defaults defaults((dir.path() + QStringLiteral("/defaults.json")).toStdString());
    // Nothing saved: the canvas panel, open.
    EXPECT_EQ(PanelRules::restore(defaults),
              (EditorPanelState{EditorPanel::canvas, EditorPanel::canvas, true}));

    EditorPanelState history;
    history.select(EditorPanel::annotation);
    history.select(EditorPanel::history);
    PanelRules::save(defaults, history);
    EXPECT_EQ(defaults.boolValue(PanelRules::inspectorOpenKey), true);
    EXPECT_EQ(defaults.boolValue(PanelRules::sidebarOpenKey), true);
    EXPECT_EQ(defaults.string(PanelRules::shellPanelKey), "history");
    const EditorPanelState back = PanelRules::restore(defaults);
    EXPECT_EQ(back.selected, EditorPanel::history);
    EXPECT_TRUE(back.expanded);

    EditorPanelState terminal;
    terminal.select(EditorPanel::terminal);
    terminal.expanded = false;
    PanelRules::save(defaults, terminal);
    EXPECT_EQ(defaults.boolValue(PanelRules::sidebarOpenKey), false);
    EXPECT_EQ(defaults.string(PanelRules::shellPanelKey), "terminal");
    EXPECT_EQ(PanelRules::restore(defaults),
              (EditorPanelState{EditorPanel::canvas, EditorPanel::canvas, false}));
}

TEST(PanelRules, GripWidthStaysBetween296AndTheRoomTheShellLeaves) {
    struct Case {
        double panel, dx, shell, width;
    } const cases[] = {
        {296, 2000, 1200, 820}, // 1200 - 60 - 320
        {296, 2000, 600, 296},  // the room is below the minimum
        {500, -900, 1200, 296}, // never narrower than 296
        {400, 50, 1200, 450},   {296, 5000, 3000, 900}, // never wider than 900
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(PanelRules::terminalWidthAfterDrag(c.panel, c.dx, c.shell), c.width)
            << c.panel << " + " << c.dx << " in " << c.shell;
}

TEST(CentredPlacement, CentredUntilANeighbourComesTooCloseThenMovesJustEnough) {
    // A 400-wide strip in a 1000-wide bar, neighbours leaving [200, 850]: centred at 300.
    EXPECT_DOUBLE_EQ(centredWithin(1000, 200, 850, 400), 300);
    // The left group reaches 320: the strip moves right by 20 only.
    EXPECT_DOUBLE_EQ(centredWithin(1000, 320, 850, 400), 320);
    // The right group reaches 650: the strip ends there.
    EXPECT_DOUBLE_EQ(centredWithin(1000, 100, 650, 400), 250);
    // Not enough room: it starts after the left group.
    EXPECT_DOUBLE_EQ(centredWithin(500, 200, 450, 400), 200);
}

} // namespace
} // namespace pictavo
