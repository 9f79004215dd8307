#include "AnotherProgramDrag.h"
#include "TimelineTestSupport.h"
#include "video/playback/TrackTimeline.h"
#include "video/timeline/VideoTimelineView.h"

#include <QApplication>
#include <QProcess>
#include <QTest>
#include <functional>
#include <utility>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using DI = VideoTimelineView::DropIndicator;

// One drag from the drag source program onto `to` (see AnotherProgramDrag.h).
int dragFromAnotherProgram(const QStringList &payload, QPoint to,
                           const std::function<bool()> &landed) {
    return dragFromProgram(QStringLiteral(TIMELINE_DRAG_SOURCE), payload, to, landed);
}

// Files dragged from another X client by a real pointer: the XDND conversation carries them in
// as text/uri-list, and the half of the clip under the pointer decides before or after.
TEST(VideoTimelineDropX, FilesFromAnotherProgramLandOnTheClipsHalf) {
    if (!onRealXServer())
        GTEST_SKIP() << "needs the xcb platform and xdotool";
    TrackTimeline track;
    track.duration = track.trimOut = 10;
    VideoTimelineView view;
    view.setTrack(&track);
    view.resize(1150, 200);
    VideoTimelineView::Row base, clip;
    base.annIndex = -1;
    clip.annIndex = 4;
    clip.tIn = 1;
    clip.tOut = 3;
    view.setRows({base, clip});
    std::vector<std::pair<QString, std::optional<DI>>> dropped;
    view.onDropFile = [&](const QString &f, auto target) { dropped.emplace_back(f, target); };
    view.move(40, 60);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A loaded server may place and size the window later than it shows it: the pointer's
    // targets are taken once its place and rows have held still for a moment.
    const auto placed = [&] {
        return std::make_pair(view.mapToGlobal(QPoint(0, 0)), view.rowRect(1).y);
    };
    auto last = placed();
    for (int still = 0, waited = 0; still < 300 && waited < 5000; waited += 50) {
        QTest::qWait(50);
        const auto now = placed();
        still = now == last && view.size() == QSize(1150, 200) ? still + 50 : 0;
        last = now;
    }

    const int y = int(view.rowRect(1).y + 10);
    const QString a = QStringLiteral("/tmp/timeline drop/a.mov"), b = QStringLiteral("/tmp/b.mov");
    const auto count = [&](std::size_t n) { return [&dropped, n] { return dropped.size() >= n; }; };
    EXPECT_EQ(dragFromAnotherProgram({a, b}, view.mapToGlobal(QPoint(150, y)), count(2)),
              Qt::CopyAction);
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(dropped[0].first, a);
    EXPECT_EQ(dropped[1].first, b);
    for (const auto &d : dropped)
        EXPECT_EQ(d.second, (DI{4, true}));
    EXPECT_FALSE(view.dropIndicator());

    dropped.clear();
    EXPECT_EQ(dragFromAnotherProgram({"--text", a}, view.mapToGlobal(QPoint(150, y)), count(1)), 0);
    EXPECT_TRUE(dropped.empty());
    EXPECT_FALSE(view.dropIndicator());

    EXPECT_EQ(dragFromAnotherProgram({b}, view.mapToGlobal(QPoint(800, y)), count(1)),
              Qt::CopyAction);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].first, b);
    EXPECT_FALSE(dropped[0].second); // empty space: no target, the editor decides
}

} // namespace
} // namespace pictavo::test
