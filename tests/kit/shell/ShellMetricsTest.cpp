/*
 * Checks the arithmetic behind the shell's layout without any widgets: side panel width, the tool
 * strip's overflow limit and the transitions of the panel state.
 */
#include "kit/shell/ShellMetrics.h"

#include <gtest/gtest.h>

using namespace pictavo;

// For an expanded terminal the width is the preference, limited to 900 and to the shell's width
// less 380, then raised to at least 296. A shell of 1000 allows 620; at 675 the limit would be
// 295, so the minimum wins.
TEST(ShellMetricsTest, SidePanelWidth) {
    const EditorPanelState terminal{EditorPanel::terminal, EditorPanel::canvas, true};
    const EditorPanelState history{EditorPanel::history, EditorPanel::canvas, true};
    const EditorPanelState collapsed{EditorPanel::terminal, EditorPanel::canvas, false};
    struct Case {
        const char *name;
        EditorPanelState state;
        double preferred;
        double shellWidth;
        double expected;
    } cases[] = {
        {"narrow preference raised", terminal, 200, 2000, 296},
        {"wide preference capped at 900", terminal, 1200, 3000, 900},
        {"a 1,000-wide shell limits it", terminal, 1200, 1000, 620},
        {"shell below 676 keeps 296", terminal, 800, 675, 296},
        {"limit exactly at 296", terminal, 800, 676, 296},
        {"preference inside the range kept", terminal, 450, 2000, 450},
        {"other panels are fixed", history, 1200, 3000, 296},
        {"collapsed", collapsed, 600, 3000, 0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(ShellMetrics::sidePanelWidth(c.state, c.preferred, c.shellWidth),
                         c.expected)
            << c.name;
}

// The row needs 12 more than its width: 412 holds 400, and even half a point less overflows.
TEST(ShellMetricsTest, OverflowNeedsOnePointLess) {
    EXPECT_FALSE(ShellMetrics::needsOverflow(412, 400));
    EXPECT_TRUE(ShellMetrics::needsOverflow(411, 400));
    EXPECT_TRUE(ShellMetrics::needsOverflow(411.5, 400));
}

TEST(ShellMetricsTest, PanelStateSelection) {
    EditorPanelState s;
    s.select(EditorPanel::annotation);
    s.select(EditorPanel::history);
    EXPECT_EQ(s.selected, EditorPanel::history);
    EXPECT_EQ(s.editing, EditorPanel::annotation) << "history is not an editing panel";
    s.expanded = false;
    // Goes back to the last editing panel, annotation, and expands the collapsed side panel as
    // well.
    s.returnToEditing();
    EXPECT_EQ(s, (EditorPanelState{EditorPanel::annotation, EditorPanel::annotation, true}));

    // Raw names survive the round trip, and parsing is case-sensitive.
    for (EditorPanel p : allEditorPanels)
        EXPECT_EQ(editorPanelFromRaw(rawValue(p)), p);
    EXPECT_FALSE(editorPanelFromRaw(QStringLiteral("Canvas")));
}
