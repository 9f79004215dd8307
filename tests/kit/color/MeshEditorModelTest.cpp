/*
 * Checks the mesh gradient's colour blend, its editing model and its undo history without a
 * widget. Presses and drags come in view coordinates, which the model maps to mesh coordinates
 * from 0 to 1, and a press on an empty spot takes the new point's colour from the blend. The undo
 * history is tested apart from the model, on a clock the tests set by hand, so its time limit
 * needs no waiting.
 */
#include "kit/color/mesh/MeshEditorModel.h"
#include "kit/color/mesh/MeshColorAt.h"
#include "kit/color/mesh/MeshUndoHistory.h"

#include "ColorTestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "MeshFixtures.h"

using namespace pictavo;

namespace {

// With these bounds the mesh position (0.5, 0.4) is at x = 8 + 136 = 144 and y = 8 + 64 = 72.
const QRectF kBounds(0, 0, 288, 176); // working rectangle 8, 8, 272 × 160

} // namespace

// The blend against a transcription of its weights in Python.
TEST(MeshColorAt, MatchesAPythonTranscription) {
    MeshSpec s = test::threeMeshPoints();
    // The script below repeats this value as a literal, so the two have to change together.
    s.sharpness = 3.7;
    s.points.push_back({0.4, 0.45, 0.3, 0.6, 0.9});
    // The last position lies far outside the mesh. For the point at (0.9, 0.2) its squared
    // distance is 4.41 + 4.84 = 9.25, so the exponential nearly vanishes and the 0.0001 added to
    // each weight keeps the sum away from zero.
    const std::vector<std::pair<double, double>> uvs = {
        {0, 0}, {0.5, 0.5}, {1, 1}, {0.1, 0.1}, {0.33, 0.77}, {0.9, 0.05}, {3, -2}};
    // std::to_string writes six decimals. Points and positions with more digits would reach Python
    // rounded, and the results could then differ by more than 1e-12.
    std::string pts, queries;
    for (const MeshPoint &p : s.points)
        pts += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.r) +
               "," + std::to_string(p.g) + "," + std::to_string(p.b) + "),";
    for (const auto &[u, v] : uvs)
        queries += "(" + std::to_string(u) + "," + std::to_string(v) + "),";
    const std::string script = "import math\n"
                               "pts = [" +
                               pts +
                               "]\n"
                               "for u, v in [" +
                               queries +
                               "]:\n"
                               "    ws = [math.exp(-3.7 * ((u - x) ** 2 + (v - y) ** 2)) + 0.0001"
                               " for x, y, r, g, b in pts]\n"
                               "    s = sum(ws)\n"
                               "    print(*[repr(sum(w * p[k] for w, p in zip(ws, pts)) / s)"
                               " for k in (2, 3, 4)])\n";
    QTemporaryDir dir;
    QFile py(dir.filePath(QStringLiteral("mesh.py")));
    ASSERT_TRUE(py.open(QIODevice::WriteOnly));
    py.write(script.c_str());
    // Closing flushes the script to disk before python3 reads it.
    py.close();
    const QStringList lines =
        QString::fromStdString(test::commandOutput("python3 '" + py.fileName().toStdString() + "'"))
            .split('\n', Qt::SkipEmptyParts);
    // This has to stop the test, since the loop below indexes one output line per position.
    ASSERT_EQ(lines.size(), qsizetype(uvs.size())) << "python3 did not run";
    for (std::size_t k = 0; k < uvs.size(); ++k) {
        const Rgb got = meshColorAt(s, uvs[k].first, uvs[k].second);
        const QStringList want = lines[qsizetype(k)].split(' ');
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[std::size_t(c)], want[c].toDouble(), 1e-12) << k << " " << c;
    }
    // A mesh without points has no weights to divide by and gives a fixed grey.
    EXPECT_EQ(meshColorAt(MeshSpec{}, 0.5, 0.5), (Rgb{0x8E / 255.0, 0x8E / 255.0, 0x93 / 255.0}));
}

TEST(MeshEditorModel, PressSelectsWithinElevenPointsOrAddsTheBlendedColour) {
    MeshEditorModel m;
    m.spec = test::threeMeshPoints();
    const QPointF p1 = MeshEditorModel::toView(0.9, 0.2, kBounds);
    // A distance of exactly 11 still selects. willChange is raised even though this press changes
    // nothing.
    auto ev = m.mouseDown(p1 + QPointF(11, 0), kBounds);
    EXPECT_TRUE(ev.willChange && ev.selected && !ev.changed);
    EXPECT_EQ(m.selected, 1);
    m.mouseUp();

    const MeshSpec before = m.spec;
    const QPointF empty = MeshEditorModel::toView(0.5, 0.4, kBounds);
    ev = m.mouseDown(empty, kBounds);
    EXPECT_TRUE(ev.willChange && ev.selected && ev.changed);
    ASSERT_EQ(m.spec.points.size(), 4u);
    // New points go to the end of the list, so the indices of the others stay valid.
    EXPECT_EQ(m.selected, 3);
    const Rgb want = meshColorAt(before, 0.5, 0.4);
    const MeshPoint &added = m.spec.points[3];
    EXPECT_NEAR(added.x, 0.5, 1e-12);
    EXPECT_NEAR(added.y, 0.4, 1e-12);
    EXPECT_NEAR(added.r, want[0], 1e-12);
    EXPECT_NEAR(added.b, want[2], 1e-12);
    // The same press drags it; beyond the rectangle it stops at the edge.
    ev = m.mouseDragged({-50, 500}, kBounds);
    EXPECT_TRUE(ev.changed);
    EXPECT_EQ(m.spec.points[3].x, 0);
    EXPECT_EQ(m.spec.points[3].y, 1);
}

