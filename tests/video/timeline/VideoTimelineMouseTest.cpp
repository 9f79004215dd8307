/*
 * Sends synthetic mouse events to a timeline view and compares the callbacks it fires, as lines of
 * text, with the expected sequence. Each test builds its own fixture, whose gesture() is a press,
 * some moves and a release; tests that must look at the view in mid-drag call send() directly.
 * With 100 points a second, an x position divided by 100 is a time in seconds. The interval
 * callback writes each move back into the rows, so a drag has to stay correct while its rows are
 * replaced under it. The last tests cover scripted drags and trim previews, which must give way to
 * a button the user holds.
 */
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QStringList>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using View = VideoTimelineView;

std::string joined(const QStringList &log) {
    return log.join("; ").toStdString();
}

// The -1 in both source fields means no limit: a trim then runs past the bar's old edges freely,
// while a value of 0 or more caps it.
View::Row mouseRow(int annIndex, double tIn, double tOut, double rowH = 30) {
    View::Row r;
    r.annIndex = annIndex;
    r.tIn = tIn;
    r.tOut = tOut;
    r.rowH = rowH;
    r.srcAvailBefore = -1;
    r.srcAvailAfter = -1;
    return r;
}

// A view over a 10 s movie, 1150 points wide (100 points a second), with every callback
// writing a line into `log`, as an editor would receive them.
struct MouseFixture {
    TrackTimeline track;
    View view;
    QStringList log;

    MouseFixture() {
        track.duration = 10;
        track.trimOut = 10;
        view.setTrack(&track);
        view.resize(1150, 300);
        // With snapping off, the times in the log follow from the pointer's position alone.
        view.snapEnabled = false;
        view.setRows({mouseRow(-1, 0, -1, 40), mouseRow(0, 1, 3), mouseRow(1, 4, 6)});
        const auto num = [](double v) { return QString::number(v, 'f', 2); };
        view.onDragBegin = [this] { log << "begin"; };
        view.onSeek = [this, num](double t) { log << "seek " + num(t); };
        view.onSelect = [this](int i) { log << QString("select %1").arg(i); };
        // Like the editor, every move is pushed back into the rows before the next event.
        view.onMoveInterval = [this, num](int a, double i, double o) {
            log << QString("move %1 ").arg(a) + num(i) + " " + num(o);
            auto rows = view.rows();
            for (auto &r : rows)
                if (r.annIndex == a)
                    r.tIn = i, r.tOut = o;
            view.setRows(rows);
        };
        view.onReorderTrack = [this](int a, int to) {
            log << QString("reorder %1 %2").arg(a).arg(to);
        };
        view.onSetRowHeight = [this, num](bool au, int i, double h) {
            log << QString("height %1 %2 ").arg(au).arg(i) + num(h);
        };
        // The ids come from a std::set, so they are logged in ascending order. An empty set leaves
        // two spaces after the word, which the expected text must repeat.
        view.onMarqueeSelect = [this](const std::set<int> &a, const std::set<int> &c, bool add) {
            QStringList s;
            for (int i : a)
                s << QString::number(i);
            log << "marquee " + s.join(",") + QString(" %1 %2").arg(c.size()).arg(add);
        };
        view.onVolumeEnvelope = [this](const std::vector<std::vector<double>> &e) {
            log << QString("envelope %1").arg(e.size());
        };
    }
    double mid(int i) const { return view.rowRect(i).y + view.rowRect(i).h / 2; }
    // Follows Qt's convention: a move names no button but reports Left as held, and a release
    // names Left but reports none held. sendEvent delivers at once, so the log is complete when
    // this returns.
    void send(QEvent::Type type, QPointF p, Qt::KeyboardModifiers mods = {}) {
        const Qt::MouseButton b = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent ev(type, p, view.mapToGlobal(p), b, held, mods);
        QCoreApplication::sendEvent(&view, &ev);
    }
    // Releases at the last move, or at the press point when there are no moves, which makes a
    // plain click.
    void gesture(QPointF from, std::vector<QPointF> moves, Qt::KeyboardModifiers mods = {}) {
        send(QEvent::MouseButtonPress, from, mods);
        for (QPointF p : moves)
            send(QEvent::MouseMove, p, mods);
        send(QEvent::MouseButtonRelease, moves.empty() ? from : moves.back(), mods);
    }
};

TEST(VideoTimelineMouse, MoveFiresOneBeginAndMovesByThePointersTime) {
    MouseFixture f;
    // The second move is 100 points from the press, 1 s in all, so the bar ends on 2–4 s. Adding
    // that full second to the rows already pushed back at 1.5 s would give 2.5 s.
    f.gesture({150, f.mid(1)}, {{200, f.mid(1)}, {250, f.mid(1)}});
    EXPECT_EQ(joined(f.log), joined({"select 0", "begin", "move 0 1.50 3.50", "move 0 2.00 4.00"}));
    EXPECT_FALSE(f.view.drag());
}

TEST(VideoTimelineMouse, SteepDragReordersUnlessShiftAndAlwaysWithCtrl) {
    {
        MouseFixture f;
        // Only 2 points across but more than a row down. The drop is past the middle of the last
        // row, index 2, so the reported slot is 3, after it; no interval drag begins.
        f.gesture({150, f.mid(1)}, {{152, f.mid(2) + 10}});
        EXPECT_EQ(joined(f.log), joined({"select 0", "reorder 0 3"}));
    }
    {
        MouseFixture f;
        f.gesture({150, f.mid(1)}, {{152, f.mid(2) + 10}}, Qt::ShiftModifier);
        EXPECT_FALSE(f.log.join(";").contains("reorder"));
    }
    {
        MouseFixture f;
        // Ctrl at the press adds to the selection; held during the drag it reorders.
        f.send(QEvent::MouseButtonPress, {150, f.mid(1)});
        // 100 points across and 1 down would move the bar in time without Ctrl.
        f.send(QEvent::MouseMove, {250, f.mid(1) + 1}, Qt::ControlModifier);
        f.send(QEvent::MouseButtonRelease, {250, f.mid(1) + 1}, Qt::ControlModifier);
        // On the list, contains() matches a whole entry; on the joined text below it finds a part,
        // which leaves the target slot open.
        EXPECT_FALSE(f.log.contains("begin"));
        EXPECT_TRUE(f.log.join(";").contains("reorder 0"));
    }
}

TEST(VideoTimelineMouse, BaseBarConvertsOnceAndContinuesAsThatMove) {
    MouseFixture f;
    int asked = 0;
    // Refuses once, then adds bar 5 and returns its index. The view must ask again within the same
    // gesture, and stop asking once it has an index.
    f.view.onConvertBase = [&]() -> std::optional<int> {
        ++asked;
        if (asked < 2)
            return std::nullopt;
        auto rows = f.view.rows();
        rows.push_back(mouseRow(5, 0, 10));
        f.view.setRows(rows);
        return 5;
    };
    const double y = f.mid(0);
    // The last point is 120 points from the press, so the new 0–10 s bar lands on 1.2–11.2 s.
    f.gesture({500, y}, {{510, y}, {520, y}, {620, y}});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(joined(f.log), joined({"select -1", "move 5 1.20 11.20"}));
}

TEST(VideoTimelineMouse, TrimsStopShortOfTheOtherEdgeAndAtTheSource) {
    MouseFixture f;
    // Bar 0 back on 1–3 s before each gesture, with `before` and `after` seconds of source.
    const auto trim = [&](double before, double after, double fromX, double toX) {
        auto rows = f.view.rows();
        rows[1] = mouseRow(0, 1, 3);
        rows[1].srcAvailBefore = before;
        rows[1].srcAvailAfter = after;
        f.view.setRows(rows);
        f.gesture({fromX, f.mid(1)}, {{toX, f.mid(1)}});
        return f.log.last().toStdString();
    };
    // The in edge would follow the pointer to 4 s but stops 0.1 s short of the out edge at 3 s.
    EXPECT_EQ(trim(-1, -1, 102, 400), "move 0 2.90 3.00");
    // The edge takes the pointer's own time, 0.20 s; shifting it by the 82 points travelled would
    // give 0.18 s.
    EXPECT_EQ(trim(-1, -1, 102, 20), "move 0 0.20 3.00");
    // Half a second of source before the bar lets the in edge go back from 1 s to 0.5 s only.
    EXPECT_EQ(trim(0.5, 1, 102, 20), "move 0 0.50 3.00");
    EXPECT_EQ(trim(0.5, 1, 298, 10), "move 0 1.00 1.10");
    // The pointer reaches 9 s, but one second of source after the bar ends it at 3 + 1 = 4 s.
    EXPECT_EQ(trim(0.5, 1, 298, 900), "move 0 1.00 4.00");
    EXPECT_EQ(trim(0.5, -1, 298, 1140), "move 0 1.00 11.40"); // past the movie's end
}

TEST(VideoTimelineMouse, RowHeightsClampAndLockedBarsNeverDrag) {
    MouseFixture f;
    const double edge = f.view.rowRect(1).y + 30;
    // From a height of 30, 40 points up would give -10 and 400 down would give 430; the limits
    // hold at 21 and 132. The height callback only logs, so the second gesture starts from 30
    // again.
    f.gesture({500, edge}, {{500, edge - 40}});
    f.gesture({500, edge}, {{500, edge + 400}});
    EXPECT_EQ(joined(f.log), joined({"begin", "height 0 0 21.00", "begin", "height 0 0 132.00"}));

    f.log.clear();
    auto rows = f.view.rows();
    rows[2].locked = true;
    f.view.setRows(rows);
    f.gesture({500, f.mid(2)}, {{700, f.mid(2)}});
    EXPECT_EQ(joined(f.log), "select 1");
}