TEST(MeshEditorModel, SwirlModeMovesOnlyTheCentre) {
    MeshEditorModel m;
    m.spec = test::threeMeshPoints();
    m.editMode = 1;
    // In this mode the press itself moves the centre, without a drag, and no point is selected or
    // added.
    const auto ev = m.mouseDown(MeshEditorModel::toView(0.25, 0.75, kBounds), kBounds);
    EXPECT_TRUE(ev.willChange && ev.changed && !ev.selected);
    EXPECT_NEAR(m.spec.swirlX, 0.25, 1e-12);
    EXPECT_NEAR(m.spec.swirlY, 0.75, 1e-12);
    EXPECT_EQ(m.spec.points, test::threeMeshPoints().points);
}

TEST(MeshEditorModel, TinyRectangleSkipsTheDivision) {
    // The margins leave a rectangle of 1 × 0.5. The y offset 8.25 - 8 = 0.25 comes back undivided;
    // dividing by 0.5 would have given 0.5.
    const QPointF uv = MeshEditorModel::toMesh({8.5, 8.25}, QRectF(0, 0, 17, 16.5));
    EXPECT_DOUBLE_EQ(uv.x(), 0.5);
    EXPECT_DOUBLE_EQ(uv.y(), 0.25);
}

TEST(MeshEditorModel, DeleteKeepsTwoPoints) {
    MeshEditorModel m;
    m.spec = test::threeMeshPoints();
    m.selected = 2;
    EXPECT_TRUE(m.deleteSelected());
    EXPECT_EQ(m.selected, 1);
    EXPECT_FALSE(m.deleteSelected());
    // An index past the end makes colour edits and reads refuse; clampSelection then brings it
    // back to the last of the two points.
    m.selected = 7;
    EXPECT_FALSE(m.setSelectedColor({1, 1, 1}));
    EXPECT_FALSE(m.selectedColor());
    m.clampSelection();
    EXPECT_EQ(m.selected, 1);
}

TEST(MeshUndoHistory, KeepsSixtyAndCoalescesWithinEightTenths) {
    double now = 1000;
    MeshUndoHistory h([&] { return now; });
    MeshSpec s;
    for (int i = 0; i < 61; ++i) {
        // Each state has to differ, because a push equal to the latest one is not recorded.
        // Sharpness 0 to 60 makes 61 states, and 0 is the one dropped.
        s.sharpness = i;
        h.push(s, false);
    }
    ASSERT_EQ(h.undoStack().size(), 60u);
    EXPECT_EQ(h.undoStack().front().sharpness, 1); // the oldest state is gone

    struct Case {
        double gap;
        std::size_t added;
    } cases[] = {{0.79, 0}, {0.81, 1}};
    for (const Case &c : cases) {
        MeshUndoHistory g([&] { return now; });
        MeshSpec a;
        g.push(a, true);
        now += c.gap;
        // Changed so that only the time gap, and not the rule for unchanged states, can keep the
        // second push out.
        a.grain = 0.5;
        g.push(a, true);
        EXPECT_EQ(g.undoStack().size(), 1 + c.added) << c.gap;
    }
}

TEST(MeshUndoHistory, UndoRedoSwapStacksAndPushesClearRedo) {
    double now = 50;
    MeshUndoHistory h([&] { return now; });
    MeshSpec a, b;
    b.angle = 90;
    h.push(a, false); // before the change to b
    EXPECT_FALSE(h.redo(b));
    // The caller passes in the current state, which goes onto the redo stack while the saved one
    // comes back.
    const auto undone = h.undo(b);
    ASSERT_TRUE(undone);
    EXPECT_EQ(*undone, a);
    EXPECT_EQ(h.redoStack().back(), b);
    EXPECT_FALSE(h.undo(a));
    // An unchanged state records nothing, yet still empties redo.
    h.push(a, false);
    h.push(a, false);
    EXPECT_EQ(h.undoStack().size(), 1u);
    EXPECT_TRUE(h.redoStack().empty());
    // A coalesced-away push leaves redo alone.
    now += 0.1;
    // This undo puts one state on the redo stack. The push after it comes 0.1 seconds after the
    // last one, inside the 0.8 limit, so it is dropped before it can clear that stack.
    h.undo(a);
    h.push(a, true);
    EXPECT_EQ(h.redoStack().size(), 1u);
}