TEST(VideoTimelineMouse, MarqueeCatchesAZeroLengthBarAndEmptySpaceClears) {
    MouseFixture f;
    auto rows = f.view.rows();
    rows[2].tIn = rows[2].tOut = 5;
    f.view.setRows(rows);
    const double below = f.view.layout().contentH + 10;
    // The bar has no length and starts at x 500, while the marquee spans only 501 to 502. It is
    // caught because its width on screen counts, not its duration.
    f.gesture({501, below}, {{502, f.mid(2)}});
    EXPECT_EQ(joined(f.log), joined({"marquee  0 0", "marquee 1 0 0"}));
}

TEST(VideoTimelineMouse, AltClickAddsAnEnvelopePointAndKeepsDraggingIt) {
    MouseFixture f;
    const double y = f.mid(0);
    // The envelope callback only logs, so the view itself has to store the new point and move it
    // as the drag goes on.
    f.send(QEvent::MouseButtonPress, {500, y}, Qt::AltModifier);
    ASSERT_EQ(f.view.baseVolumeEnvelope.size(), 1u);
    f.send(QEvent::MouseMove, {600, y}, Qt::AltModifier);
    EXPECT_NEAR(f.view.baseVolumeEnvelope[0][0], 6, 1e-9);
    f.send(QEvent::MouseButtonRelease, {600, y}, Qt::AltModifier);
    EXPECT_EQ(joined(f.log), joined({"envelope 1", "begin", "envelope 1"}));
    // Alt on the point removes it.
    f.gesture({600, y}, {}, Qt::AltModifier);
    EXPECT_TRUE(f.view.baseVolumeEnvelope.empty());
}

TEST(VideoTimelineMouse, ControlDragWaitsForTheUsersButton) {
    MouseFixture f;
    f.view.show();
    f.send(QEvent::MouseButtonPress, {700, f.mid(2)}); // the user holds bar 1
    f.log.clear();
    // The press above is still held, so this call must fire nothing.
    f.view.debugDragBar(0, 2, 5, 3);
    EXPECT_TRUE(f.log.isEmpty());
    f.send(QEvent::MouseButtonRelease, {700, f.mid(2)});
    f.log.clear();
    int steps = 0;
    bool done = false;
    // Going from 2 to 3 s in two steps shifts the 1–3 s bar by half a second each time. Both
    // callbacks have run by the time the call returns.
    f.view.debugDragBar(
        0, 2, 3, 2, [&] { ++steps; }, [&] { done = true; });
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(done);
    EXPECT_EQ(joined(f.log), joined({"select 0", "begin", "move 0 1.50 3.50", "move 0 2.00 4.00"}));
}

// A preview is no gesture: the next press ends it, so a press that starts nothing of its own
// (here on a locked bar) never drags the previewed edge; and it waits for the user's own drag.
TEST(VideoTimelineMouse, TrimPreviewEndsAtThePressAndLeavesTheUsersDragAlone) {
    MouseFixture f;
    auto rows = f.view.rows();
    rows[2].locked = true;
    f.view.setRows(rows);
    f.view.debugSetTrimPreview(0, true);
    // A preview shows up in drag() just as a real drag does, which is why the press has to clear
    // it.
    EXPECT_EQ(f.view.drag(), (View::Drag{View::Drag::Kind::ivOut, 0}));
    f.gesture({500, f.mid(2)}, {{800, f.mid(2)}, {900, f.mid(2)}});
    EXPECT_EQ(joined(f.log), "select 1");
    EXPECT_FALSE(f.view.drag());
    EXPECT_FALSE(f.view.trimPreviewShown());

    f.view.debugSetTrimPreview(0, false);
    f.gesture({150, f.mid(1)}, {});
    EXPECT_FALSE(f.view.trimPreviewShown());

    f.log.clear();
    f.send(QEvent::MouseButtonPress, {150, f.mid(1)}); // the user holds bar 0
    // Neither setting nor clearing a preview may replace the drag of bar 0 that is under way.
    f.view.debugSetTrimPreview(1, true);
    f.view.debugClearTrimPreview();
    EXPECT_EQ(f.view.drag(), (View::Drag{View::Drag::Kind::ivMove, 0}));
    EXPECT_FALSE(f.view.trimPreviewShown());
    f.send(QEvent::MouseMove, {250, f.mid(1)});
    f.send(QEvent::MouseButtonRelease, {250, f.mid(1)});
    EXPECT_EQ(joined(f.log), joined({"select 0", "begin", "move 0 2.00 4.00"}));
}

} // namespace
} // namespace pictavo::test
